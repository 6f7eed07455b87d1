/*
 * Watches one field for the loss of focus and runs its handler through Guarded(), judging by the
 * reason Qt gives with the event.
 */
#include "app/FocusLeaveFilter.h"

#include "shell/FailureGuard.h"

#include <QFocusEvent>
#include <QWidget>

// The field is the parent as well, so the filter is destroyed with it.
FocusLeaveFilter::FocusLeaveFilter(QWidget* field, std::function<void()> handler)
    : QObject(field), field_(field), handler_(std::move(handler))
{
    field->installEventFilter(this);
}

bool FocusLeaveFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guarded(field_, [this] { handler_(); });
    }
    // QObject's own filter returns false, so the field still receives the event.
    return QObject::eventFilter(watched, event);
}
