#include "search/PartyIndexBuilder.h"

#include <chrono>
#include <exception>

namespace {

// How often the offers shown are completed while a long register is read.
constexpr std::chrono::milliseconds GrewEvery{100};

} // namespace

PartyIndexBuilder::PartyIndexBuilder(const QString& registerPath, Grew grew, std::size_t maxNames,
                                     qint64 stepRecords)
    : step_(stepRecords), reader_(registerPath), index_(maxNames), grew_(std::move(grew)),
      thread_([this] { run(); })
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
                done = index_.followPart(reader_, step_, read);
            } catch (const std::exception&) {
                break; // out of memory: what is known stays, the next look tries again
            }
            unsaid = unsaid || read;
            setComplete(done);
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
