#include "controls/SlipEdit.h"

#include "register/FieldText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTimer>
#include <QValidator>

namespace {

// The key would put its text into the box: the test QLineEdit makes.
bool TypesText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

} // namespace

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

QString SlipEdit::refusalOf(const QString& text, bool pasted) const
{
    return entryRule_ ? entryRule_(text, pasted) : QString();
}

void SlipEdit::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString text = OneLine(QGuiApplication::clipboard()->text(mode));
    if (text.isEmpty() && !hasSelectedText())
        return;
    if (pasteTaker_ && pasteTaker_(text))
        return;
    const QString refusal = refusalOf(text, true);
    if (!refusal.isEmpty()) {
        emit entryRefused(refusal);
        return;
    }
    const QScopedValueRollback<bool> user(userInput_, true);
    insert(text);
}

void SlipEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (!isReadOnly() && TypesText(*event)) {
        const QString refusal = refusalOf(event->text(), false);
        if (!refusal.isEmpty()) {
            event->accept();
            emit entryRefused(refusal);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SlipEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isReadOnly() && !event->commitString().isEmpty()) {
        const QString refusal = refusalOf(event->commitString(), false);
        if (!refusal.isEmpty()) {
            // The composition ends with nothing put in.
            event->setCommitString(QString(), event->replacementStart(),
                                   event->replacementLength());
            QLineEdit::inputMethodEvent(event);
            emit entryRefused(refusal);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

// The standard menu, whose Paste takes the same road as Ctrl+V.
void SlipEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteCaption)
            continue;
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Whether a drop of this text would go in whole: the entry rule lets it in
// and it meets the typing limit (a drop adds to the text, it replaces nothing).
bool SlipEdit::takesDrop(const QString& dropped) const
{
    const QString line = OneLine(dropped);
    if (!refusalOf(line, true).isEmpty())
        return false;
    const qsizetype length = text().size() + (upperCase_ ? line.toUpper() : line).size();
    return length <= typingLimit_ || length <= text().size();
}

// Another program that moves dragged text deletes it from its own window as
// soon as the drop target agrees to a move, before it learns whether the drop
// took: text that will stay out is asked for as a copy, so it is never lost.
void SlipEdit::offerCopyUnlessTaken(QDragMoveEvent* event) const
{
    if (!event->isAccepted() || event->dropAction() != Qt::MoveAction ||
        !(event->possibleActions() & Qt::CopyAction))
        return;
    if (!takesDrop(event->mimeData()->text())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void SlipEdit::dragEnterEvent(QDragEnterEvent* event)
{
    QLineEdit::dragEnterEvent(event);
    offerCopyUnlessTaken(event);
}

void SlipEdit::dragMoveEvent(QDragMoveEvent* event)
{
    QLineEdit::dragMoveEvent(event);
    offerCopyUnlessTaken(event);
}

void SlipEdit::dropEvent(QDropEvent* event)
{
    const QString dropped = event->mimeData()->text();
    if (isReadOnly() || dropped.isNull()) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString line = OneLine(dropped);
    const QString refusal = refusalOf(line, true);
    if (!refusal.isEmpty()) {
        event->ignore();
        QDragLeaveEvent leave; // takes the drop cursor away
        QLineEdit::dragLeaveEvent(&leave);
        QTimer::singleShot(0, this, [this, refusal] { emit entryRefused(refusal); });
        return;
    }
    const QString before = text();
    if (line == dropped) {
        QLineEdit::dropEvent(event);
    } else {
        QMimeData oneLine;
        oneLine.setText(line);
        QDropEvent flattened(event->position(), event->possibleActions(), &oneLine,
                             event->buttons(), event->modifiers());
        flattened.setDropAction(event->dropAction());
        QLineEdit::dropEvent(&flattened);
        event->setDropAction(flattened.dropAction());
        event->setAccepted(flattened.isAccepted());
    }
    // Kept out by the typing limit: the program it came from is told so.
    if (text() == before && !line.isEmpty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void SlipEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X11 selection.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

bool SlipEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop: {
        const QScopedValueRollback<bool> user(userInput_, true);
        return QLineEdit::event(event);
    }
    default:
        return QLineEdit::event(event);
    }
}
