#pragma once

#include "summary/SlipSummary.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPainter;
class QPagedPaintDevice;
class QTabWidget;
class QTableWidget;
class MonthChart;
class SlipFile;

// "Riepilogo": the slips of a period summed by month, payee, reason and payer,
// with a bar chart by month; printed on plain A4, saved as PDF, exported.
class SummaryWindow : public QWidget
{
    Q_OBJECT
public:
    SummaryWindow(SlipFile& file, QWidget* parent = nullptr);
    ~SummaryWindow() override;

    // Where a PDF or an export goes; the file dialog when empty (a test sets it).
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed,
                          const QString& filter)>
        ChooseFile;
    // The day "this month" is counted from; today when empty (a test sets it).
    std::function<QDate()> Today;

    // Reads the register and the history again and shows the figures.
    void refresh();
    const SlipSummary& summary() const { return summary_; }

    // The pages as printed: title, period, totals, the chart and the table of
    // the grouping shown, on A4 portrait.
    void paintPages(QPagedPaintDevice& device);

private slots:
    void StampaBtnClick();
    void SalvaPdfBtnClick();
    void EsportaBtnClick();
    void EsportaExcelBtnClick();

private:
    void buildControls();
    void exportAs(const QString& title, const QString& suffix, const QString& filter);
    void periodChanged();
    SummaryPeriod chosenPeriod() const;
    void fillTables();
    void fillChart();
    QString totalText() const;
    QString chooseFile(const QString& title, const QString& proposed, const QString& filter);
    const std::vector<SummaryLine>& shownLines() const;

    SlipFile& file_;
    SlipSummary summary_;
    QComboBox* BaseCombo;
    QComboBox* PeriodoCombo;
    QDateEdit* DaData;
    QDateEdit* AData;
    QTabWidget* GruppiTabs;
    QTableWidget* tables_[4];
    std::unique_ptr<MonthChart> chart_; // null where its module is missing
    QLabel* TotaleLabel;
};
