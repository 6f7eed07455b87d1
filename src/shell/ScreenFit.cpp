#include "shell/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A window manager's borders and caption before it has told their size.
const QMargins GuessedFrame(8, 40, 8, 8);

QMargins FrameOf(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    if (!window->isVisible() || outer == inner)
        return window->isVisible() ? QMargins() : GuessedFrame;
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool Watched(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

int Inside(int start, int length, int roomStart, int roomLength)
{
    if (length >= roomLength)
        return roomStart;
    return std::clamp(start, roomStart, roomStart + roomLength - length);
}

void Place(QWidget* window, bool first)
{
    // Maximised, the window system sizes it to the screen's free area.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize fitted =
        window->size().boundedTo(room.size() - frameSize).expandedTo(window->minimumSize());
    if (fitted != window->size())
        window->resize(fitted);

    QPoint corner = window->frameGeometry().topLeft();
    const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A window of its own opened over another: centred on it, where a window
    // manager would put it anywhere (under openbox, half off the screen).
    if (first && !window->testAttribute(Qt::WA_Moved) && over && over->isVisible())
        corner =
            over->frameGeometry().center() - QPoint((fitted.width() + frameSize.width()) / 2,
                                                    (fitted.height() + frameSize.height()) / 2);
    const QSize outer = fitted + frameSize;
    const QPoint inside(Inside(corner.x(), outer.width(), room.left(), room.width()),
                        Inside(corner.y(), outer.height(), room.top(), room.height()));
    if (inside != window->frameGeometry().topLeft() || (first && corner != inside))
        window->move(inside);
}

class ScreenFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (Watched(window) && !placing_ && (type == QEvent::Show || window->isVisible())) {
                placing_ = true;
                Place(window, type == QEvent::Show && !event->spontaneous());
                placing_ = false;
                // Once the window manager has framed it, with the frame's
                // true size.
                if (type == QEvent::Show) {
                    const QPointer<QWidget> shown = window;
                    QTimer::singleShot(150, this, [this, shown] {
                        if (shown && shown->isVisible() && !placing_) {
                            placing_ = true;
                            Place(shown, false);
                            placing_ = false;
                        }
                    });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool placing_ = false;
};

} // namespace

void KeepWindowsOnScreen()
{
    static QPointer<ScreenFit> installed;
    if (installed)
        return;
    installed = new ScreenFit(qApp);
    qApp->installEventFilter(installed);
}

void FitOnScreen(QWidget* window)
{
    Place(window, false);
}
