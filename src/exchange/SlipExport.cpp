#include "exchange/SlipExport.h"

#include "exchange/DateText.h"
#include "exchange/FileRoom.h"
#include "exchange/SlipCsvWriter.h"
#include "history/SlipDatesIndex.h"
#include "history/SlipHistory.h"
#include "register/RegisterReader.h"
#include "search/PartsInOrder.h"
#include "search/RegisterParts.h"

#include <QIODevice>

#include <algorithm>
#include <functional>
#include <span>
#include <stdexcept>

namespace {

// Rows of one stretch: at most about 700 KB of CSV, which the system puts in
// a file faster than smaller pieces, and at least eight stretches a part, so
// that the parts take turns all through the export. They are read a
// thousand at a time, a block that stays in the processor's cache while its
// rows are written.
constexpr qint64 MostStretchRows = 4096;
constexpr qint64 FewestStretchRows = 16;
constexpr std::size_t ReadRows = 1024;
// Slips this close are read in one block: the records between cost less to
// copy than another call to the system.
constexpr qint64 CloseRecords = 16;

qint64 StretchRows(qint64 rows, int parts)
{
    return std::clamp<qint64>(rows / (qint64(parts) * 8), FewestStretchRows, MostStretchRows);
}

void Write(QIODevice& device, const QByteArray& bytes, FileRoom* room = nullptr)
{
    if (room)
        room->ahead(bytes.size());
    if (!bytes.isEmpty() && device.write(bytes) != bytes.size())
        throw std::runtime_error(device.errorString().toStdString());
}

// The slips at ascending `indices`, a block at a time: `visit(from, records)`
// gives the records of the slips from indices[from] on, in that order. Slips
// close together are read in one block, a slip far from the others on its
// own, so that a table sorted by another column reads no more of the file
// than it exports. A slip no longer in the register is left out.
using VisitRecords = std::function<void(std::size_t from, std::span<const SlipRecord* const>)>;
void ReadAscending(RegisterReader& reader, std::span<const qint64> indices,
                   std::vector<const SlipRecord*>& records, const VisitRecords& visit,
                   qint64 close = CloseRecords)
{
    SlipRecord lone;
    for (std::size_t from = 0; from < indices.size();) {
        std::size_t until = from + 1;
        while (until < indices.size() && until - from < ReadRows &&
               indices[until] - indices[until - 1] <= close)
            ++until;
        if (until - from == 1) {
            const SlipRecord* one = &lone;
            if (reader.read(indices[from], lone))
                visit(from, std::span(&one, 1));
        } else {
            reader.scanSomeBlocks(
                indices.subspan(from, until - from),
                [&](std::size_t first, std::size_t last, const SlipRecord* block, qint64 start) {
                    records.clear();
                    for (std::size_t k = first; k < last; ++k)
                        records.push_back(&block[indices[from + k] - start]);
                    visit(from + first, records);
                });
        }
        from = until;
    }
}

// What one part keeps from stretch to stretch: its date texts and, for a
// table sorted by another column, the room to put its slips back in order.
class alignas(64) RowFormatter
{
public:
    RowFormatter(const SlipDatesIndex* dates, QByteArrayView elsewhere, bool deletedColumn)
        : dates_(dates), elsewhere_(elsewhere), deletedColumn_(deletedColumn)
    {
    }

    // The rows of the slips at `indices`, in that order, the slips no longer
    // in the register left out.
    void format(std::span<const qint64> indices, RegisterReader& reader,
                RegisterParts::Stretch& out)
    {
        if (std::is_sorted(indices.begin(), indices.end())) {
            ReadAscending(reader, indices, records_,
                          [&](std::size_t from, std::span<const SlipRecord* const> records) {
                              addRows(indices.subspan(from, records.size()), records, out);
                          });
            return;
        }
        // Read in the file's order and written in the order shown.
        const std::size_t rows = indices.size();
        order_.clear();
        for (std::size_t k = 0; k < rows; ++k) {
            order_.emplace_back(indices[k], k);
            // Out of order, each slip's dates would wait on the memory:
            // asked for now, they come while the slips are read.
            if (dates_)
                dates_->prefetch(indices[k]);
        }
        std::sort(order_.begin(), order_.end());
        wanted_.clear();
        for (const auto& entry : order_)
            wanted_.push_back(entry.first);
        got_.resize(rows);
        present_.assign(rows, 0);
        ReadAscending(reader, wanted_, records_,
                      [&](std::size_t from, std::span<const SlipRecord* const> records) {
                          for (std::size_t k = 0; k < records.size(); ++k) {
                              got_[order_[from + k].second] = *records[k];
                              present_[order_[from + k].second] = 1;
                          }
                      });
        shown_.clear();
        records_.clear();
        for (std::size_t k = 0; k < rows; ++k) {
            if (present_[k]) {
                shown_.push_back(indices[k]);
                records_.push_back(&got_[k]);
            }
        }
        addRows(shown_, records_, out);
    }

