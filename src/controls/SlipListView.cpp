#include "controls/SlipListView.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

void SlipListView::keyPressEvent(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    const bool chosen = selectionModel() && selectionModel()->hasSelection();
    if (arrow && !chosen && event->modifiers() == Qt::NoModifier && model() &&
        model()->rowCount(rootIndex()) > 0) {
        // The view keeps the first line as its current one without choosing
        // it, so an ordinary step would go to the second.
        selectionModel()->setCurrentIndex(model()->index(0, modelColumn(), rootIndex()),
                                          QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
