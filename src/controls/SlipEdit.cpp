#include "controls/SlipEdit.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QValidator>

// Every change of the text passes here, the program's as well as the user's.
class SlipEditValidator : public QValidator
{
public:
    explicit SlipEditValidator(SlipEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& /*pos*/) const override
    {
        if (edit_->upperCase_)
            input = input.toUpper();
        // Like a typing limit of the system's edit boxes: the user cannot make
        // the text longer past the limit, but may shorten a longer text that
        // the program put in.
        if (edit_->userInput_ && input.size() > edit_->typingLimit_ &&
            input.size() > edit_->heldLength_)
            return Invalid;
        return Acceptable;
    }

private:
    SlipEdit* edit_;
};

SlipEdit::SlipEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new SlipEditValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        heldLength_ = int(text.size());
        applyUpperCase();
    });
}

void SlipEdit::setTypingLimit(int limit)
{
    typingLimit_ = limit;
}

void SlipEdit::setUpperCase(bool on)
{
    upperCase_ = on;
    applyUpperCase();
}

// The validator upper-cases what it sees; this catches text that reached the
// box without it (a text refused as typing but set by a handler meanwhile).
void SlipEdit::applyUpperCase()
{
    if (!upperCase_)
        return;
    const QString upper = text().toUpper();
    if (upper == text())
        return;
    const int cursor = cursorPosition();
    setText(upper);
    setCursorPosition(cursor);
}

bool SlipEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: // middle-button paste of the selection
    case QEvent::ContextMenu:        // the menu's Paste runs inside this event
    {
        const QScopedValueRollback<bool> user(userInput_, true);
        return QLineEdit::event(event);
    }
    default:
        return QLineEdit::event(event);
    }
}
