#include "search/ColumnRanks.h"

#include "register/RegisterReader.h"
#include "search/RegisterSearch.h"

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
            made = RankRecords(reader, all, RegisterColumn(column), false, &stopNow_);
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
