/*
 * Turns rows into record indices and back by binary search over runs of consecutive records. A run
 * stores only its first record and first row; its length comes from the next run's first row, or
 * from rows_ for the last.
 */
#include "register/SlipRuns.h"

#include <algorithm>

SlipRuns::SlipRuns(std::initializer_list<std::uint32_t> records)
{
    for (std::uint32_t record : records)
        append(record);
}

void SlipRuns::clear()
{
    runs_.clear();
    runs_.shrink_to_fit();
    rows_ = 0;
    // No record index equals -1, so the next append starts a run.
    next_ = -1;
}

void SlipRuns::append(const SlipRuns& later)
{
    for (std::size_t run = 0; run < later.runs_.size(); ++run) {
        const qint64 length = later.lengthOf(run);
        const std::uint32_t first = later.runs_[run].firstRecord;
        // A run that continues the last one is merged: after records 3 and 4 next_ is 5, so a run
        // from 5 only adds its rows.
        if (qint64(first) != next_)
            runs_.push_back({first, std::uint32_t(rows_)});
        rows_ += length;
        next_ = qint64(first) + length;
    }
}

qint64 SlipRuns::lengthOf(std::size_t run) const
{
    const qint64 end = run + 1 < runs_.size() ? runs_[run + 1].firstRow : rows_;
    return end - runs_[run].firstRow;
}

void SlipRuns::startRun(std::uint32_t record)
{
    runs_.push_back({record, std::uint32_t(rows_)});
    ++rows_;
    next_ = qint64(record) + 1;
}

qint64 SlipRuns::recordAt(qint64 row) const
{
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), row, [](qint64 wanted, const Run& run) {
            return wanted < qint64(run.firstRow);
        });
    // The first run starts at row 0, so a valid row has a run before after. With records 0-4 and
    // 8-9, row 6 gives 8 + (6 - 5) = 9.
    const Run& run = *(after - 1);
    return qint64(run.firstRecord) + (row - run.firstRow);
}

qint64 SlipRuns::rowOf(qint64 record) const
{
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), record, [](qint64 wanted, const Run& run) {
            return wanted < qint64(run.firstRecord);
        });
    if (after == runs_.begin())
        return -1;
    const std::size_t run = std::size_t(after - runs_.begin()) - 1;
    const qint64 offset = record - runs_[run].firstRecord;
    // A record in the gap behind the run is not listed: with 0-4 and 8-9, record 6 has offset 6
    // against a length of 5.
    return offset < lengthOf(run) ? runs_[run].firstRow + offset : -1;
}
