#pragma once

#include "history/SlipDatesIndex.h"

#include <QDialog>

class QTableWidget;

// "Storico del bollettino N. 12": every save, change, print, delete and
// restore of one slip, oldest first.
class SlipHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    SlipHistoryDialog(const QString& number, const QList<HistoryLine>& lines,
                      QWidget* parent = nullptr);

private:
    QTableWidget* StoricoView = nullptr;
};
