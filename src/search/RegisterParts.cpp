/*
 * Cuts a range of records into adjoining stretches and works on them in parallel threads, all
 * joined before the call returns. The number of parts follows from the record count and the usable
 * cores; run gives each stretch its own reader and leaves threads and failures to runEach.
 */
#include "search/RegisterParts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace RegisterParts {

namespace {

std::atomic<qint64> smallestPart{131072}; // below this a thread costs more than it saves

// The cores this process may run on: a part more than there are waits for
// one of them, and the whole reading waits for that part.
int UsableCores()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

void setSmallestPart(qint64 records)
{
    // At least 1, because partsFor divides by it.
    smallestPart = std::max<qint64>(records, 1);
}

int partsFor(qint64 records)
{
    constexpr int MostParts = 8;
    static const int cores = UsableCores();
    // With the default size, 1,000,000 records give 7 parts on eight cores and 4 on four. The
    // upper limit is never below 2, even on one core.
    return int(
        std::clamp<qint64>(records / smallestPart, 1, std::max(2, std::min(MostParts, cores))));
}

int partsInOrderFor(qint64 records)
{
    static const int cores = UsableCores();
    const int parts = partsFor(records);
    return cores >= 4 ? std::min(parts, cores - 1) : parts;
}

void runEach(int parts, const std::function<void(int k)>& task)
{
    if (parts <= 1) {
        task(0);
        return;
    }
    // One place per task, so threads store failures without a lock. An exception leaving a
    // thread's function would end the process.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(parts));
    for (int k = 0; k < parts; ++k) {
        threads.emplace_back([&, k] {
            try {
                task(k);
            } catch (...) {
                failures[std::size_t(k)] = std::current_exception();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Looked at only after every join; the failure of the lowest k is raised and later ones are
    // dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

void run(RegisterReader& reader, qint64 from, qint64 until, int parts, const Part& part)
{
    if (parts <= 1 || until - from < parts) {
        part(0, from, until, reader);
        return;
    }
    const qint64 span = until - from;
    runEach(parts, [&](int k) {
        RegisterReader own(reader.path());
        // Multiplying before dividing makes each part end where the next begins: 10 records in 3
        // parts give 0-3, 3-6 and 6-10.
        part(k, from + span * k / parts, from + span * (k + 1) / parts, own);
    });
}

} // namespace RegisterParts
