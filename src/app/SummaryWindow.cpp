/*
 * Shows the sums of the slips of a chosen period and hands the same figures to paper, PDF, CSV or
 * Excel. A change of basis or period leads to refresh(), which reads the history, sums the
 * register into summary_ and fills tables, chart and total line from it. Printing and exporting
 * take summary_ as it stands without reading anything again, so refresh() has to run before they
 * have figures to give. The grouping tabs follow one fixed order, month, payee, reason, payer,
 * which several arrays and a switch must share.
 */
#include "app/SummaryWindow.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "app/SlipCount.h"
#include "app/UserFiles.h"
#include "chart/MonthChart.h"
#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"
#include "summary/SummaryExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by tab number, both for the tab captions and for the table heading in paintPages. The
// order must match the column titles in buildControls, the list in fillTables and the cases of
// shownLines, or a table appears under another grouping's name.
const char* const GroupTitles[] = {"Per mese", "Per intestatario", "Per causale", "Per esecutore"};

QString BasisText(SummaryBasis basis)
{
    return basis == SummaryBasis::Saved ? QStringLiteral("per giorno di salvataggio")
                                        : QStringLiteral("per giorno di stampa");
}

} // namespace

// Qt::Window makes this a window of its own even with a parent, which still owns it. The
// constructor computes no figures: the tables stay empty until refresh() is called. Only a
// reference to the register is kept, so the register must outlive the window.
SummaryWindow::SummaryWindow(SlipFile& file, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(file)
{
    setObjectName(QStringLiteral("RiepilogoFM"));
    setWindowTitle(QStringLiteral("Riepilogo"));
    buildControls();
    resize(820, 640);
}

// Defined here because the header only declares MonthChart: the unique_ptr needs the complete type
// to delete it.
SummaryWindow::~SummaryWindow() = default;

// Widgets are made and filled first and connected last. Adding the first items to a combo box
// moves its index from -1 to 0 and emits currentIndexChanged; connected earlier, that would start
// a refresh on a half-built window.
void SummaryWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    layout->addLayout(choices);
    BaseCombo = new QComboBox(this);
    BaseCombo->setObjectName(QStringLiteral("BaseCombo"));
    BaseCombo->addItems(
        {QStringLiteral("Per giorno di salvataggio"), QStringLiteral("Per giorno di stampa")});
    PeriodoCombo = new QComboBox(this);
    PeriodoCombo->setObjectName(QStringLiteral("PeriodoCombo"));
    // The positions are the contract with chosenPeriod, periodChanged and refresh: 0 to 2 are
    // computed from today's date, and 3 is the user's own pair of dates.
    PeriodoCombo->addItems({QStringLiteral("Questo mese"), QStringLiteral("Il mese scorso"),
                            QStringLiteral("Quest'anno"), QStringLiteral("Dal... al...")});
    auto* periodLabel = new QLabel(QStringLiteral("&Periodo:"), this);
    periodLabel->setBuddy(PeriodoCombo);
    DaData = new QDateEdit(this);
    DaData->setObjectName(QStringLiteral("DaData"));
    AData = new QDateEdit(this);
    AData->setObjectName(QStringLiteral("AData"));
    auto* fromLabel = new QLabel(QStringLiteral("&dal"), this);
    fromLabel->setBuddy(DaData);
    auto* toLabel = new QLabel(QStringLiteral("&al"), this);
    toLabel->setBuddy(AData);
    for (QDateEdit* day : {DaData, AData}) {
        day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        day->setCalendarPopup(true);
        // The combo starts on a computed period, so the dates are for display only. periodChanged
        // opens them for index 3.
        day->setEnabled(false);
    }
    choices->addWidget(BaseCombo);
    choices->addWidget(periodLabel);
    choices->addWidget(PeriodoCombo);
    choices->addWidget(fromLabel);
    choices->addWidget(DaData);
    choices->addWidget(toLabel);
    choices->addWidget(AData);
    choices->addStretch(1);

    TotaleLabel = new QLabel(this);
    TotaleLabel->setObjectName(QStringLiteral("TotaleLabel"));
    TotaleLabel->setWordWrap(true);
    layout->addWidget(TotaleLabel);

    QString missing;
    // A null result is an expected case: missing then holds the reason for the notice, and
    // fillChart and paintPages both test chart_ before using it.
    chart_ = MakeMonthChart(this, &missing);
    QWidget* chartPlace = nullptr;
    if (chart_) {
        chartPlace = chart_->view();
    } else {
        // The figures are all in the tables; only the picture of them is missing.
        auto* notice = new QLabel(
            QStringLiteral("Il grafico non si può mostrare: il modulo ch8bis_chart non si "
                           "carica (%1). Reinstallate il programma.")
                .arg(missing),
            this);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        chartPlace = notice;
    }
    // From here the chart's view and the notice are treated alike, so the layout and the object
    // name are the same with or without the module.
    chartPlace->setObjectName(QStringLiteral("ChartView"));
    chartPlace->setMinimumHeight(200);
    chartPlace->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(chartPlace, 1);

    GruppiTabs = new QTabWidget(this);
    GruppiTabs->setObjectName(QStringLiteral("GruppiTabs"));
    for (int k = 0; k < 4; ++k) {
        auto* table = new QTableWidget(0, 4, GruppiTabs);
        table->setObjectName(QStringLiteral("Gruppo%1").arg(k));
        const char* const first[] = {"Mese", "Intestatario", "Causale", "Esecutore"};
        table->setHorizontalHeaderLabels({QString::fromLatin1(first[k]),
                                          QStringLiteral("Bollettini"), QStringLiteral("Somma (€)"),
                                          QStringLiteral("Stampati")});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Tab leaves the table for the next control instead of walking through its cells.
        table->setTabKeyNavigation(false);
        table->verticalHeader()->hide();
        // The label column takes the width the three figure columns leave over.
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        tables_[k] = table;
        GruppiTabs->addTab(table, QString::fromLatin1(GroupTitles[k]));
    }
    layout->addWidget(GruppiTabs, 2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    // Appends to the button row, so the order of the calls is the order on screen from left to
    // right. It captures local variables by reference and must not be kept beyond this method.
    const auto button = [&](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* print = button("StampaBtn", QStringLiteral("&Stampa..."),
                                QStringLiteral("Stampa il riepilogo su un foglio A4 comune"));
    QPushButton* pdf = button("SalvaPdfBtn", QStringLiteral("Salva P&DF..."),
                              QStringLiteral("Salva il riepilogo come PDF"));
    QPushButton* csv =
        button("EsportaBtn", QStringLiteral("&Esporta CSV..."),
               QStringLiteral("Scrive le somme di ogni raggruppamento in un foglio CSV"));
    QPushButton* excel =
        button("EsportaExcelBtn", QStringLiteral("Esporta E&xcel..."),
               QStringLiteral("Scrive le somme di ogni raggruppamento in un file .xlsx"));
    QPushButton* close =
        button("ChiudiBtn", QStringLiteral("&Chiudi"), QStringLiteral("Chiude il riepilogo (Esc)"));
    // A plain QWidget, unlike a QDialog, does not close on Esc by itself.
    close->setShortcut(QKeySequence(Qt::Key_Escape));

    connect(print, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { StampaBtnClick(); }); });
    connect(pdf, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { SalvaPdfBtnClick(); }); });
    connect(csv, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { EsportaBtnClick(); }); });
    connect(excel, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { EsportaExcelBtnClick(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(BaseCombo, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { refresh(); }); });
    connect(PeriodoCombo, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { periodChanged(); }); });
    for (QDateEdit* day : {DaData, AData})
        connect(day, &QDateEdit::dateChanged, this, [this] {
            Guarded(this, [this] {
                // Dates count only in the user's own period. For the computed ones they merely
                // mirror the combo, and the figures are refreshed by the combo's own signal.
                if (PeriodoCombo->currentIndex() == 3)
                    refresh();
            });
        });
}

