/*
 * Writes slips as one worksheet of a spreadsheet: a header row, then a row for each slip that can
 * still be read, with amounts and dates as real numbers and date cells. ExportSlipsXlsx builds the
 * book with a temporary folder and touches the device only after the book is closed, so an export
 * stopped halfway leaves the device as it was. WriteHeader sets titles, widths and column formats
 * and WriteRow fills the cells; the two must agree on the column positions.
 */
#include "exchange/SlipXlsx.h"

#include "amount/CentsRule.h"
#include "exchange/SlipCsvWriter.h"
#include "exchange/XlsxWorkbook.h"
#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "register/SlipAmount.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

namespace {

// Columns count from 0: the exported ones take 0 to 15, so the amount falls at 16 and the deleted
// mark at 17.
constexpr int AmountColumn = ExportedColumnCount; // after Ultima stampa
constexpr int DeletedColumn = AmountColumn + 1;   // when the export holds deleted slips
// A column added to the export needs its cell here too.
static_assert(ExportedColumnCount == 16 && int(SlipColumn::UltimaStampa) == 15);
constexpr qint64 ProgressEvery = 1024;

// A cell's date carries no time zone, so the instant is split in the computer's local time;
// another zone gives another hour for the same slip.
lxw_datetime LocalTime(qint64 seconds)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate day = at.date();
    const QTime time = at.time();
    return {day.year(), day.month(), day.day(), time.hour(), time.minute(), double(time.second())};
}

// Wide enough for the longest text the column may hold, within reason.
double WidthOf(SlipColumn column)
{
    const int header = int(ColumnHeader(column).size());
    SlipField field;
    int longest = column == SlipColumn::SalvatoIl || column == SlipColumn::UltimaStampa ? 16
                  : column == SlipColumn::Importo                                       ? 14
                  : column == SlipColumn::Numero                                        ? 7
                                                                                        : 10;
    // A column backed by a field takes the field's capacity in place of the figure chosen above.
    if (ColumnField(column, &field))
        longest = InfoOf(field).capacity;
    // Two characters of margin, then the limits: a header of 4 over a capacity of 3 gives 6,
    // raised to 8; a capacity of 70 gives 72, cut to 60.
    return std::clamp(std::max(header, longest) + 2, 8, 60);
}

void WriteHeader(XlsxWorkbook& book, bool deletedColumn)
{
    // Written apart because this column lies past AmountColumn, where the loop below ends.
    if (deletedColumn) {
        XlsxCheck(XlsxLibrary().worksheet_write_string(
            book.sheet(), 0, lxw_col_t(DeletedColumn),
            ColumnHeader(SlipColumn::Cancellato).toUtf8().constData(), book.header()));
        XlsxCheck(XlsxLibrary().worksheet_set_column(book.sheet(), lxw_col_t(DeletedColumn),
                                                     lxw_col_t(DeletedColumn),
                                                     WidthOf(SlipColumn::Cancellato), book.text()));
    }
    for (int c = 0; c <= AmountColumn; ++c) {
        // Up to 15 the position is the SlipColumn value itself; the amount's position is matched
        // to Importo by hand.
        const SlipColumn column = c < ExportedColumnCount ? SlipColumn(c) : SlipColumn::Importo;
        XlsxCheck(XlsxLibrary().worksheet_write_string(book.sheet(), 0, lxw_col_t(c),
                                                       ColumnHeader(column).toUtf8().constData(),
                                                       book.header()));
        const bool date = column == SlipColumn::SalvatoIl || column == SlipColumn::UltimaStampa;
        lxw_format* format = date                            ? book.date()
                             : column == SlipColumn::Importo ? book.euro()
                             : column == SlipColumn::Numero  ? nullptr
                                                             : book.text();
        XlsxCheck(XlsxLibrary().worksheet_set_column(book.sheet(), lxw_col_t(c), lxw_col_t(c),
                                                     WidthOf(column), format));
    }
    XlsxLibrary().worksheet_freeze_panes(book.sheet(), 1, 0);
}

void WriteDate(XlsxWorkbook& book, lxw_row_t row, int column, qint64 seconds)
{
    // Zero stands for no date: the cell is left alone instead of showing 1970.
    if (seconds == 0)
        return;
    lxw_datetime at = LocalTime(seconds);
    XlsxCheck(XlsxLibrary().worksheet_write_datetime(book.sheet(), row, lxw_col_t(column), &at,
                                                     book.date()));
}

