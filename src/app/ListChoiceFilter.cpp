#include "app/ListChoiceFilter.h"

#include "shell/FailureGuard.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>

ListChoiceFilter::ListChoiceFilter(QListView* list, std::function<void()> handler)
    : QObject(list), list_(list), handler_(std::move(handler))
{
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!list_->selectionModel()->hasSelection())
            return;
        selectionChangedThisPress_ = true;
        choose();
    });
    // A press reaches the viewport before the view selects its line.
    list->viewport()->installEventFilter(this);
    connect(list, &QListView::clicked, this, [this] {
        // A click on the line already chosen loads it again; a Ctrl+click
        // that took the choice away loads nothing.
        if (!selectionChangedThisPress_ && list_->selectionModel()->hasSelection())
            choose();
        selectionChangedThisPress_ = true;
    });
}

void ListChoiceFilter::choose()
{
    Guarded(list_, [this] { handler_(); });
}

bool ListChoiceFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        selectionChangedThisPress_ = false;
    return QObject::eventFilter(watched, event);
}