// Moving to the user's own period leaves the dates untouched, so they start from those of the
// period shown before: after a computed March they read 1 to 31 March, ready to be adjusted.
void SummaryWindow::periodChanged()
{
    const bool own = PeriodoCombo->currentIndex() == 3;
    DaData->setEnabled(own);
    AData->setEnabled(own);
    if (!own) {
        const SummaryPeriod period = chosenPeriod();
        // setDate would emit dateChanged for each field in turn; blocked, the pair changes quietly
        // and the single refresh below does the work.
        const QSignalBlocker fromBlocked(DaData), toBlocked(AData);
        DaData->setDate(period.from);
        AData->setDate(period.to);
    }
    refresh();
}

// The computed periods are worked out from the current day at each call, so a window left open
// past midnight moves on at its next refresh.
SummaryPeriod SummaryWindow::chosenPeriod() const
{
    const QDate today = Today ? Today() : QDate::currentDate();
    switch (PeriodoCombo->currentIndex()) {
    case 0:
        return SummaryPeriod::thisMonth(today);
    case 1:
        return SummaryPeriod::lastMonth(today);
    case 2:
        return SummaryPeriod::thisYear(today);
    default:
        // Dates entered the wrong way round are put in order: from 10 May to 1 May is taken as 1
        // to 10 May. The fields themselves keep what the user entered.
        return {std::min(DaData->date(), AData->date()), std::max(DaData->date(), AData->date())};
    }
}

