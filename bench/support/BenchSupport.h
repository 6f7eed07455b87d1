#pragma once

#include "register/SlipRecord.h"

#include <QString>

class QTemporaryDir;

#include <functional>
#include <vector>

// What the benchmarks share: the registers they build, the plain read every
// figure is set against, and the clocks and memory they read.

constexpr qint64 BenchBlockBytes = 1 << 20;

// Pins this process and those it starts to a set of cores, as `taskset -c`
// does: the list in CH8BIS_BENCH_CORES ("10-14", "2,4,6") or else the last
// five cores it may run on, so that benchmarks on a shared machine compare
// their figures on the same cores. Prints the set; false if it cannot.
bool PinToCores();

// One goal's line, "met" or "NOT met"; the same verdict returned. All the
// goals of a run are counted, for the last line AllGoals prints.
bool Goal(const char* what, double value, double limit, const char* unit = "x");
// "all goals met" or how many were not; 0 when all were met.
int AllGoals();

// Peak resident memory of this process so far, in megabytes (0 where the
// system does not say).
double PeakMegabytes();
// Resident memory of this process now, in megabytes (0 where not known).
double CurrentMegabytes();

// The middle of the times taken (0 for none).
double Median(std::vector<double> times);
double MedianMs(int repetitions, const std::function<void()>& run);

// The register read from start to end in 1 MB blocks, counting the deleted
// slips: the least any reader of the file can take. -1 when it cannot be read.
qint64 PlainRead(const QString& path);

// A register of that many records, written in 1 MB blocks. fill sets the
// record of each index; the slip it is given keeps what the previous call
// left in it.
bool WriteRegister(const QString& path, qint64 records,
                   const std::function<void(qint64 index, SlipRecord& slip)>& fill);

// The register "salvatox1.dati" in dir, made by build and announced with its
// size and the time it took; empty when it could not be made.
QString
BuildAnnouncedRegister(const QTemporaryDir& dir, qint64 records,
                       const std::function<bool(const QString& path, qint64 records)>& build);
