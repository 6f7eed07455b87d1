/*
 * Writes the chosen slips to a device as CSV rows, in the order of the list given. Rows gather in
 * a buffer that goes out about a megabyte at a time. A list in file order is read straight
 * through; any other is read in stretches, each sorted for reading and then put back in the order
 * asked for.
 */
#include "register/SlipExport.h"

#include "register/DateText.h"
#include "register/RegisterReader.h"
#include "register/SlipCsv.h"
#include "register/SlipDatesIndex.h"

#include <QIODevice>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qsizetype FlushBytes = 1 << 20;
constexpr qint64 ProgressEvery = 4096;
constexpr std::size_t ReorderRows = 16384; // five megabytes of records

struct Sink
{
    QIODevice& device;
    QByteArray buffer;

    void flush()
    {
        // A short write counts as a failure too, and ends the export with an exception.
        if (!buffer.isEmpty() && device.write(buffer) != buffer.size())
            throw std::runtime_error(device.errorString().toStdString());
        buffer.resize(0); // keeps its memory for the next megabyte
    }
};

} // namespace

// Returns the number of slips written, without the header and without records the reader did not
// deliver. When progress returns false the export ends early, but the rows added so far still go
// out.
qint64 ExportSlips(RegisterReader& reader, const std::vector<qint64>& records,
                   const SlipDatesIndex* dates, QIODevice& device,
                   const std::function<bool(qint64)>& progress)
{
    Sink sink{device, SlipCsvWriter::header()};
    // The extra room takes the row that carries the buffer past the flush mark.
    sink.buffer.reserve(FlushBytes + 4096);
    qint64 written = 0;
    bool stopped = false;
    DateText savedText;
    DateText printedText;
    const QByteArray elsewhere = SlipDatesIndex::ElsewhereText().toUtf8();
    const auto add = [&](qint64 index, const SlipRecord& record) {
        // The scan itself cannot be broken off, so after a stop the remaining slips are passed
        // over.
        if (stopped)
            return;
        QByteArrayView saved;
        QByteArrayView printed;
        // Without a dates index both date columns stay empty.
        switch (dates ? dates->state(index, record) : SlipDatesIndex::State::None) {
        case SlipDatesIndex::State::None:
            break;
        case SlipDatesIndex::State::Elsewhere:
            saved = elsewhere;
            break;
        case SlipDatesIndex::State::Known:
            // A time of 0 means no date, and the column stays empty.
            if (const qint64 at = dates->savedAt(index))
                saved = savedText.of(at);
            if (const qint64 at = dates->printedAt(index))
                printed = printedText.of(at);
            break;
        }
        SlipCsvWriter::appendRow(sink.buffer, record, saved, printed);
        ++written;
        if (sink.buffer.size() >= FlushBytes)
            sink.flush();
        if (progress && written % ProgressEvery == 0 && !progress(written))
            stopped = true;
    };
    if (std::is_sorted(records.begin(), records.end())) {
        reader.scanSome(records, add); // in large blocks
    } else {
        // A sorted table: each stretch of rows is read in the file's order, in
        // large blocks, and written in the order shown.
        std::vector<std::pair<qint64, std::size_t>> order; // index, row in the stretch
        std::vector<qint64> wanted;
        std::vector<SlipRecord> got(ReorderRows);
        std::vector<char> present(ReorderRows);
        for (std::size_t from = 0; from < records.size() && !stopped; from += ReorderRows) {
            const std::size_t rows = std::min(ReorderRows, records.size() - from);
            order.clear();
            for (std::size_t k = 0; k < rows; ++k)
                order.emplace_back(records[from + k], k);
            // Records 9, 4, 7 become (4, 1), (7, 2), (9, 0): read as 4, 7, 9, they land in rows 1,
            // 2 and 0.
            std::sort(order.begin(), order.end());
            wanted.clear();
            for (const auto& entry : order)
                wanted.push_back(entry.first);
            // got still holds the slips of the stretch before; without clearing the marks, an old
            // slip would be written in place of one not delivered.
            std::fill(present.begin(), present.end(), 0);
            std::size_t next = 0; // the slips come in the order asked for
            reader.scanSome(wanted, [&](qint64, const SlipRecord& record) {
                got[order[next].second] = record;
                present[order[next].second] = 1;
                ++next;
            });
            for (std::size_t k = 0; k < rows && !stopped; ++k) {
                if (present[k])
                    add(records[from + k], got[k]);
            }
        }
    }
    // Sends what is left below the flush mark, and the header alone when there were no slips.
    sink.flush();
    return written;
}
