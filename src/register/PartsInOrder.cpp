/*
 * Makes numbered stretches on several threads and hands them to `take` in order, on the calling
 * thread. The stretches are dealt out to the parts in turn, and each part fills its own small ring
 * of slots, whose `made` flag passes a slot to the caller and back. A part waits while its next
 * slot is still untaken, which bounds the memory held; the caller waits until the stretch it needs
 * is made.
 */
#include "register/PartsInOrder.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace RegisterParts {

namespace {

// Each part makes one stretch while the one before waits its turn.
constexpr int StretchesAhead = 2;

struct Slot
{
    Stretch stretch;
    bool made = false; // and not yet taken
    // Set together with `made`, in place of a stretch; await throws it again on the calling
    // thread.
    std::exception_ptr failure;
};

// The parts' slots and the one lock over them. Whatever way the calling
// thread leaves, every part is stopped and joined before the slots go.
class Parts
{
public:
    explicit Parts(int parts) : slots_(std::size_t(parts)) {}
    ~Parts()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes the parts waiting for a slot, which then leave; one in the middle of `make`
        // finishes that stretch first.
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    // With 3 parts, stretch 7 falls to part 1 (7 % 3) as its third (7 / 3 = 2), and goes in slot 2
    // % 2 = 0, the one stretch 1 used.
    Slot& slotOf(qint64 stretch)
    {
        const qint64 parts = qint64(slots_.size());
        return slots_[std::size_t(stretch % parts)][std::size_t(stretch / parts % StretchesAhead)];
    }

    void start(const QString& path, qint64 stretches, const MakeStretch& make)
    {
        const int parts = int(slots_.size());
        threads_.reserve(slots_.size());
        for (int k = 0; k < parts; ++k)
            threads_.emplace_back([this, &path, stretches, &make, k, parts] {
                // Set before the reader is made, so that a failure there lands on the part's first
                // stretch, which the caller awaits.
                Slot* slot = &slotOf(k);
                try {
                    RegisterReader own(path);
                    for (qint64 s = k; s < stretches; s += parts) {
                        slot = &slotOf(s);
                        {
                            std::unique_lock lock(mutex_);
                            changed_.wait(lock, [&] { return stopping_ || !slot->made; });
                            if (stopping_)
                                return;
                        }
                        // Filled without the lock: while `made` is false the caller does not look
                        // into the slot.
                        slot->stretch.bytes.resize(0);
                        slot->stretch.items = 0;
                        make(k, s, own, slot->stretch);
                        markMade(*slot, nullptr);
                    }
                } catch (...) {
                    markMade(*slot, std::current_exception());
                }
            });
    }

    // The stretch made, or the failure that came in its place.
    const Stretch& await(qint64 stretch)
    {
        Slot& slot = slotOf(stretch);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.made; });
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        // Read without the lock by `take`, which must be done with it before release lets the part
        // overwrite it.
        return slot.stretch;
    }

    void release(qint64 stretch)
    {
        {
            const std::lock_guard lock(mutex_);
            slotOf(stretch).made = false;
        }
        changed_.notify_all();
    }

private:
    void markMade(Slot& slot, std::exception_ptr failure)
    {
        {
            const std::lock_guard lock(mutex_);
            slot.failure = std::move(failure);
            slot.made = true;
        }
        changed_.notify_all();
    }

    std::vector<std::array<Slot, StretchesAhead>> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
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
    // No more parts than stretches, so that each has at least one to make.
    Parts running(int(std::min<qint64>(parts, stretches)));
    running.start(reader.path(), stretches, make);
    for (qint64 s = 0; s < stretches; ++s) {
        if (!take(running.await(s)))
            return;
        running.release(s);
    }
}

} // namespace RegisterParts
