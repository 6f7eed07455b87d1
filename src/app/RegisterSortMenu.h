#pragma once

class QMenu;
class QTableView;

// "Ordina per": the table's columns and the two orders, for sorting from the
// keyboard (the table's context menu) and from the headers' own menu. A
// choice sorts as a click on the column's title does: the column chosen
// again turns its order round.
QMenu* NewSortMenu(QTableView* view);
