#include "search/PartyIndexBuilder.h"

#include "search/PartyIndexFile.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace {

// How often the offers shown are completed while a long register is read.
constexpr std::chrono::milliseconds GrewEvery{100};

} // namespace

PartyIndexBuilder::PartyIndexBuilder(const QString& registerPath, Grew grew, std::size_t maxNames,
                                     qint64 stepRecords, bool keep)
    : step_(stepRecords), keep_(keep), reader_(registerPath), index_(maxNames),
      grew_(std::move(grew)), thread_([this] { run(); })
{
}

PartyIndexBuilder::~PartyIndexBuilder()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PartyIndexBuilder::follow()
{
    {
        const std::lock_guard lock(mutex_);
        wanted_ = true;
        completeNow_ = false;
    }
    wake_.notify_one();
}

bool PartyIndexBuilder::complete() const
{
    return completeNow_.load();
}

void PartyIndexBuilder::setComplete(bool complete)
{
    complete_ = complete;
    completeNow_ = complete_ && !wanted_;
}

std::vector<PartyIndex::Offer> PartyIndexBuilder::offers(PartyIndex::Kind kind, QStringView typed,
                                                         std::size_t limit)
{
    ++waiting_;
    std::unique_lock lock(mutex_);
    --waiting_;
    bool read = false;
    if (complete_)
        setComplete(index_.followPart(reader_, step_, read));
    if (!complete_) {
        wanted_ = true;
        completeNow_ = false;
        wake_.notify_one();
    }
    return index_.offers(reader_, kind, typed, limit);
}

bool PartyIndexBuilder::step(std::unique_lock<std::mutex>& lock, bool& read)
{
    if (keep_ && !loaded_) {
        loaded_ = true;
        PartyIndexFile::Load(index_, reader_.path());
    }
    std::optional<PartyIndex::Bulk> bulk =
        index_.bulkBeyond(reader_, std::max(PartyIndex::BulkFrom, 4 * step_), read);
    if (!bulk)
        return index_.followPart(reader_, step_, read);
    // A long stretch is read on threads of their own with the index let go:
    // keys meanwhile are answered from the names it holds, and none of them
    // reads the register into it. One core is left to the window.
    setComplete(false);
    lock.unlock();
    qint64 reached = bulk->from;
    std::optional<PartyNames> names;
    try {
        names.emplace(index_.readBulk(*bulk, reader_.path(), reached,
                                      std::max(1, QThread::idealThreadCount() - 1)));
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
    index_.adopt(reader_, *bulk, std::move(*names), reached);
    read = true;
    return false;
}

void PartyIndexBuilder::keepIfChanged(std::unique_lock<std::mutex>& lock)
{
    if (!keep_ || !unkept_ || !index_.keepable() || StampOf(reader_.path()) != index_.stamp())
        return;
    const std::string bytes = index_.saved();
    unkept_ = false;
    lock.unlock(); // written while keys are answered
    PartyIndexFile::Save(bytes, reader_.path());
    lock.lock();
}

void PartyIndexBuilder::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stop_; });
        if (stop_)
            return;
        wanted_ = false;
        bool done = false;
        bool unsaid = false; // read since the last notice
        // The first names are offered as soon as they are read.
        auto said = std::chrono::steady_clock::now() - GrewEvery;
        while (!done && !stop_) {
            bool read = false;
            try {
                done = step(lock, read);
            } catch (const std::exception&) {
                break; // out of memory: what is known stays, the next look tries again
            }
            unsaid = unsaid || read;
            unkept_ = unkept_ || read;
            setComplete(done);
            if (done)
                keepIfChanged(lock);
            const auto now = std::chrono::steady_clock::now();
            const bool say = unsaid && grew_ && (done || now - said >= GrewEvery);
            lock.unlock();
            if (say) {
                grew_();
                said = now;
                unsaid = false;
            }
            while (waiting_.load() > 0) // a key goes first
                std::this_thread::yield();
            lock.lock();
        }
    }
}
