#include "app/FocusEnterFilter.h"

#include "shell/FailureGuard.h"

#include <QApplication>
#include <QWidget>

FocusEnterFilter::FocusEnterFilter(QWidget* field, std::function<void()> handler)
    : QObject(field), field_(field), handler_(std::move(handler))
{
    field->installEventFilter(this);
    // The control of the field's window that had the focus last: coming
    // back to it with the window is no entering.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == field_->window())
            last_ = now;
    });
}

bool FocusEnterFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The focus event comes before the change is announced: last_ is still
    // the control the focus came from.
    if (event->type() == QEvent::FocusIn && last_ != field_)
        Guarded(field_, [this] { handler_(); });
    return QObject::eventFilter(watched, event);
}