    // The rows of the slips at `indices` whose records were gathered
    // already (`records[k]` null for a slip no longer in the register).
    void formatGathered(std::span<const qint64> indices, std::span<const SlipRecord* const> records,
                        RegisterParts::Stretch& out)
    {
        shown_.clear();
        records_.clear();
        // Out of the file's order, each slip's dates would wait on the memory.
        if (dates_)
            for (const qint64 index : indices)
                dates_->prefetch(index);
        for (std::size_t k = 0; k < indices.size(); ++k) {
            if (records[k]) {
                shown_.push_back(indices[k]);
                records_.push_back(records[k]);
            }
        }
        addRows(shown_, records_, out);
    }

private:
    // The records' hashes are taken four at a time: alone, each would wait
    // on its own multiplications.
    void addRows(std::span<const qint64> indices, std::span<const SlipRecord* const> records,
                 RegisterParts::Stretch& out)
    {
        used_ = out.bytes.size();
        std::size_t k = 0;
        if (dates_) {
            for (; k + HashLanes <= records.size(); k += HashLanes) {
                const SlipRecord* const four[HashLanes] = {records[k], records[k + 1],
                                                           records[k + 2], records[k + 3]};
                std::uint64_t hashes[HashLanes];
                RecordHashes(four, hashes);
                for (std::size_t lane = 0; lane < HashLanes; ++lane)
                    addRow(indices[k + lane], *records[k + lane],
                           dates_->stateOf(indices[k + lane], hashes[lane]), out);
            }
        }
        for (; k < records.size(); ++k)
            addRow(indices[k], *records[k],
                   dates_ ? dates_->state(indices[k], *records[k]) : SlipDatesIndex::State::None,
                   out);
        out.bytes.resize(used_);
    }

    void addRow(qint64 index, const SlipRecord& record, SlipDatesIndex::State state,
                RegisterParts::Stretch& out)
    {
        QByteArrayView saved;
        QByteArrayView printed;
        switch (state) {
        case SlipDatesIndex::State::None:
            break;
        case SlipDatesIndex::State::Elsewhere:
            saved = elsewhere_;
            break;
        case SlipDatesIndex::State::Known:
            if (const qint64 at = dates_->savedAt(index))
                saved = savedText_.of(at);
            if (const qint64 at = dates_->printedAt(index))
                printed = printedText_.of(at);
            break;
        }
        // Room for many rows at once, rather than a resize for every row.
        const qsizetype most = SlipCsvWriter::mostRowBytes(saved.size() + printed.size());
        if (out.bytes.size() - used_ < most)
            out.bytes.resize(used_ + most * RowsOfRoom);
        char* at = out.bytes.data() + used_;
        used_ = SlipCsvWriter::putRow(at, record, saved, printed, deletedColumn_) -
                out.bytes.constData();
        ++out.items;
    }

