/*
 * Writes a summary as a table, either as CSV text or as an Excel workbook. Both take their rows
 * from EachLine, which walks the four groupings and ends with the total, and their column names
 * from one array, so the two forms agree in content and order. The CSV carries sums as Italian
 * text, the sheet as numbers.
 */
#include "summary/SummaryExport.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "exchange/CsvText.h"
#include "exchange/XlsxWorkbook.h"

#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Matched by position with the array of groupings in EachLine, so the two must change together.
const char* const Groupings[] = {"Per mese", "Per intestatario", "Per causale", "Per esecutore"};
const char* const Headers[] = {"Raggruppamento", "Voce", "Bollettini", "Somma", "Stampati"};

// Every line in the order the window shows them, with the grouping it is of.
template <typename Visit> void EachLine(const SlipSummary& summary, Visit&& visit)
{
    const std::vector<SummaryLine>* groups[] = {&summary.byMonth, &summary.byPayee,
                                                &summary.byReason, &summary.byPayer};
    for (int k = 0; k < 4; ++k)
        for (const SummaryLine& line : *groups[k])
            visit(QString::fromLatin1(Groupings[k]), line.label, line);
    // The total's row shows the period in place of the total's own label, so that the exported
    // table says which days it covers.
    visit(QStringLiteral("Totale"), summary.period.text(), summary.total);
}

} // namespace

QByteArray SummaryExport::csv(const SlipSummary& summary)
{
    QByteArray out("\xEF\xBB\xBF");
    const auto row = [&](const QStringList& fields) {
        for (qsizetype k = 0; k < fields.size(); ++k) {
            if (k > 0)
                out += ';';
            // Held in a variable because AppendCsvField gets a bare pointer into it, with the
            // length in UTF-8 bytes, not in characters.
            const QByteArray field = fields[k].toUtf8();
            AppendCsvField(out, field.constData(), field.size(), ';');
        }
        out += "\r\n";
    };
    QStringList header;
    for (const char* name : Headers)
        header << QString::fromLatin1(name);
    row(header);
    EachLine(summary, [&](const QString& grouping, const QString& label, const SummaryLine& line) {
        row({grouping, label, QString::number(line.count), FormatAmount(line.cents),
             QString::number(line.printed)});
    });
    return out;
}

void SummaryExport::xlsx(const SlipSummary& summary, QIODevice& device)
{
    // QTemporaryDir removes its folder when destroyed, also when an exception leaves the function.
    // Declared before the workbook, it outlives it.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error(folder.errorString().toStdString());
    XlsxWorkbook book(folder, "Riepilogo");
    lxw_worksheet* sheet = book.sheet();
    const double widths[] = {18, 45, 11, 14, 10};
    for (lxw_col_t c = 0; c < 5; ++c) {
        XlsxCheck(XlsxLibrary().worksheet_write_string(sheet, 0, c, Headers[c], book.header()));
        // Only the two columns of words get the text format as their default; the number columns
        // are formatted cell by cell.
        XlsxCheck(XlsxLibrary().worksheet_set_column(sheet, c, c, widths[c],
                                                     c < 2 ? book.text() : nullptr));
    }
    XlsxLibrary().worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 is the header. The counter goes up before each line is written, so after the walk it
    // holds the last row, which the filter's range needs. The total's row makes it at least 1.
    lxw_row_t row = 0;
    EachLine(summary, [&](const QString& grouping, const QString& label, const SummaryLine& line) {
        ++row;
        XlsxCheck(XlsxLibrary().worksheet_write_string(sheet, row, 0, grouping.toUtf8().constData(),
                                                       book.text()));
        XlsxCheck(XlsxLibrary().worksheet_write_string(sheet, row, 1, label.toUtf8().constData(),
                                                       book.text()));
        XlsxCheck(XlsxLibrary().worksheet_write_number(sheet, row, 2, double(line.count), nullptr));
        XlsxCheck(XlsxLibrary().worksheet_write_number(sheet, row, 3, EuroNumber(line.cents),
                                                       book.euro()));
        XlsxCheck(
            XlsxLibrary().worksheet_write_number(sheet, row, 4, double(line.printed), nullptr));
    });
    XlsxCheck(XlsxLibrary().worksheet_autofilter(sheet, 0, 0, row, 4));
    // libxlsxwriter writes its file when the workbook is closed, so the copy to the device must
    // come after.
    book.close();
    book.copyTo(device);
}
