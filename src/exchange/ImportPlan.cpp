#include "exchange/ImportPlan.h"

#include "exchange/CsvText.h"
#include "exchange/ImportRowReading.h"
#include "exchange/ImportSource.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipFieldsKey.h"
#include "register/FieldText.h"

#include <QStringDecoder>

#include <algorithm>

// Reads the file once, keeping of each row where it lies and what it holds.
class ImportPlanner
{
public:
    static ImportPlan plan(const std::shared_ptr<const ImportSource>& source, qint64 from,
                           const QString& declared);
};

namespace {

const QString& EmptyFile()
{
    static const QString text =
        QStringLiteral("Il file è vuoto: non contiene né intestazione né bollettini.");
    return text;
}

bool AllBlank(QByteArrayView bytes)
{
    return bytes.trimmed().isEmpty();
}

// The row that begins at `offset`, after `ordinal` others that began there.
CsvRow ReadRowAt(const ImportSource& source, const ImportLayout& layout, qint64 offset, int line,
                 int ordinal)
{
    CsvRow found;
    bool got = false;
    int before = ordinal;
    CsvReader reader(layout.separator, layout.lineEnd, line, offset, [&](const CsvRow& row) {
        if (before-- > 0)
            return true;
        found = row;
        got = true;
        return false;
    });
    constexpr qint64 Step = 4096;
    for (qint64 at = offset; !got && at < source.size(); at += Step) {
        if (!reader.feed(source.view(at, Step)))
            break;
    }
    if (!got)
        reader.finish();
    if (!got)
        throw CsvError(QStringLiteral("La riga %1 non si trova più nel file: è stato cambiato "
                                      "da un altro programma.")
                           .arg(line));
    return found;
}

} // namespace

void ImportRow::addProblem(SlipField field, const QString& text)
{
    problems.append(text);
    if (!problemFields.contains(field))
        problemFields.append(field);
}

ImportRow ImportRows::operator[](qsizetype i) const
{
    const Planned& planned = rows_[std::size_t(i)];
    const ImportLayout& layout = *layout_;
    return withMarks(i, ReadImportRow(ReadRowAt(*source_, layout, planned.offset(), planned.line,
                                                planned.ordinal),
                                      layout));
}

void ImportRows::readInOrder(const QList<qint32>& wanted, qsizetype from, qsizetype count,
                             const std::function<void(qsizetype, const ImportRow&)>& take) const
{
    if (count <= 0)
        return;
    const qsizetype end = from + count;
    const Planned& first = rows_[std::size_t(wanted[from])];
    const ImportLayout& layout = *layout_;
    qsizetype next = from;            // in `wanted`
    qsizetype planned = wanted[from]; // the row about to be read
    int skip = first.ordinal;
    CsvReader reader(layout.separator, layout.lineEnd, first.line, first.offset(),
                     [&](const CsvRow& row) {
                         if (skip > 0) {
                             --skip;
                             return true;
                         }
                         if (BlankRow(row))
                             return true; // not a row of the plan
                         if (planned == wanted[next]) {
                             take(planned, withMarks(planned, ReadImportRow(row, layout)));
                             ++next;
                         }
                         ++planned;
                         return next < end;
                     });
    constexpr qint64 Step = qint64(64) * 1024;
    bool more = true;
    for (qint64 at = first.offset(); more && at < source_->size(); at += Step)
        more = reader.feed(source_->view(at, Step));
    if (more)
        reader.finish();
    if (next < end)
        throw CsvError(QStringLiteral("La riga %1 non si trova più nel file: è stato cambiato "
                                      "da un altro programma.")
                           .arg(line(wanted[next])));
}

ImportRow ImportRows::withMarks(qsizetype i, ImportRow row) const
{
    const Planned& planned = rows_[std::size_t(i)];
    if (planned.zeros > 0)
        PutAccountZeros(row, planned.zeros);
    if (const auto slip = centsSlips_.constFind(i); slip != centsSlips_.constEnd())
        PutCentsZero(row, *slip);
    row.sameAs = sameAs(i);
    return row;
}

bool ImportRows::hasProblems(qsizetype i) const
{
    const Planned& row = rows_[std::size_t(i)];
    const auto coding = Coding(row.flags >> CodingShift);
    return (row.flags & Problems) || row.zeros > 0 || sameAs(i) >= 0 ||
           (coding == layout_->odd && coding != Coding::Ascii);
}

void ImportRows::putAccountZeros(qsizetype i, int zeros, std::uint64_t key)
{
    Planned& row = rows_[std::size_t(i)];
    row.zeros = std::uint8_t(zeros);
    row.key = keyOf(key);
}

void ImportRows::putCentsZero(qsizetype i, qint64 slip, std::uint64_t key)
{
    Planned& row = rows_[std::size_t(i)];
    row.flags &= std::uint8_t(~ShortCents);
    row.key = keyOf(key);
    centsSlips_.insert(i, slip);
}

