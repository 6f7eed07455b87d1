#include "app/KeyCharacter.h"

#include <QKeyEvent>

namespace {

// Keys that move, delete or switch and put no character into a field. X11
// gives Delete the text "\x7f"; synthesized events give it none.
bool TypesNothing(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Print:
    case Qt::Key_Pause:
    case Qt::Key_Clear:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

std::optional<QChar> KeyCharacter(const QKeyEvent& event)
{
    const int key = event.key();
    if (TypesNothing(key))
        return std::nullopt;
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }

    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool control = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    // Ctrl+Alt is AltGr on Windows keyboards: it types the text it shows.
    if (control && !alt) {
        // Ctrl+C arrives as "\x03" from X11 and as "c" from a test: the key says it.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return std::nullopt; // Ctrl+digit and the like type nothing
    }
    if ((alt && !control) || mods.testFlag(Qt::MetaModifier))
        return std::nullopt; // menu and window shortcuts, no character

    const QString text = event.text();
    if (text.isEmpty() || text.front() == QChar(0x7f))
        return std::nullopt;
    return text.front();
}