    static constexpr qsizetype RowsOfRoom = 64;
    qsizetype used_ = 0; // of the stretch's bytes, the rest being room
    const SlipDatesIndex* dates_;
    QByteArrayView elsewhere_;
    bool deletedColumn_;
    DateText savedText_;
    DateText printedText_;
    std::vector<std::pair<qint64, std::size_t>> order_; // index, row in the stretch
    std::vector<qint64> wanted_;
    std::vector<SlipRecord> got_;
    std::vector<char> present_;
    std::vector<qint64> shown_;
    std::vector<const SlipRecord*> records_;
};

// The slips of a table sorted by another column held at once: 33 MB.
qint64 WindowRows = 98304;

// Slips of a gathering window read this close are read in one block: a
// window holds many slips of each block of the file.
constexpr qint64 CloseInWindow = 64;

// A table sorted by another column, a window of its rows at a time: the
// window's slips are read in the file's order, in blocks, by every part at
// once, then written in the order shown. One call to the system a slip
// would cost more than the rows themselves; the whole table's records at
// once, too much memory.
qint64 ExportGathered(RegisterReader& reader, const std::vector<qint64>& records,
                      std::vector<RowFormatter>& formatters, int parts, QIODevice& device,
                      FileRoom& room, const std::function<bool(qint64)>& progress)
{
    const qint64 rows = qint64(records.size());
    const qint64 window = std::min(rows, WindowRows);
    std::vector<std::pair<qint64, std::size_t>> order; // index, row in the window
    std::vector<qint64> wanted;
    // Slips past the register's end are no longer in it: left out.
    const qint64 ceiling = reader.count();
    constexpr int BucketShift = 12;
    std::vector<std::size_t> starts(std::size_t(std::max<qint64>(ceiling, 0) >> BucketShift) + 2);
    std::vector<std::size_t> fill;
    std::vector<SlipRecord> got(static_cast<std::size_t>(window));
    std::vector<const SlipRecord*> present(static_cast<std::size_t>(window));
    qint64 written = 0;
    for (qint64 start = 0; start < rows; start += window) {
        const std::size_t count = std::size_t(std::min(window, rows - start));
        // In the file's order by a count of each stretch of the file, each
        // part then sorting its own share: one sort of the window would
        // cost as much as reading it.
        const std::span<const qint64> rowsShown(records.data() + start, count);
        std::fill(starts.begin(), starts.end(), 0);
        std::size_t kept = 0;
        for (const qint64 index : rowsShown) {
            if (index >= 0 && index < ceiling) {
                ++starts[std::size_t(index >> BucketShift) + 1];
                ++kept;
            }
        }
        for (std::size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        order.resize(kept);
        wanted.resize(kept);
        fill.assign(starts.begin(), starts.end() - 1);
        for (std::size_t k = 0; k < count; ++k) {
            const qint64 index = rowsShown[k];
            if (index >= 0 && index < ceiling)
                order[fill[std::size_t(index >> BucketShift)]++] = {index, k};
        }
        std::fill(present.begin(), present.end(), nullptr);
        RegisterParts::run(
            reader, 0, qint64(kept), parts,
            [&](int, qint64 first, qint64 until, RegisterReader& own) {
                const auto begin = order.begin() + first;
                const auto end = order.begin() + until;
                // The stretches of the file within this share, each sorted.
                for (auto from = begin; from != end;) {
                    const qint64 bucket = from->first >> BucketShift;
                    auto to = from;
                    while (to != end && (to->first >> BucketShift) == bucket)
                        ++to;
                    std::sort(from, to);
                    from = to;
                }
                for (qint64 k = first; k < until; ++k)
                    wanted[std::size_t(k)] = order[std::size_t(k)].first;
                std::vector<const SlipRecord*> read;
                ReadAscending(
                    own,
                    std::span<const qint64>(wanted).subspan(std::size_t(first),
                                                            std::size_t(until - first)),
                    read,
                    [&](std::size_t from, std::span<const SlipRecord* const> records) {
                        for (std::size_t k = 0; k < records.size(); ++k) {
                            const std::size_t row = order[std::size_t(first) + from + k].second;
                            got[row] = *records[k];
                            present[row] = &got[row];
                        }
                    },
                    CloseInWindow);
            });
        const qint64 stretchRows = StretchRows(qint64(count), parts);
        const qint64 stretches = (qint64(count) + stretchRows - 1) / stretchRows;
        bool goOn = true;
        RegisterParts::runInOrder(
            reader, stretches, parts,
            [&](int part, qint64 stretch, RegisterReader&, RegisterParts::Stretch& out) {
                const std::size_t first = std::size_t(stretch * stretchRows);
                const std::size_t size = std::min(std::size_t(stretchRows), count - first);
                formatters[std::size_t(part)].formatGathered(
                    std::span(records.data() + start + qint64(first), size),
                    std::span<const SlipRecord* const>(present.data() + first, size), out);
            },
            [&](const RegisterParts::Stretch& made) {
                Write(device, made.bytes, &room);
                written += made.items;
                goOn = !progress || progress(written);
                return goOn;
            });
        if (!goOn)
            break;
    }
    return written;
}

} // namespace

void SetExportWindowRows(qint64 rows)
{
    WindowRows = std::max<qint64>(rows, 1);
}

qint64 ExportSlips(RegisterReader& reader, const std::vector<qint64>& records,
                   const SlipDatesIndex* dates, QIODevice& device,
                   const std::function<bool(qint64)>& progress, bool deletedColumn)
{
    FileRoom room(device);
    Write(device, SlipCsvWriter::header(deletedColumn));
    const qint64 rows = qint64(records.size());
    const int parts = RegisterParts::partsInOrderFor(rows);
    const qint64 stretchRows = StretchRows(rows, parts);
    const qint64 stretches = (rows + stretchRows - 1) / stretchRows;

    const QByteArray elsewhere = SlipDatesIndex::ElsewhereText().toUtf8();
    std::vector<RowFormatter> formatters(std::size_t(parts),
                                         RowFormatter(dates, elsewhere, deletedColumn));
    if (!std::is_sorted(records.begin(), records.end()))
        return ExportGathered(reader, records, formatters, parts, device, room, progress);
    qint64 written = 0;
    RegisterParts::runInOrder(
        reader, stretches, parts,
        [&](int part, qint64 stretch, RegisterReader& own, RegisterParts::Stretch& out) {
            const qint64 first = stretch * stretchRows;
            const std::span<const qint64> indices(records.data() + first,
                                                  std::size_t(std::min(stretchRows, rows - first)));
            formatters[std::size_t(part)].format(indices, own, out);
        },
        [&](const RegisterParts::Stretch& made) {
            Write(device, made.bytes, &room);
            written += made.items;
            return !progress || progress(written);
        });
    return written;
}
