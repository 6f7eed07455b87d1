/*
 * Shared footing for the benches: it pins the process to a set of cores, times work by medians,
 * reads memory use, writes and reads back large registers, and judges figures against limits. A
 * bench pins itself before it measures anything, since processes it starts later inherit the
 * cores. Each judged figure adds to two counters kept for the whole process, and the closing tally
 * reads them, so it has to come after the last goal.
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
#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace {
int goals = 0;
int missed = 0;
} // namespace

// Returns false when the cores can't be read or set, or when the list given is refused;
// bench_startup then ends with exit code 1 before timing anything. Off Linux it pins nothing and
// still returns true.
bool PinToCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    const QByteArray list = qgetenv("CH8BIS_BENCH_CORES");
    if (!list.isEmpty()) {
        // Parts are single cores or inclusive ranges: "2-4,7" chooses 2, 3, 4 and 7. A range that
        // runs backwards, such as "4-2", refuses the whole list.
        for (const QByteArray& part : list.split(',')) {
            const QList<QByteArray> range = part.split('-');
            bool ok = true;
            const int first = range[0].trimmed().toInt(&ok);
            const int last = range.size() > 1 ? range[1].trimmed().toInt(&ok) : first;
            if (!ok || first < 0 || last < first || last >= CPU_SETSIZE) {
                std::fprintf(stderr, "CH8BIS_BENCH_CORES: not a list of cores: %s\n",
                             list.constData());
                return false;
            }
            for (int core = first; core <= last; ++core)
                CPU_SET(core, &chosen);
        }
    } else {
        // Without a list, the five highest-numbered cores this process may use are taken, or as
        // many as there are: of 0 to 7, cores 3 to 7.
        int wanted = 5;
        for (int core = CPU_SETSIZE - 1; core >= 0 && wanted > 0; --core)
            if (CPU_ISSET(core, &allowed)) {
                CPU_SET(core, &chosen);
                --wanted;
            }
    }
    if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) {
        std::perror("sched_setaffinity");
        return false;
    }
    QByteArray shown;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &chosen))
            shown += (shown.isEmpty() ? "" : ",") + QByteArray::number(core);
    std::printf("pinned to %d cores: %s (of %d this process may use)\n", CPU_COUNT(&chosen),
                shown.constData(), CPU_COUNT(&allowed));
    return true;
#else
    std::printf("not pinned to cores on this system\n");
    return true;
#endif
}

// The limit itself still counts as met: 1.3 against 1.3 passes.
bool Goal(const char* what, double value, double limit, const char* unit)
{
    const bool met = value <= limit;
    ++goals;
    missed += met ? 0 : 1;
    std::printf("goal: %-58s %8.2f %-5s (at most %g): %s\n", what, value, unit, limit,
                met ? "met" : "NOT met");
    return met;
}

// Returns the number missed, so zero means success; bench_startup turns anything else into exit
// code 2.
int AllGoals()
{
    if (missed == 0)
        std::printf("all %d goals met\n", goals);
    else
        std::printf("%d of %d goals NOT met\n", missed, goals);
    return missed;
}

double PeakMegabytes()
{
#ifdef Q_OS_LINUX
    // The high-water mark of this program's own memory: ru_maxrss keeps that
    // of the process a child was forked from, across exec, so a child of a
    // large bench would report the bench's.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The label's six characters are cut off and the first word kept, in kilobytes:
            // "VmHWM: 204800 kB" gives 200.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
#endif
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#else
    return 0.0;
#endif
}

double CurrentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    // The second field counts resident pages, taken as 4096 bytes each: 25600 pages give 100.
    return pages.size() > 1 ? pages[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

double Median(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values, not their mean: of 1, 2, 3, 4
    // it gives 3.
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

// Counts the records marked deleted, or returns -1 when the file can't be opened.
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
        for (qint64 at = 0; at + SlipRecordSize <= got; at += SlipRecordSize)
            deleted += block[std::size_t(at) + 1] == '*';
    }
    return deleted;
}

// The same slip is handed to every call of fill, so a field it leaves alone keeps the value of the
// record before.
bool WriteRegister(const QString& path, qint64 records,
                   const std::function<void(qint64 index, SlipRecord& slip)>& fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    block.reserve(BenchBlockBytes + SlipRecordSize);
    SlipRecord slip;
    for (qint64 i = 0; i < records; ++i) {
        fill(i, slip);
        block.append(reinterpret_cast<const char*>(slip.bytes.data()), SlipRecordSize);
        // The last record forces out a block that is only partly full.
        if (block.size() >= BenchBlockBytes || i + 1 == records) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return file.flush();
}

// Returns an empty path when the build fails. The file lies in the caller's temporary directory,
// which must outlive its use.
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