// Works in a fixed order: dates and prints from the history, then the register, then the display.
// The three display steps read only summary_, so it must be replaced before they run.
void SummaryWindow::refresh()
{
    // Needed here as well as in periodChanged, because refresh is also called directly and the day
    // may have changed since the last time.
    if (PeriodoCombo->currentIndex() != 3) {
        const SummaryPeriod period = chosenPeriod();
        const QSignalBlocker fromBlocked(DaData), toBlocked(AData);
        DaData->setDate(period.from);
        AData->setDate(period.to);
    }
    const SummaryPeriod period = chosenPeriod();
    const SummaryBasis basis =
        BaseCombo->currentIndex() == 0 ? SummaryBasis::Saved : SummaryBasis::Printed;
    SlipHistory history(file_.path());
    std::vector<SlipDates> dates;
    std::vector<std::pair<qint64, qint64>> prints;
    const auto [from, to] = period.seconds();
    QString problem;
    // Prints are read only when the basis asks for them; otherwise the list stays empty. If the
    // dates cannot be loaded, the second read is not tried. A failure does not stop the refresh:
    // the register is still summed with whatever was read, and the reason is added under the
    // totals.
    if (!history.loadDates(dates) ||
        (basis == SummaryBasis::Printed && !history.printsBetween(from, to, prints)))
        problem = history.lastError();
    file_.FollowPath();
    summary_ = Summarise(file_, dates, prints, basis, period);
    fillTables();
    fillChart();
    TotaleLabel->setText(problem.isEmpty()
                             ? totalText()
                             : totalText() +
                                   QStringLiteral("\nLo storico non si legge: %1").arg(problem));
}

// Serves both the label on screen and the printed page, so the two always word the figures alike.
// The notes on deleted, undated and unreadable slips appear only when their count is above zero.
QString SummaryWindow::totalText() const
{
    const SlipSummary& s = summary_;
    // The call with four strings fills %1 to %4 in one pass, and the next one fills the remaining
    // %5. BasisText begins in lower case; replacing its first letter turns "per giorno di stampa"
    // into "Per giorno di stampa" at the start of the sentence.
    QString text = QStringLiteral("%1, %2: %3, somma € %4, %5 stampati.")
                       .arg(BasisText(s.basis).replace(0, 1, QStringLiteral("P")), s.period.text(),
                            SlipsText(s.total.count), FormatAmount(s.total.cents))
                       .arg(s.total.printed);
    if (s.deleted > 0)
        text += QStringLiteral(" Cancellati, non contati: %1 (€ %2).")
                    .arg(s.deleted)
                    .arg(FormatAmount(s.deletedCents));
    if (s.undated > 0)
        text +=
            QStringLiteral(" Senza data nello storico, non contati: %1.").arg(SlipsText(s.undated));
    if (s.total.unreadable > 0)
        text += QStringLiteral(" Con un importo che non è un numero: %1.")
                    .arg(SlipsText(s.total.unreadable));
    return text;
}

