#include "search/PartsInOrder.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace RegisterParts {

namespace {

// Stretches made ahead of the one being taken, for each part: enough that
// a part the system keeps waiting holds up none of the others.
constexpr int StretchesAhead = 4;

// A cache line or more each: a part writes its stretch's size with every row.
struct alignas(64) Slot
{
    Stretch stretch;
    bool made = false; // and not yet taken
    std::exception_ptr failure;
};

// The stretches under way, in a ring: each part takes the next stretch
// still to make as soon as its slot has been taken, so a slow part delays
// only its own stretch. Whatever way the calling thread leaves, every part
// is stopped and joined before the slots go.
class Parts
{
public:
    Parts(int parts, qint64 stretches)
        : parts_(parts), stretches_(stretches), slots_(std::size_t(parts) * StretchesAhead)
    {
    }
    ~Parts()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        slotFree_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    void start(const QString& path, const MakeStretch& make)
    {
        threads_.reserve(std::size_t(parts_));
        for (int k = 0; k < parts_; ++k)
            threads_.emplace_back([this, &path, &make, k] { work(k, path, make); });
    }

    // The stretch made, or the failure that came in its place.
    const Stretch& await(qint64 stretch)
    {
        Slot& slot = slotOf(stretch);
        std::unique_lock lock(mutex_);
        stretchMade_.wait(lock, [&] { return slot.made; });
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        return slot.stretch;
    }

    void release(qint64 stretch)
    {
        {
            const std::lock_guard lock(mutex_);
            slotOf(stretch).made = false;
            taken_ = stretch + 1;
        }
        slotFree_.notify_one(); // one slot, for one part
    }

private:
    Slot& slotOf(qint64 stretch) { return slots_[std::size_t(stretch % qint64(slots_.size()))]; }

    void work(int part, const QString& path, const MakeStretch& make)
    {
        std::optional<RegisterReader> own;
        for (;;) {
            qint64 stretch = 0;
            {
                std::unique_lock lock(mutex_);
                // the slot of `next_` is free once the stretch a ring before it is taken
                slotFree_.wait(lock, [&] {
                    return stopping_ || next_ >= stretches_ ||
                           next_ < taken_ + qint64(slots_.size());
                });
                if (stopping_ || next_ >= stretches_)
                    return;
                stretch = next_++;
            }
            Slot& slot = slotOf(stretch);
            std::exception_ptr failure;
            try {
                if (!own)
                    own.emplace(path);
                slot.stretch.bytes.resize(0);
                slot.stretch.items = 0;
                make(part, stretch, *own, slot.stretch);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                slot.failure = failure;
                slot.made = true;
            }
            stretchMade_.notify_one(); // the calling thread, if it waits
            if (failure)
                return;
        }
    }

    const int parts_;
    const qint64 stretches_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable stretchMade_; // waited for by the calling thread
    std::condition_variable slotFree_;    // by the parts
    bool stopping_ = false;
    qint64 next_ = 0;  // the next stretch a part may take up
    qint64 taken_ = 0; // stretches taken by the calling thread
    std::vector<std::thread> threads_;
};

} // namespace

void runInOrder(RegisterReader& reader, qint64 stretches, int parts, const MakeStretch& make,
                const TakeStretch& take)
{
    if (parts <= 1 || stretches <= 1) {
        Stretch stretch;
        for (qint64 s = 0; s < stretches; ++s) {
            stretch.bytes.resize(0);
            stretch.items = 0;
            make(0, s, reader, stretch);
            if (!take(stretch))
                return;
        }
        return;
    }
    Parts running(int(std::min<qint64>(parts, stretches)), stretches);
    running.start(reader.path(), make);
    for (qint64 s = 0; s < stretches; ++s) {
        if (!take(running.await(s)))
            return;
        running.release(s);
    }
}

} // namespace RegisterParts
