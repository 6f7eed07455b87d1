/*
 * Builds registers of fixed-size records, reads them back at the lowest cost and takes the medians
 * and peak memory the benchmarks report. Writing and reading both go through blocks of about
 * BenchBlockBytes, so memory stays small however large the register is. Failures come back as
 * false, -1 or an empty path, and ending the run is left to the caller.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

// A high-water mark: it never falls, so the moment of the call decides what it includes.
double PeakMegabytes()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#else
    return 0.0;
#endif
}

// Of 1, 2, 3 and 4 it gives 3, the upper middle.
double Median(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double MedianMs(int repetitions, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return Median(std::move(times));
}

qint64 PlainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    // Rounded down to whole records, so that a full block never ends inside one.
    std::vector<char> block(std::size_t(BenchBlockBytes / SlipRecordSize * SlipRecordSize));
    qint64 deleted = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), qint64(block.size()));
        if (got <= 0)
            break;
        // The star is looked for in the second byte of each record; an incomplete record at the
        // end is not counted.
        for (qint64 at = 0; at + SlipRecordSize <= got; at += SlipRecordSize)
            deleted += block[std::size_t(at) + 1] == '*';
    }
    return deleted;
}

bool WriteRegister(const QString& path, qint64 records,
                   const std::function<void(qint64 index, SlipRecord& slip)>& fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    // Room for one record more, as the append that reaches the limit may pass it.
    block.reserve(BenchBlockBytes + SlipRecordSize);
    SlipRecord slip;
    for (qint64 i = 0; i < records; ++i) {
        fill(i, slip);
        block.append(reinterpret_cast<const char*>(slip.bytes.data()), SlipRecordSize);
        // The last record also writes out a part-filled block. With no records the loop never runs
        // and the file is left empty.
        if (block.size() >= BenchBlockBytes || i + 1 == records) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return file.flush();
}

QString
BuildAnnouncedRegister(const QTemporaryDir& dir, qint64 records,
                       const std::function<bool(const QString& path, qint64 records)>& build)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("salvatox1.dati"));
    QElapsedTimer building;
    building.start();
    if (!build(path, records)) {
        std::fprintf(stderr, "cannot build the register in %s\n", qPrintable(dir.path()));
        return {};
    }
    std::printf("register: %lld records (%lld deleted), %.0f MB, built in %.0f ms\n", records,
                PlainRead(path), double(records * SlipRecordSize) / 1e6,
                double(building.elapsed()));
    return path;
}
