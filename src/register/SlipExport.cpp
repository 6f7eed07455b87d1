#include "register/SlipExport.h"

#include "register/RegisterReader.h"
#include "register/SlipCsv.h"
#include "register/SlipDatesIndex.h"

#include <QIODevice>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qsizetype FlushBytes = 1 << 20;
constexpr qint64 ProgressEvery = 4096;

struct Sink
{
    QIODevice& device;
    QByteArray buffer;

    void flush()
    {
        if (!buffer.isEmpty() && device.write(buffer) != buffer.size())
            throw std::runtime_error(device.errorString().toStdString());
        buffer.clear();
    }
};

} // namespace

qint64 ExportSlips(RegisterReader& reader, const std::vector<qint64>& records,
                   const SlipDatesIndex* dates, QIODevice& device,
                   const std::function<bool(qint64)>& progress)
{
    Sink sink{device, SlipCsvWriter::header()};
    sink.buffer.reserve(FlushBytes + 4096);
    qint64 written = 0;
    bool stopped = false;
    QString saved;
    QString printed;
    const auto add = [&](qint64 index, const SlipRecord& record) {
        if (stopped)
            return;
        if (dates)
            dates->cells(index, record, &saved, &printed);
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
        SlipRecord record;
        for (qint64 index : records) {
            if (reader.read(index, record))
                add(index, record);
            if (stopped)
                break;
        }
    }
    sink.flush();
    return written;
}