void WriteRow(XlsxWorkbook& book, lxw_row_t row, qint64 index, const SlipRecord& record,
              const SlipDatesIndex* dates, bool deletedColumn)
{
    if (deletedColumn && record.isDeleted())
        XlsxCheck(XlsxLibrary().worksheet_write_string(book.sheet(), row, lxw_col_t(DeletedColumn),
                                                       "s\xC3\xAC", book.text()));
    const auto texts = ExportedTexts(record);
    lxw_worksheet* sheet = book.sheet();
    bool numbered = false;
    // A number that converts is stored as a number, so it sorts by value; any other text is kept
    // as it is.
    const qlonglong number = texts[0].toLongLong(&numbered);
    if (numbered)
        XlsxCheck(XlsxLibrary().worksheet_write_number(sheet, row, 0, double(number), nullptr));
    else
        XlsxCheck(XlsxLibrary().worksheet_write_string(sheet, row, 0, texts[0].toUtf8().constData(),
                                                       book.text()));
    for (std::size_t c = 1; c < texts.size(); ++c) {
        if (!texts[c].isEmpty())
            XlsxCheck(XlsxLibrary().worksheet_write_string(
                sheet, row, lxw_col_t(c), texts[c].toUtf8().constData(), book.text()));
    }
    // Without an index each slip counts as None and gets no date from here.
    switch (dates ? dates->state(index, record) : SlipDatesIndex::State::None) {
    case SlipDatesIndex::State::None:
        break;
    case SlipDatesIndex::State::Elsewhere:
        XlsxCheck(XlsxLibrary().worksheet_write_string(
            sheet, row, lxw_col_t(SlipColumn::SalvatoIl),
            SlipDatesIndex::ElsewhereText().toUtf8().constData(), book.text()));
        break;
    case SlipDatesIndex::State::Known:
        WriteDate(book, row, int(SlipColumn::SalvatoIl), dates->savedAt(index));
        WriteDate(book, row, int(SlipColumn::UltimaStampa), dates->printedAt(index));
        break;
    }
    // A slip with both parts empty gets no amount cell, whatever centsOf makes of it, and neither
    // does one whose amount is invalid.
    const bool anyAmount =
        !record.stored(SlipField::IMPORTO).empty() || !record.stored(SlipField::CENTES).empty();
    const qint64 cents = SlipAmount::centsOf(record);
    if (anyAmount && cents != SlipAmount::Invalid)
        XlsxCheck(XlsxLibrary().worksheet_write_number(sheet, row, AmountColumn, EuroNumber(cents),
                                                       book.euro()));
}

} // namespace

qint64 ExportSlipsXlsx(RegisterReader& reader, const std::vector<qint64>& records,
                       const SlipDatesIndex* dates, QIODevice& device,
                       const std::function<bool(qint64)>& progress, bool deletedColumn)
{
    // Declared outside the book's block, so the folder is removed only after the book is gone.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error(folder.errorString().toStdString());
    qint64 written = 0;
    {
        XlsxWorkbook book(folder, "Bollettini");
        WriteHeader(book, deletedColumn);
        SlipRecord record;
        for (qint64 index : records) {
            if (!reader.read(index, record))
                continue;
            // Counted before the row is written: the first slip goes to row 1, under the header,
            // and skipped slips leave no gap.
            ++written;
            WriteRow(book, lxw_row_t(written), index, record, dates, deletedColumn);
            if (written % ProgressEvery == 0 && progress && !progress(written))
                return written;
        }
        // Set after the loop, when the last row is known: 3 slips give rows 0 to 3, header
        // included.
        XlsxCheck(XlsxLibrary().worksheet_autofilter(
            book.sheet(), 0, 0, lxw_row_t(written),
            lxw_col_t(deletedColumn ? DeletedColumn : AmountColumn)));
        // The library puts the file together on closing, so the copy must come after.
        book.close();
        book.copyTo(device);
    }
    // The answer is ignored, as the copy is already made. With 2048 slips progress hears 1024,
    // 2048 and 2048 again.
    if (progress)
        progress(written);
    return written;
}