void SummaryWindow::fillTables()
{
    const std::vector<SummaryLine>* groups[] = {&summary_.byMonth, &summary_.byPayee,
                                                &summary_.byReason, &summary_.byPayer};
    for (int k = 0; k < 4; ++k) {
        QTableWidget* table = tables_[k];
        // Going through zero rows deletes the items of the previous figures, which the table owns.
        table->setRowCount(0);
        const std::vector<SummaryLine>& lines = *groups[k];
        // One row more than there are lines, for the total. A period with no lines still shows
        // that one row, at index 0.
        table->setRowCount(int(lines.size()) + 1);
        const auto put = [&](int row, const SummaryLine& line, bool bold) {
            const QStringList cells{line.label, QString::number(line.count),
                                    FormatAmount(line.cents), QString::number(line.printed)};
            for (int column = 0; column < 4; ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                if (column > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The label can be wider than its column, so the tooltip gives it in full.
                if (column == 0)
                    item->setToolTip(cells[column]);
                QFont font = item->font();
                font.setBold(bold);
                item->setFont(font);
                // The table takes ownership of the item here.
                table->setItem(row, column, item);
            }
        };
        for (std::size_t row = 0; row < lines.size(); ++row)
            put(int(row), lines[row], false);
        put(int(lines.size()), summary_.total, true);
    }
}

// Months and amounts grow together, one of each per line, so that position n in one list belongs
// to position n in the other.
void SummaryWindow::fillChart()
{
    if (!chart_)
        return;
    QStringList months;
    QList<double> euros;
    for (const SummaryLine& line : summary_.byMonth) {
        // A floating-point euro value is used for the height of the bars only; tables and totals
        // are written from whole cents.
        euros << EuroNumber(line.cents);
        // Short month names, so that a year's twelve fit under their bars.
        const QDate month =
            QDate::fromString(line.key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        months
            << QLocale(QLocale::Italian).standaloneMonthName(month.month(), QLocale::ShortFormat) +
                   QLatin1Char(' ') + QString::number(month.year());
    }
    chart_->showMonths(QStringLiteral("Somma per mese (€)"), months, euros);
}

// Returns a reference into summary_, good only until the next refresh replaces it. The cases
// follow the tab order, with the months as the default.
const std::vector<SummaryLine>& SummaryWindow::shownLines() const
{
    switch (GruppiTabs->currentIndex()) {
    case 1:
        return summary_.byPayee;
    case 2:
        return summary_.byReason;
    case 3:
        return summary_.byPayer;
    default:
        return summary_.byMonth;
    }
}

// Draws from top to bottom with y as the running position, in device pixels. It prints summary_
// and the grouping of the current tab, so the paper shows what the window shows.
void SummaryWindow::paintPages(QPagedPaintDevice& device)
{
    // The page is set up before the painter starts, since every measure below derives from its
    // viewport. A4 less 15 mm on each side leaves about 180 by 267 mm.
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter(&device);
    const QRect page = painter.viewport();
    const int dpi = device.logicalDpiY();
    // Converts by the device's own resolution, so one layout serves printer and PDF. At 300 dpi,
    // mm(6) is 6 * 300 / 25.4 = 70.9, cut to 70 pixels.
    const auto mm = [dpi](double millimetres) { return int(millimetres * dpi / 25.4); };
    QFont title = painter.font();
    title.setPointSize(16);
    title.setBold(true);
    QFont body = painter.font();
    body.setPointSize(10);
    QFont bold = body;
    bold.setBold(true);

    int y = 0;
    painter.setFont(title);
    painter.drawText(QRect(0, y, page.width(), mm(9)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Riepilogo dei bollettini"));
    y += mm(11);
    painter.setFont(body);
    const QRect totals(0, y, page.width(), mm(18));
    painter.drawText(totals, Qt::TextWordWrap, totalText());
    y += mm(20);
    // The chart laid out afresh at the page's proportions, then put back.
    const QRect chartPlace(0, y, page.width(), mm(80));
    if (chart_)
        chart_->render(painter, chartPlace);
    // The space is passed over even without a chart, so the table starts at the same height, 11 +
    // 20 + 84 = 115 mm down.
    y += mm(84);

    const int row = mm(6);
    // Left edges of the four columns as shares of the width: a page 2000 pixels wide gives 0,
    // 1160, 1440 and 1760. Each figure is right-aligned up to the next edge.
    const int columns[] = {0, page.width() * 58 / 100, page.width() * 72 / 100,
                           page.width() * 88 / 100};
    const QString grouping = QString::fromLatin1(GroupTitles[GruppiTabs->currentIndex()]);
    const auto header = [&] {
        painter.setFont(bold);
        painter.drawText(QRect(0, y, page.width(), row), Qt::AlignVCenter, grouping);
        painter.drawText(QRect(columns[1], y, columns[2] - columns[1], row),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Bollettini"));
        painter.drawText(QRect(columns[2], y, columns[3] - columns[2], row),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Somma (€)"));
        painter.drawText(QRect(columns[3], y, page.width() - columns[3], row),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Stampati"));
        y += row;
        painter.drawLine(0, y, page.width(), y);
        painter.setFont(body);
    };
    const auto line = [&](const SummaryLine& l) {
        // The test comes before drawing, so a row is never split across pages. The new page starts
        // again at the top with the column headings. About 24 rows fit under the chart on the
        // first page.
        if (y + row > page.height()) {
            device.newPage();
            y = 0;
            header();
        }
        const QFontMetrics metrics(painter.font());
        // A long payee or reason is shortened with an ellipsis, 2 mm before the next column, so it
        // cannot run into the count.
        painter.drawText(QRect(0, y, columns[1] - mm(2), row), Qt::AlignVCenter,
                         metrics.elidedText(l.label, Qt::ElideRight, columns[1] - mm(2)));
        painter.drawText(QRect(columns[1], y, columns[2] - columns[1], row),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(l.count));
        painter.drawText(QRect(columns[2], y, columns[3] - columns[2], row),
                         Qt::AlignRight | Qt::AlignVCenter, FormatAmount(l.cents));
        painter.drawText(QRect(columns[3], y, page.width() - columns[3], row),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(l.printed));
        y += row;
    };
    header();
    for (const SummaryLine& l : shownLines())
        line(l);
    painter.setFont(bold);
    line(summary_.total);
}

// An empty result means the user cancelled, and the callers then return without a message.
QString SummaryWindow::chooseFile(const QString& title, const QString& proposed,
                                  const QString& filter)
{
    if (ChooseFile)
        return ChooseFile(this, title, proposed, filter);
    return QFileDialog::getSaveFileName(this, title, proposed, filter);
}

void SummaryWindow::StampaBtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintPages(printer);
}

void SummaryWindow::SalvaPdfBtnClick()
{
    const QString proposed =
        QDir(DocumentsFolder())
            .filePath(QStringLiteral("riepilogo-%1.pdf")
                          .arg(summary_.period.from.toString(QStringLiteral("yyyy-MM-dd"))));
    QString path =
        chooseFile(QStringLiteral("Salva PDF"), proposed, QStringLiteral("Documenti PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one: "marzo" becomes "marzo.pdf", while "marzo.v2"
    // already has a suffix and stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failure on
    // the way leaves an existing file of that name as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("Il file %1 non si può scrivere:\r%2")
                        .arg(QDir::toNativeSeparators(path), out.errorString()));
        return;
    }
    {
        // The block ends the writer's life before commit, so that the PDF is complete and nothing
        // writes to the file afterwards.
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("Riepilogo dei bollettini"));
        // Set before paintPages, which reads the resolution once to turn millimetres into pixels.
        pdf.setResolution(300);
        paintPages(pdf);
    }
    if (!out.commit()) {
        ShowMessage(
            DialogKind::Notice,
            QStringLiteral("Il file %1 non si è potuto scrivere (il disco può essere pieno).")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    ShowMessage(DialogKind::Notice,
                QStringLiteral("Riepilogo salvato in %1.").arg(QDir::toNativeSeparators(path)));
}

void SummaryWindow::EsportaBtnClick()
{
    exportAs(QStringLiteral("Esporta CSV"), QStringLiteral("csv"),
             QStringLiteral("Fogli CSV (*.csv)"));
}

void SummaryWindow::EsportaExcelBtnClick()
{
    exportAs(QStringLiteral("Esporta Excel"), QStringLiteral("xlsx"),
             QStringLiteral("Cartelle di Excel (*.xlsx)"));
}

// Shared by both exports: suffix names the proposed file, completes a name typed without one and
// selects the format. Every failure ends up in problem, and an empty problem is the only sign of
// success.
void SummaryWindow::exportAs(const QString& title, const QString& suffix, const QString& filter)
{
    const QString proposed =
        QDir(DocumentsFolder())
            .filePath(
                QStringLiteral("riepilogo-%1.%2")
                    .arg(summary_.period.from.toString(QStringLiteral("yyyy-MM-dd")), suffix));
    QString path = chooseFile(title, proposed, filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    QSaveFile file(path);
    QString problem;
    if (!file.open(QIODevice::WriteOnly)) {
        problem = file.errorString();
    } else {
        try {
            if (suffix == QLatin1String("csv")) {
                const QByteArray bytes = SummaryExport::csv(summary_);
                // A short write, as on a full disk, counts as a failure too.
                if (file.write(bytes) != bytes.size())
                    problem = file.errorString();
            } else {
                SummaryExport::xlsx(summary_, file);
            }
        } catch (const std::runtime_error& failure) {
            problem = QString::fromLocal8Bit(failure.what());
        }
        // Commit is reached only when nothing has gone wrong so far, so an incomplete export never
        // replaces an existing file.
        if (problem.isEmpty() && !file.commit())
            problem = file.errorString();
    }
    if (!problem.isEmpty()) {
        file.cancelWriting();
        // Both texts go in with one call, so a "%2" inside the user's path is not mistaken for a
        // placeholder.
        ShowMessage(
            DialogKind::Notice,
            QStringLiteral(
                "Il file %1 non si è potuto scrivere: %2. Nessun file è stato lasciato a metà.")
                .arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    ShowMessage(DialogKind::Notice,
                QStringLiteral("Riepilogo esportato in %1.").arg(QDir::toNativeSeparators(path)));
}
