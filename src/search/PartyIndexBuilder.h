#pragma once

#include "register/RegisterReader.h"
#include "search/PartyIndex.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The drop-downs' index built on a thread of its own, so that no key typed
// in a slip field waits for a long register to be read: a key is answered
// from the names read so far, and the builder says when it has read more,
// so that the offers shown can be completed. It starts from the index kept
// beside the register at the last run, reading only what changed since,
// and keeps it again once it is up to date.
class PartyIndexBuilder
{
public:
    // Called on the builder's thread after it has read more of the register.
    using Grew = std::function<void()>;

    // Records read in one step, with the index held: well under a
    // millisecond of a key's wait.
    static constexpr qint64 StepRecords = 8192;

    // With `keep` false the index is neither read from nor kept beside the
    // register.
    explicit PartyIndexBuilder(const QString& registerPath, Grew grew = {},
                               std::size_t maxNames = PartyIndex::DefaultMaxNames,
                               qint64 stepRecords = StepRecords, bool keep = true);
    ~PartyIndexBuilder();
    PartyIndexBuilder(const PartyIndexBuilder&) = delete;
    PartyIndexBuilder& operator=(const PartyIndexBuilder&) = delete;

    // Has the builder bring the index to the register as it is on disk now.
    void follow();

    // The offers among the names known now. Once the index is complete, the
    // slips saved since (up to a step of them) are read first; a longer
    // change is left to the builder.
    std::vector<PartyIndex::Offer> offers(PartyIndex::Kind kind, QStringView typed,
                                          std::size_t limit);

    // The index holds the whole register as it was at the builder's last look.
    bool complete() const;

private:
    void run();
    void setComplete(bool complete); // with the index held
    // Brings the index up by a step; true once up to date. With the index
    // held, which a long reading lets go of meanwhile.
    bool step(std::unique_lock<std::mutex>& lock, bool& read);
    void keepIfChanged(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<int> waiting_{0}; // keys waiting for the index between two steps
    const qint64 step_;
    bool wanted_ = false;
    bool stop_ = false;
    bool complete_ = false;
    const bool keep_;
    bool loaded_ = false; // the kept index was looked for
    bool unkept_ = false; // read since the index was last kept or loaded
    // complete_ and not wanted_, read without waiting for a step to end
    std::atomic<bool> completeNow_{false};
    RegisterReader reader_;
    PartyIndex index_;
    Grew grew_;
    std::thread thread_; // last: started once the rest is made
};
