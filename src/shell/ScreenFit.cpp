#include "shell/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A window manager's borders and caption before it has told their size.
const QMargins GuessedFrame(8, 40, 8, 8);

// The frame as the window system last told it. QWidget's own frame rectangle
// is cached and, read while a window manager frames the window, can stay
// 0x0 for seconds; the window's handle asks afresh.
QMargins FrameOf(const QWidget* window)
{
    if (!window->isVisible())
        return GuessedFrame;
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

QRect OuterOf(const QWidget* window)
{
    return window->geometry().marginsAdded(FrameOf(window));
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

    const QPoint outerCorner = window->geometry().topLeft() - QPoint(frame.left(), frame.top());
    QPoint corner = outerCorner;
    const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // A window of its own opened over another: centred on it, where a window
    // manager would put it anywhere (under openbox, half off the screen).
    if (first && !window->testAttribute(Qt::WA_Moved) && over && over->isVisible())
        corner = OuterOf(over).center() - QPoint((fitted.width() + frameSize.width()) / 2,
                                                 (fitted.height() + frameSize.height()) / 2);
    const QSize outer = fitted + frameSize;
    const QPoint inside(Inside(corner.x(), outer.width(), room.left(), room.width()),
                        Inside(corner.y(), outer.height(), room.top(), room.height()));
    if (inside != outerCorner || (first && corner != inside))
        // Placed by its inner rectangle: QWidget::move() goes by the cached
        // frame.
        window->setGeometry(QRect(inside + QPoint(frame.left(), frame.top()), fitted));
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
