/*
 * Builds a sort menu that keeps no state of its own: the header's sort indicator holds the column
 * and order. A choice sets the indicator, and with sorting enabled on the view that change makes
 * the table sort. The check marks are read back from the header each time the menu opens.
 */
#include "app/RegisterSortMenu.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

QMenu* NewSortMenu(QTableView* view)
{
    auto* menu = new QMenu(QStringLiteral("&Ordina per"), view);
    menu->setObjectName(QStringLiteral("OrdinaMenu"));
    QHeaderView* header = view->horizontalHeader();
    auto* columns = new QActionGroup(menu);
    // The columns are read once, so the view needs its model before this call.
    const int count = view->model()->columnCount();
    for (int column = 0; column < count; ++column) {
        QAction* action =
            menu->addAction(view->model()->headerData(column, Qt::Horizontal).toString());
        action->setObjectName(QStringLiteral("OrdinaColonna%1").arg(column));
        action->setCheckable(true);
        columns->addAction(action);
        QObject::connect(action, &QAction::triggered, header, [header, column] {
            // With column 2 ascending, choosing 2 turns it descending; choosing it once more finds
            // no ascending order and gives ascending again.
            const bool again = header->sortIndicatorSection() == column &&
                               header->sortIndicatorOrder() == Qt::AscendingOrder;
            header->setSortIndicator(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
        });
    }
    menu->addSeparator();
    auto* orders = new QActionGroup(menu);
    QAction* ascending = menu->addAction(QStringLiteral("&Crescente"));
    QAction* descending = menu->addAction(QStringLiteral("&Decrescente"));
    ascending->setObjectName(QStringLiteral("OrdinaCrescente"));
    descending->setObjectName(QStringLiteral("OrdinaDecrescente"));
    for (QAction* order : {ascending, descending}) {
        order->setCheckable(true);
        orders->addAction(order);
        const Qt::SortOrder wanted = order == ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        QObject::connect(order, &QAction::triggered, header, [header, wanted] {
            // A section of -1 means that no column is sorted; the order then applies to column 0.
            header->setSortIndicator(std::max(header->sortIndicatorSection(), 0), wanted);
        });
    }
    // The checks show the order the table has now, however it was chosen.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
        const int sorted = header->sortIndicatorSection();
        const QList<QAction*> choices = columns->actions();
        for (int column = 0; column < choices.size(); ++column)
            choices[column]->setChecked(column == sorted);
        // Without a sorted column neither order is checked, whatever order the header still holds.
        ascending->setChecked(sorted >= 0 && header->sortIndicatorOrder() == Qt::AscendingOrder);
        descending->setChecked(sorted >= 0 && header->sortIndicatorOrder() == Qt::DescendingOrder);
    });
    // This policy makes the header emit the signal below instead of handling the menu event; the
    // point comes in the header's coordinates, while popup() wants the screen's.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, menu,
                     [header, menu](const QPoint& at) { menu->popup(header->mapToGlobal(at)); });
    return menu;
}
