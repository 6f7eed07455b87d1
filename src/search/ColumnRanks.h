#pragma once

#include "search/KeyRanks.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterColumns.h"
#include "search/SearchTexts.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Every record's place in the order of each column of the register, for one
// reading of it: made once, a click on a column's header then only places
// the slips shown by their ranks. Made on a thread of its own from the
// moment the window has shown its rows, column by column; a column asked
// for before its turn is made at once on the asking thread.
class ColumnRanks
{
public:
    // The register at `path` as `catalogue` read it.
    ColumnRanks(QString path, RegisterCatalogue catalogue);
    // Stops the column being made aside, if any, and drops the rest.
    ~ColumnRanks();
    ColumnRanks(const ColumnRanks&) = delete;
    ColumnRanks& operator=(const ColumnRanks&) = delete;

    qint64 records() const { return records_; }
    // Starts making every text column aside; once only.
    void startAside();
    // The ranking of a column, in ascending order.
    const KeyRanking& ranking(RegisterColumn column);
    // The same if made already, else nothing.
    const KeyRanking* madeRanking(RegisterColumn column);
    // Every text the filter box looks in, once all are made aside; else
    // nothing. Stays as it is while this lives.
    const SearchTexts* searchTexts();

private:
    enum class State
    {
        Waiting,
        Making,
        Made
    };
    void make(std::size_t column, std::unique_lock<std::mutex>& lock);
    void makeSearchTexts();

    const QString path_;
    const RegisterCatalogue catalogue_; // shares what was read
    const qint64 records_;
    std::mutex mutex_;
    std::condition_variable made_;
    std::array<State, RegisterColumnCount> states_{};
    std::array<KeyRanking, RegisterColumnCount> rankings_;
    std::array<KeyTexts, RegisterColumnCount> texts_; // of the text columns
    std::array<SlipSlots, 2> numbersAndAmounts_;      // N. and the amount as typed
    SearchTexts searchTexts_;
    bool searchReady_ = false;
    bool stop_ = false;
    std::atomic<bool> stopNow_{false};
    std::thread aside_;
};
