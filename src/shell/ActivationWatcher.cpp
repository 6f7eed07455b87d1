#include "shell/ActivationWatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

ActivationWatcher::ActivationWatcher(QWidget* mainWindow, std::function<void()> sequence)
    : QObject(mainWindow), main_(mainWindow), sequence_(std::move(sequence))
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatcher::focusMovedTo);
}

void ActivationWatcher::watchWindow(QWidget* window)
{
    if (!window || watched_.contains(window))
        return;
    watched_.insert(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &ActivationWatcher::onWatchedGone);
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // A watched window that is closed or hidden hands the focus back to the
    // main window, with or without a window manager to say so.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched_.contains(watched))
        onWatchedGone(watched);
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
    const QWindow* mainHandle = main_->windowHandle();
    if (now && now == mainHandle) {
        if (first_) {
            first_ = false;
            run();
        } else if (isWatched(previous_)) {
            run();
        }
    }
    previous_ = now;
}

void ActivationWatcher::onWatchedGone(QObject* window)
{
    if (!watched_.remove(window))
        return;
    window->removeEventFilter(this);
    // Without a window manager nobody gives the focus back: take it.
    if (main_->isVisible())
        main_->activateWindow();
    run();
}

void ActivationWatcher::run()
{
    // Runs after the focus change has settled, never inside it.
    QTimer::singleShot(0, this, [this] {
        ++runs_;
        sequence_();
    });
}
