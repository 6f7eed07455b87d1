#include "app/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

InputHold::InputHold()
{
    qApp->installEventFilter(this);
}

InputHold::~InputHold()
{
    qApp->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close: // a window closed under the work that runs in it
        break;
    default:
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget)
        return false; // the window system's own objects: handed on to a widget, held there
    if (allowed_ && widget->window() == allowed_->window())
        return false;
    if (event->type() == QEvent::Close && !event->spontaneous())
        return false; // the program's own closing of a window, not the user's
    event->ignore();
    return true;
}
