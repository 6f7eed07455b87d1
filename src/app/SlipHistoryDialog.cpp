/*
 * Shows one slip's history as a read-only table, one row per line in the order given, filled once
 * in the constructor, so later changes to the history do not appear in an open window.
 */
#include "app/SlipHistoryDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

SlipHistoryDialog::SlipHistoryDialog(const QString& number, const QList<HistoryLine>& lines,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StoricoFM"));
    setWindowTitle(QStringLiteral("Storico del bollettino N. %1").arg(number));
    auto* layout = new QVBoxLayout(this);
    // The rows are counted from the list at the start because setItem needs cells that exist:
    // three lines give rows 0 to 2. The table then owns the items.
    StoricoView = new QTableWidget(int(lines.size()), 3, this);
    StoricoView->setObjectName(QStringLiteral("StoricoView"));
    StoricoView->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Operazione"), QStringLiteral("Dettagli")});
    StoricoView->verticalHeader()->hide();
    StoricoView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StoricoView->horizontalHeader()->setStretchLastSection(true);
    StoricoView->setColumnWidth(0, 130);
    StoricoView->setColumnWidth(1, 150);
    for (int row = 0; row < int(lines.size()); ++row) {
        const HistoryLine& line = lines[row];
        StoricoView->setItem(row, 0, new QTableWidgetItem(line.when));
        StoricoView->setItem(row, 1, new QTableWidgetItem(line.what));
        StoricoView->setItem(row, 2, new QTableWidgetItem(line.detail));
    }
    // With no lines the explanation enters the layout before the table, so it stands above the
    // bare column headings.
    if (lines.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Lo storico non ha nulla di questo bollettino: "
                                               "è stato salvato prima che lo storico esistesse, "
                                               "o da un programma che non lo tiene."),
                                this);
        none->setWordWrap(true);
        layout->addWidget(none);
    }
    layout->addWidget(StoricoView, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a QDialogButtonBox, so it is rejected that fires, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(620, 360);
}
