#include "exchange/ImportPlan.h"

#include "exchange/CsvText.h"
#include "exchange/ImportRowReading.h"
#include "exchange/ImportSource.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipFieldsKey.h"
#include "register/FieldText.h"

#include "search/RegisterParts.h"

#include <QStringDecoder>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <future>
#include <limits>

// Reads the file once, keeping of each row where it lies and what it holds;
// a large file in parts at once, each on a thread of its own.
class ImportPlanner
{
public:
    static ImportPlan plan(const std::shared_ptr<const ImportSource>& source, qint64 from,
                           const QString& declared);

private:
    // What a part of the file gives: its rows and the encodings they read in.
    struct Part
    {
        ImportRows::PlannedBlocks rows;
        qsizetype utf8 = 0;
        qsizetype cp1252 = 0;
        qint64 lastOffset = -1;
        int ordinal = 0;
        bool anyText = false;
        bool betweenRows = false; // where it ends: a row starts there
    };
    // The encoding of any row, the header's included, counted.
    static Coding countCoding(Part& part, const CsvRow& row);
    // A row after the header, kept unless it is blank; false for a blank one.
    static bool take(const Part& part, const CsvRow& row, Coding coding, const ImportLayout& layout,
                     ImportRows::Planned& planned);
    // The file's rows in parts read at once; false where the parts cannot
    // be told apart safely (a file read in one part then says why).
    static bool planInParts(ImportPlan& plan, const ImportSource& source, qint64 from, char lineEnd,
                            Part& whole, std::shared_ptr<ImportLayout>& layout);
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
        more = reader.feed(source_->read(at, Step)); // not view(): threads read batches at once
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

Coding ImportPlanner::countCoding(Part& part, const CsvRow& row)
{
    part.ordinal = row.offset == part.lastOffset ? part.ordinal + 1 : 0;
    part.lastOffset = row.offset;
    const Coding coding = CodingOf(row);
    part.utf8 += coding == Coding::Utf8;
    part.cp1252 += coding == Coding::Cp1252 || coding == Coding::Neither;
    return coding;
}

bool ImportPlanner::take(const Part& part, const CsvRow& row, Coding coding,
                         const ImportLayout& layout, ImportRows::Planned& planned)
{
    if (BlankRow(row))
        return false; // the empty lines a spreadsheet leaves at the end
    if (part.ordinal > 255 || row.offset >= qint64(1) << 40)
        throw CsvError(QStringLiteral("Riga %1: il file non è un foglio di bollettini che "
                                      "si possa leggere (righe troppo lunghe o troppe).")
                           .arg(row.line));
    // Read without knowing yet which encoding the rest of the file has:
    // the mark of an odd row is told by its encoding, kept below.
    const ImportRow read = ReadImportRow(row, layout, false);
    planned = ImportRows::Planned();
    planned.key = ImportRows::keyOf(SlipFieldsKey(read.record));
    planned.offsetLow = std::uint32_t(row.offset);
    planned.offsetHigh = std::uint8_t(row.offset >> 32);
    planned.line = read.line;
    planned.ordinal = std::uint8_t(part.ordinal);
    const std::string_view account = read.record.stored(SlipField::CCNR);
    planned.flags = std::uint8_t((read.problems.isEmpty() ? 0 : ImportRows::Problems) |
                                 (read.deleted ? ImportRows::Deleted : 0) |
                                 (read.shortCents != 0 && read.shortCentsProblem >= 0 &&
                                          read.shortCentsProblem < read.problems.size()
                                      ? ImportRows::ShortCents
                                      : 0) |
                                 (!account.empty() && account.front() != '0' && AllDigits(account)
                                      ? ImportRows::BareAccount
                                      : 0) |
                                 int(coding) << ImportRows::CodingShift);
    return true;
}

namespace {

// The fewest bytes a part of a file to import is given, and the most parts.
qint64 SmallestPart = qint64(2) << 20;
int MostParts = 0; // as many as the machine runs at once, up to 8

// How many times each byte of `bytes` occurs: quotes and line ends.
qint64 CountOf(QByteArrayView bytes, char byte)
{
    return std::count(bytes.begin(), bytes.end(), byte);
}

} // namespace

void SetSmallestImportPart(qint64 bytes, int mostParts)
{
    SmallestPart = std::max<qint64>(1, bytes);
    MostParts = mostParts;
}

bool ImportPlanner::planInParts(ImportPlan& plan, const ImportSource& source, qint64 from,
                                char lineEnd, Part& whole, std::shared_ptr<ImportLayout>& layout)
{
    const qint64 size = source.size();
    const int most = MostParts > 0 ? MostParts : std::clamp(QThread::idealThreadCount(), 1, 8);
    const int parts = int(std::clamp<qint64>((size - from) / SmallestPart, 1, most));
    if (parts < 2)
        return false;
    // The quotes and line ends of even parts of the file, counted at once.
    std::vector<qint64> bounds(std::size_t(parts) + 1);
    for (int k = 0; k <= parts; ++k)
        bounds[std::size_t(k)] = from + (size - from) * k / parts;
    std::vector<qint64> quotes(static_cast<std::size_t>(parts));
    std::vector<qint64> lines(static_cast<std::size_t>(parts));
    RegisterParts::runEach(parts, [&](int k) {
        for (qint64 at = bounds[std::size_t(k)]; at < bounds[std::size_t(k) + 1];
             at += ImportSource::BlockBytes) {
            const QByteArray block = source.read(
                at, std::min(ImportSource::BlockBytes, bounds[std::size_t(k) + 1] - at));
            quotes[std::size_t(k)] += CountOf(block, '"');
            lines[std::size_t(k)] += CountOf(block, lineEnd);
        }
    });
    // Each part starts after the first line end past its even start that
    // lies outside quotes: an even count of quotes before it. Whether a row
    // truly starts there is known once the part before is read.
    std::vector<qint64> starts{from};
    std::vector<int> firstLines{1};
    qint64 quotesBefore = 0;
    qint64 linesBefore = 0;
    for (int k = 1; k < parts; ++k) {
        quotesBefore += quotes[std::size_t(k - 1)];
        linesBefore += lines[std::size_t(k - 1)];
        const qint64 until = bounds[std::size_t(k) + 1];
        qint64 quotesAt = quotesBefore;
        qint64 linesAt = linesBefore;
        qint64 start = -1;
        for (qint64 at = bounds[std::size_t(k)]; start < 0 && at < until;
             at += ImportSource::BlockBytes) {
            const QByteArray block =
                source.read(at, std::min(ImportSource::BlockBytes, until - at));
            for (qsizetype i = 0; i < block.size(); ++i) {
                if (block[i] == '"') {
                    ++quotesAt;
                } else if (block[i] == lineEnd) {
                    ++linesAt;
                    if (quotesAt % 2 == 0) {
                        start = at + i + 1;
                        break;
                    }
                }
            }
        }
        if (start < 0 || linesAt + 1 > std::numeric_limits<int>::max())
            return false; // a field as long as a part: read in one
        starts.push_back(start);
        firstLines.push_back(int(linesAt + 1));
    }
    starts.push_back(size);

    // The file's first stretch reads the header and hands its columns to
    // the stretches after it.
    std::promise<std::shared_ptr<ImportLayout>> columns;
    std::shared_future<std::shared_ptr<ImportLayout>> found = columns.get_future().share();
    bool told = false;
    std::vector<Part> read(static_cast<std::size_t>(parts));
    std::vector<bool> failed(std::size_t(parts), false);
    RegisterParts::runEach(parts, [&](int k) {
        Part& part = read[std::size_t(k)];
        std::shared_ptr<ImportLayout> own;
        try {
            if (k > 0) {
                own = found.get();
                if (!own)
                    return;
            }
            CsvReader reader(plan.separator, lineEnd, firstLines[std::size_t(k)],
                             starts[std::size_t(k)], [&](const CsvRow& row) {
                                 const Coding coding = countCoding(part, row);
                                 if (!own) {
                                     own = std::make_shared<ImportLayout>(FindColumns(
                                         row, plan.separator, lineEnd, &plan.ignoredColumns));
                                     told = true;
                                     columns.set_value(own);
                                     return true;
                                 }
                                 ImportRows::Planned planned;
                                 if (take(part, row, coding, *own, planned))
                                     part.rows.push_back(planned);
                                 return true;
                             });
            const qint64 end = starts[std::size_t(k) + 1];
            for (qint64 at = starts[std::size_t(k)]; at < end; at += ImportSource::BlockBytes) {
                const QByteArray block =
                    source.read(at, std::min(ImportSource::BlockBytes, end - at));
                part.anyText = part.anyText || !AllBlank(block);
                reader.feed(block);
            }
            if (k + 1 == parts)
                reader.finish();
            part.betweenRows = reader.betweenRows();
        } catch (...) {
            failed[std::size_t(k)] = true;
        }
        if (k == 0 && !told)
            columns.set_value(nullptr);
        if (k == 0)
            layout = own;
    });
    for (int k = 0; k < parts; ++k) {
        const Part& part = read[std::size_t(k)];
        if (failed[std::size_t(k)] || (k + 1 < parts && !part.betweenRows))
            return false;
        whole.anyText = whole.anyText || part.anyText;
    }
    if (!layout || !whole.anyText)
        return false;
    for (Part& part : read) {
        whole.utf8 += part.utf8;
        whole.cp1252 += part.cp1252;
        plan.rows.rows_.append(std::move(part.rows));
    }
#ifdef __GLIBC__
    malloc_trim(0); // what the parts' threads used while reading goes back
#endif
    return true;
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
    Part whole;
    if (!planInParts(plan, *source, from, lineEnd, whole, layout)) {
        // One part, from the start: what the parts could not tell, this says.
        plan.ignoredColumns.clear();
        plan.rows.rows_ = ImportRows::PlannedBlocks();
        layout.reset();
        whole = Part();
        CsvReader reader(plan.separator, lineEnd, 1, from, [&](const CsvRow& row) {
            const Coding coding = countCoding(whole, row);
            if (!layout) {
                layout = std::make_shared<ImportLayout>(
                    FindColumns(row, plan.separator, lineEnd, &plan.ignoredColumns));
                return true;
            }
            ImportRows::Planned planned;
            if (take(whole, row, coding, *layout, planned))
                rows.rows_.push_back(planned);
            return true;
        });
        for (qint64 at = from; at < source->size(); at += ImportSource::BlockBytes) {
            const QByteArray block =
                at == from ? sample : source->read(at, ImportSource::BlockBytes);
            whole.anyText = whole.anyText || !AllBlank(block);
            reader.feed(block);
        }
        if (!whole.anyText)
            throw CsvError(EmptyFile());
        reader.finish();
        if (!layout)
            throw CsvError(EmptyFile());
    }
    const FileCoding coding = JudgeCoding(whole.utf8, whole.cp1252, declared);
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
