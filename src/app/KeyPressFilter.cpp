#include "app/KeyPressFilter.h"

#include "app/KeyCharacter.h"
#include "shell/FailureGuard.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

KeyPressFilter::KeyPressFilter(QWidget* field, Handler handler)
    : QObject(field), field_(field), handler_(std::move(handler))
{
    field->installEventFilter(this);
}

bool KeyPressFilter::passes(QChar key)
{
    bool failed = true;
    Guarded(field_, [&] {
        handler_(key);
        failed = false;
    });
    return !failed && !key.isNull();
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<QChar> typed = KeyCharacter(*keyEvent);
        // Ctrl with a letter is the field's own command (select all, copy,
        // paste, undo), never a character to refuse; a paste still meets the
        // field's rule.
        if (typed && typed->unicode() >= 1 && typed->unicode() <= 26 &&
            keyEvent->modifiers().testFlag(Qt::ControlModifier) && keyEvent->key() >= Qt::Key_A &&
            keyEvent->key() <= Qt::Key_Z)
            return QObject::eventFilter(watched, event);
        // Alt with a key is a shortcut and types nothing, though X11 gives
        // it the key's text and the edit box would insert that unfiltered.
        if (!typed && !keyEvent->text().isEmpty() && keyEvent->text().front().isPrint())
            return true;
        if (typed && !passes(*typed))
            return true; // the keystroke is discarded
    } else if (event->type() == QEvent::InputMethod) {
        // A character composed by an input method is typed as well.
        auto* composed = static_cast<QInputMethodEvent*>(event);
        QString kept;
        for (const QChar character : composed->commitString())
            if (passes(character))
                kept += character;
        if (kept != composed->commitString())
            composed->setCommitString(kept, composed->replacementStart(),
                                      composed->replacementLength());
    }
    return QObject::eventFilter(watched, event);
}
