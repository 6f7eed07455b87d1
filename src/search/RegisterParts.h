#pragma once

#include "register/RegisterReader.h"

#include <functional>

// A long register read in parts at once, each part on a thread and a file
// handle of its own, so that a search or a reading of a million slips takes
// about the time the file takes to copy. A short register is read in one
// part, on the calling thread, through the caller's own reader.
namespace RegisterParts {

// How many parts `records` records are read in.
int partsFor(qint64 records);
// How many parts make the stretches of runInOrder (PartsInOrder.h): as
// many, less the core of the thread that takes them where there are four
// cores or more. The export's writer on a core of its own hands a million
// slips' rows to the file sooner than five parts sharing it.
int partsInOrderFor(qint64 records);
// The fewest records a part is given (131,072 unless set; tests set less).
void setSmallestPart(qint64 records);

// Runs `part(k, first, until, reader)` for k = 0 .. parts - 1 over the
// records [first, until) that split [from, until) evenly, and returns when
// every part has ended. A failure raised in a part is raised again here.
using Part = std::function<void(int k, qint64 first, qint64 until, RegisterReader& reader)>;
void run(RegisterReader& reader, qint64 from, qint64 until, int parts, const Part& part);

// Runs `task(k)` for k = 0 .. parts - 1, each on a thread of its own (one
// part on the calling thread), for work on what was read already; returns
// when every task has ended, raising again a failure raised in one.
void runEach(int parts, const std::function<void(int k)>& task);

} // namespace RegisterParts
