#pragma once

#include "register/SlipRecord.h"

#include <QString>

class QTemporaryDir;

#include <functional>
#include <vector>

// What the benchmarks share: the registers they build, the plain read every
// figure is set against, and the clocks and memory they read.

constexpr qint64 BenchBlockBytes = 1 << 20;

// Peak resident memory of this process so far, in megabytes (0 where the
// system does not say).
double PeakMegabytes();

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
