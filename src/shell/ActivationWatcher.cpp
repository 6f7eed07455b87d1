#include "shell/ActivationWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

ActivationWatcher::ActivationWatcher(QWidget* mainWindow, std::function<void()> sequence)
    : QObject(mainWindow), main_(mainWindow), sequence_(std::move(sequence))
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatcher::focusMovedTo);
    // A click into the main window reaches it before its activation does
    // where no window manager activates it first.
    qApp->installEventFilter(this);
}

void ActivationWatcher::watchWindow(QWidget* window)
{
    if (!window || watched_.contains(window))
        return;
    watched_.insert(window);
    connect(window, &QObject::destroyed, this, &ActivationWatcher::onWatchedGone);
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // A watched window that is closed or hidden hands the focus back to
        // the main window, with or without a window manager to say so.
        if (!event->spontaneous() && watched_.contains(watched))
            onWatchedGone(watched);
        break;
    case QEvent::MouseButtonPress: {
        // The press comes to the main window's own window first, before any
        // control sees it: the sequence runs now, the click then goes on.
        QWindow* mainHandle = main_->windowHandle();
        auto* pressed = qobject_cast<QWindow*>(watched);
        while (pressed && pressed->parent())
            pressed = pressed->parent();
        if (pressed && pressed == mainHandle && QGuiApplication::focusWindow() != mainHandle &&
            isWatched(lastOfProgram_)) {
            lastOfProgram_ = mainHandle;
            run();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ActivationWatcher::isWatched(QWindow* window) const
{
    if (!window)
        return false;
    for (QObject* object : watched_) {
        auto* widget = static_cast<QWidget*>(object);
        if (widget->windowHandle() == window)
            return true;
    }
    return false;
}

void ActivationWatcher::focusMovedTo(QWindow* now)
{
    if (!now)
        return; // another application: the program's last window is remembered
    const QPointer<QWindow> last = std::exchange(lastOfProgram_, now);
    if (now != main_->windowHandle())
        return;
    if (first_) {
        first_ = false;
        // The first activation comes while the window is being shown.
        QTimer::singleShot(0, this, [this] { run(); });
    } else if (isWatched(last)) {
        run();
    }
}

void ActivationWatcher::onWatchedGone(QObject* window)
{
    if (!watched_.remove(window))
        return;
    // Without a window manager nobody gives the focus back: take it.
    if (main_->isVisible())
        main_->activateWindow();
    // Once the closing has finished.
    QTimer::singleShot(0, this, [this] { run(); });
}

void ActivationWatcher::run()
{
    ++runs_;
    sequence_();
}
