#pragma once

#include "search/KeyRanks.h"
#include "search/RegisterColumns.h"

#include <QString>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Every record's place in the order of each text column, for one reading of
// the register: made once, a click on a column's header then only places
// the slips shown by their ranks. Made on a thread of its own from the
// moment the window has shown its rows, column by column; a column asked
// for before its turn is made at once on the asking thread.
class ColumnRanks
{
public:
    // The register at `path` as it holds `records` records now.
    ColumnRanks(QString path, qint64 records);
    // Waits for the column being made aside, if any, and drops the rest.
    ~ColumnRanks();
    ColumnRanks(const ColumnRanks&) = delete;
    ColumnRanks& operator=(const ColumnRanks&) = delete;

    qint64 records() const { return records_; }
    // Starts making every text column aside; once only.
    void startAside();
    // The ranking of a text column (not N. nor Importo), in ascending order.
    const KeyRanking& ranking(RegisterColumn column);

private:
    enum class State
    {
        Waiting,
        Making,
        Made
    };
    void make(std::size_t column, std::unique_lock<std::mutex>& lock);

    const QString path_;
    const qint64 records_;
    std::mutex mutex_;
    std::condition_variable made_;
    std::array<State, RegisterColumnCount> states_{};
    std::array<KeyRanking, RegisterColumnCount> rankings_;
    bool stop_ = false;
    std::thread aside_;
};
