#include "exchange/SlipXlsx.h"

#include "exchange/SlipCsv.h"
#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "register/SlipAmount.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int AmountColumn = ExportedColumnCount; // after Ultima stampa
constexpr int DeletedColumn = AmountColumn + 1;   // when the export holds deleted slips
// A column added to the export needs its cell here too.
static_assert(ExportedColumnCount == 16 && int(SlipColumn::UltimaStampa) == 15);
constexpr qint64 ProgressEvery = 1024;

[[noreturn]] void Fail(lxw_error error)
{
    throw std::runtime_error(lxw_strerror(error));
}

void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        Fail(error);
}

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
    if (ColumnField(column, &field))
        longest = InfoOf(field).capacity;
    return std::clamp(std::max(header, longest) + 2, 8, 60);
}

// The workbook written into a file of a private folder, then copied to the
// device: the library writes only to a named file.
class Workbook
{
public:
    explicit Workbook(const QTemporaryDir& folder)
        : path_(folder.filePath(QStringLiteral("bollettini.xlsx")).toLocal8Bit()),
          tmp_(folder.path().toLocal8Bit())
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // a row at a time, for a million slips
        options.tmpdir = tmp_.data();
        book_ = workbook_new_opt(path_.constData(), &options);
        if (!book_)
            throw std::runtime_error("the workbook could not be made");
        sheet_ = workbook_add_worksheet(book_, "Bollettini");
        header_ = workbook_add_format(book_);
        format_set_bold(header_);
        date_ = workbook_add_format(book_);
        format_set_num_format(date_, "dd/mm/yyyy hh:mm");
        euro_ = workbook_add_format(book_);
        format_set_num_format(euro_, "#,##0.00 [$\xE2\x82\xAC-410]");
        text_ = workbook_add_format(book_);
        format_set_num_format(text_, "@"); // typed over, a text stays a text
    }
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_worksheet* sheet() const { return sheet_; }
    lxw_format* header() const { return header_; }
    lxw_format* date() const { return date_; }
    lxw_format* euro() const { return euro_; }
    lxw_format* text() const { return text_; }

    void close()
    {
        lxw_workbook* book = std::exchange(book_, nullptr);
        Check(workbook_close(book));
    }
    QString path() const { return QString::fromLocal8Bit(path_); }

private:
    QByteArray path_;
    QByteArray tmp_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* euro_ = nullptr;
    lxw_format* text_ = nullptr;
};

void WriteHeader(Workbook& book, bool deletedColumn)
{
    if (deletedColumn) {
        Check(worksheet_write_string(book.sheet(), 0, lxw_col_t(DeletedColumn),
                                     ColumnHeader(SlipColumn::Cancellato).toUtf8().constData(),
                                     book.header()));
        Check(worksheet_set_column(book.sheet(), lxw_col_t(DeletedColumn), lxw_col_t(DeletedColumn),
                                   WidthOf(SlipColumn::Cancellato), book.text()));
    }
    for (int c = 0; c <= AmountColumn; ++c) {
        const SlipColumn column = c < ExportedColumnCount ? SlipColumn(c) : SlipColumn::Importo;
        Check(worksheet_write_string(book.sheet(), 0, lxw_col_t(c),
                                     ColumnHeader(column).toUtf8().constData(), book.header()));
        const bool date = column == SlipColumn::SalvatoIl || column == SlipColumn::UltimaStampa;
        lxw_format* format = date                            ? book.date()
                             : column == SlipColumn::Importo ? book.euro()
                             : column == SlipColumn::Numero  ? nullptr
                                                             : book.text();
        Check(worksheet_set_column(book.sheet(), lxw_col_t(c), lxw_col_t(c), WidthOf(column),
                                   format));
    }
    worksheet_freeze_panes(book.sheet(), 1, 0);
}

void WriteDate(Workbook& book, lxw_row_t row, int column, qint64 seconds)
{
    if (seconds == 0)
        return;
    lxw_datetime at = LocalTime(seconds);
    Check(worksheet_write_datetime(book.sheet(), row, lxw_col_t(column), &at, book.date()));
}

void WriteRow(Workbook& book, lxw_row_t row, qint64 index, const SlipRecord& record,
              const SlipDatesIndex* dates, bool deletedColumn)
{
    if (deletedColumn && record.isDeleted())
        Check(worksheet_write_string(book.sheet(), row, lxw_col_t(DeletedColumn), "s\xC3\xAC",
                                     book.text()));
    const auto texts = ExportedTexts(record);
    lxw_worksheet* sheet = book.sheet();
    bool numbered = false;
    const qlonglong number = texts[0].toLongLong(&numbered);
    if (numbered)
        Check(worksheet_write_number(sheet, row, 0, double(number), nullptr));
    else
        Check(worksheet_write_string(sheet, row, 0, texts[0].toUtf8().constData(), book.text()));
    for (std::size_t c = 1; c < texts.size(); ++c) {
        if (!texts[c].isEmpty())
            Check(worksheet_write_string(sheet, row, lxw_col_t(c), texts[c].toUtf8().constData(),
                                         book.text()));
    }
    switch (dates ? dates->state(index, record) : SlipDatesIndex::State::None) {
    case SlipDatesIndex::State::None:
        break;
    case SlipDatesIndex::State::Elsewhere:
        Check(worksheet_write_string(sheet, row, lxw_col_t(SlipColumn::SalvatoIl),
                                     SlipDatesIndex::ElsewhereText().toUtf8().constData(),
                                     book.text()));
        break;
    case SlipDatesIndex::State::Known:
        WriteDate(book, row, int(SlipColumn::SalvatoIl), dates->savedAt(index));
        WriteDate(book, row, int(SlipColumn::UltimaStampa), dates->printedAt(index));
        break;
    }
    const bool anyAmount =
        !record.stored(SlipField::IMPORTO).empty() || !record.stored(SlipField::CENTES).empty();
    const qint64 cents = SlipAmount::centsOf(record);
    if (anyAmount && cents != SlipAmount::Invalid)
        Check(worksheet_write_number(sheet, row, AmountColumn, double(cents) / 100.0, book.euro()));
}

void CopyTo(const QString& path, QIODevice& device)
{
    QFile made(path);
    if (!made.open(QIODevice::ReadOnly))
        throw std::runtime_error(made.errorString().toStdString());
    while (!made.atEnd()) {
        const QByteArray block = made.read(1 << 20);
        if (block.isEmpty() && made.error() != QFileDevice::NoError)
            throw std::runtime_error(made.errorString().toStdString());
        if (device.write(block) != block.size())
            throw std::runtime_error(device.errorString().toStdString());
    }
}

} // namespace

qint64 ExportSlipsXlsx(RegisterReader& reader, const std::vector<qint64>& records,
                       const SlipDatesIndex* dates, QIODevice& device,
                       const std::function<bool(qint64)>& progress, bool deletedColumn)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error(folder.errorString().toStdString());
    qint64 written = 0;
    {
        Workbook book(folder);
        WriteHeader(book, deletedColumn);
        SlipRecord record;
        for (qint64 index : records) {
            if (!reader.read(index, record))
                continue;
            ++written;
            WriteRow(book, lxw_row_t(written), index, record, dates, deletedColumn);
            if (written % ProgressEvery == 0 && progress && !progress(written))
                return written;
        }
        Check(worksheet_autofilter(book.sheet(), 0, 0, lxw_row_t(written),
                                   lxw_col_t(deletedColumn ? DeletedColumn : AmountColumn)));
        book.close();
        CopyTo(book.path(), device);
    }
    if (progress)
        progress(written);
    return written;
}
