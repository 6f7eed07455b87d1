#include "search/ColumnRanks.h"

#include "register/RegisterReader.h"
#include "search/RegisterSearch.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

bool IsNumber(std::size_t column)
{
    const auto c = RegisterColumn(column);
    return c == RegisterColumn::Numero || c == RegisterColumn::Importo;
}

} // namespace

ColumnRanks::ColumnRanks(QString path, RegisterCatalogue catalogue)
    : path_(std::move(path)), catalogue_(std::move(catalogue)), records_(catalogue_.size())
{
}

ColumnRanks::~ColumnRanks()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    made_.notify_all();
    stopNow_ = true; // the column being made is dropped
    if (aside_.joinable())
        aside_.join();
}

void ColumnRanks::startAside()
{
    const std::lock_guard lock(mutex_);
    if (aside_.joinable() || stop_)
        return;
    aside_ = std::thread([this] {
        // The texts first: the numbers, read from the catalogue alone, are
        // made at once when asked for.
        std::unique_lock lock(mutex_);
        for (const bool numbers : {false, true})
            for (std::size_t column = 0; column < states_.size() && !stop_; ++column)
                if (IsNumber(column) == numbers && states_[column] == State::Waiting)
                    make(column, lock);
        made_.wait(lock, [&] {
            return stop_ || std::all_of(states_.begin(), states_.end(),
                                        [](State state) { return state == State::Made; });
        });
        if (stop_)
            return;
        lock.unlock();
        makeSearchTexts();
    });
}

// Made with the lock let go meanwhile, so that the other thread may take
// what is made already, or wait for this one.
void ColumnRanks::make(std::size_t column, std::unique_lock<std::mutex>& lock)
{
    states_[column] = State::Making;
    lock.unlock();
    KeyRanking made;
    try {
        if (IsNumber(column)) {
            made = RankNumbers(catalogue_, RegisterColumn(column));
        } else {
            RegisterReader reader(path_);
            std::vector<qint64> all(static_cast<std::size_t>(records_));
            std::iota(all.begin(), all.end(), qint64(0));
            made =
                RankRecords(reader, all, RegisterColumn(column), false, &stopNow_, &texts_[column]);
        }
    } catch (...) {
        // Left unmade: the sort then reads the slips itself.
        made = KeyRanking();
    }
    lock.lock();
    rankings_[column] = std::move(made);
    states_[column] = State::Made;
    made_.notify_all();
}

// Made aside once every column is, with no lock held: the columns' texts
// are not touched again once made.
void ColumnRanks::makeSearchTexts()
{
    try {
        RegisterReader reader(path_);
        numbersAndAmounts_ = ReadNumbersAndAmounts(reader, records_, &stopNow_);
        if (stopNow_)
            return;
    } catch (...) {
        return; // the filter box then reads the slips itself
    }
    SearchTexts made;
    made.records = records_;
    for (std::size_t column = 0; column < texts_.size(); ++column)
        if (!IsNumber(column))
            made.columns.push_back({&rankings_[column], &texts_[column]});
    for (const SlipSlots& slip : numbersAndAmounts_)
        made.bySlip.push_back(&slip);
    for (std::size_t column = 0; column < texts_.size(); ++column)
        if (!IsNumber(column) && rankings_[column].ranks.size() != std::size_t(records_))
            return; // a column left unmade
    const std::lock_guard lock(mutex_);
    searchTexts_ = std::move(made);
    searchReady_ = true;
}

const SearchTexts* ColumnRanks::searchTexts()
{
    const std::lock_guard lock(mutex_);
    return searchReady_ ? &searchTexts_ : nullptr;
}

const KeyRanking& ColumnRanks::ranking(RegisterColumn column)
{
    const auto at = std::size_t(column);
    std::unique_lock lock(mutex_);
    if (states_[at] == State::Waiting)
        make(at, lock);
    made_.wait(lock, [&] { return states_[at] == State::Made; });
    return rankings_[at];
}

const KeyRanking* ColumnRanks::madeRanking(RegisterColumn column)
{
    const auto at = std::size_t(column);
    const std::lock_guard lock(mutex_);
    return states_[at] == State::Made ? &rankings_[at] : nullptr;
}