void ImportRows::setSameAs(std::vector<qint32> sameAs)
{
    const bool any = std::any_of(sameAs.begin(), sameAs.end(), [](qint32 s) { return s >= 0; });
    sameAs_ = any ? std::move(sameAs) : std::vector<qint32>();
}

bool ImportRows::fileChanged() const
{
    return source_ && source_->changed();
}

ImportPlan ImportPlanner::plan(const std::shared_ptr<const ImportSource>& source, qint64 from,
                               const QString& declared)
{
    ImportPlan plan;
    ImportRows& rows = plan.rows;
    rows.source_ = source;
    const QByteArray sample = source->read(from, ImportSource::BlockBytes);
    plan.separator = DetectSeparator(sample);
    if (AllBlank(sample) && source->size() - from <= ImportSource::BlockBytes)
        throw CsvError(EmptyFile());
    const char lineEnd = LineEndOf(sample);
    std::shared_ptr<ImportLayout> layout;
    qsizetype utf8 = 0;
    qsizetype cp1252 = 0;
    qint64 lastOffset = -1;
    int ordinal = 0;
    CsvReader reader(plan.separator, lineEnd, 1, from, [&](const CsvRow& row) {
        ordinal = row.offset == lastOffset ? ordinal + 1 : 0;
        lastOffset = row.offset;
        const Coding coding = CodingOf(row);
        utf8 += coding == Coding::Utf8;
        cp1252 += coding == Coding::Cp1252 || coding == Coding::Neither;
        if (!layout) {
            layout = std::make_shared<ImportLayout>(
                FindColumns(row, plan.separator, lineEnd, &plan.ignoredColumns));
            return true;
        }
        if (BlankRow(row))
            return true; // the empty lines a spreadsheet leaves at the end
        if (ordinal > 255 || row.offset >= qint64(1) << 40)
            throw CsvError(QStringLiteral("Riga %1: il file non è un foglio di bollettini che "
                                          "si possa leggere (righe troppo lunghe o troppe).")
                               .arg(row.line));
        // Read without knowing yet which encoding the rest of the file has:
        // the mark of an odd row is told by its encoding, kept below.
        const ImportRow read = ReadImportRow(row, *layout, false);
        ImportRows::Planned planned;
        planned.key = ImportRows::keyOf(SlipFieldsKey(read.record));
        planned.offsetLow = std::uint32_t(row.offset);
        planned.offsetHigh = std::uint8_t(row.offset >> 32);
        planned.line = read.line;
        planned.ordinal = std::uint8_t(ordinal);
        const std::string_view account = read.record.stored(SlipField::CCNR);
        planned.flags =
            std::uint8_t((read.problems.isEmpty() ? 0 : ImportRows::Problems) |
                         (read.deleted ? ImportRows::Deleted : 0) |
                         (read.shortCents != 0 && read.shortCentsProblem >= 0 &&
                                  read.shortCentsProblem < read.problems.size()
                              ? ImportRows::ShortCents
                              : 0) |
                         (!account.empty() && account.front() != '0' && AllDigits(account)
                              ? ImportRows::BareAccount
                              : 0) |
                         int(coding) << ImportRows::CodingShift);
        rows.rows_.push_back(planned);
        return true;
    });
    bool anyText = false;
    for (qint64 at = from; at < source->size(); at += ImportSource::BlockBytes) {
        const QByteArray block = at == from ? sample : source->read(at, ImportSource::BlockBytes);
        anyText = anyText || !AllBlank(block);
        reader.feed(block);
    }
    if (!anyText)
        throw CsvError(EmptyFile());
    reader.finish();
    if (!layout)
        throw CsvError(EmptyFile());
    const FileCoding coding = JudgeCoding(utf8, cp1252, declared);
    plan.encoding = coding.name;
    layout->odd = coding.odd;
    rows.layout_ = layout;
    return plan;
}

ImportPlan PlanImport(const QByteArray& fileBytes)
{
    if (fileBytes.startsWith("\xFF\xFE") || fileBytes.startsWith("\xFE\xFF")) {
        // A spreadsheet's "Unicode text": UTF-16 with its mark, read as UTF-8 from here on.
        const bool little = fileBytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        QByteArray utf8 = QString(decoder.decode(QByteArrayView(fileBytes).sliced(2))).toUtf8();
        return ImportPlanner::plan(std::make_shared<ImportSource>(std::move(utf8)), 0,
                                   QStringLiteral("UTF-16"));
    }
    const bool mark = fileBytes.startsWith("\xEF\xBB\xBF"); // a byte-order mark
    return ImportPlanner::plan(std::make_shared<ImportSource>(fileBytes), mark ? 3 : 0,
                               mark ? QStringLiteral("UTF-8") : QString());
}

ImportPlan PlanImportFile(const QString& path)
{
    auto source = std::make_shared<ImportSource>(path);
    const QByteArray start = source->read(0, 3);
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF"))
        return PlanImport(source->read(0, source->size())); // held whole, as its text
    const bool mark = start.startsWith("\xEF\xBB\xBF");
    return ImportPlanner::plan(source, mark ? 3 : 0, mark ? QStringLiteral("UTF-8") : QString());
}
