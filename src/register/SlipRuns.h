#pragma once

#include <QtGlobal>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The records a list shows, by row, kept as runs of consecutive indices: a
// register with few deletions lists ten million slips in a few megabytes,
// and none costs more than eight bytes a line.
class SlipRuns
{
public:
    SlipRuns() = default;
    SlipRuns(std::initializer_list<std::uint32_t> records);

    void clear();
    // Room for `runs` runs: appending up to them never copies the list.
    void reserve(std::size_t runs) { runs_.reserve(runs); }
    std::size_t runCount() const { return runs_.size(); }
    // The record shown on the next row.
    void append(std::uint32_t record)
    {
        if (qint64(record) == next_) {
            ++rows_;
            ++next_;
            return;
        }
        startRun(record);
    }

    // The rows of later, records that follow these in the file, after these.
    void append(const SlipRuns& later);

    qint64 size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    qint64 recordAt(qint64 row) const; // row from 0 below size()
    // The row showing record, -1 for none; records appended in file order.
    qint64 rowOf(qint64 record) const;

private:
    struct Run
    {
        std::uint32_t firstRecord;
        std::uint32_t firstRow;
    };
    qint64 lengthOf(std::size_t run) const;
    void startRun(std::uint32_t record);

    std::vector<Run> runs_;
    qint64 rows_ = 0;
    qint64 next_ = -1; // the record that would lengthen the last run
};
