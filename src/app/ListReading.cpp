/*
 * Reads a long register's live slips on a background thread and hands the list to a callback on
 * the window's side. start runs LiveSlipsOf in a QThread, which splits the file among helper
 * threads and joins their parts in order. When it finishes, generation numbers decide whether the
 * result is delivered, dropped or read again. One reading runs at a time: a start during it only
 * leaves a request for another.
 */
#include "app/ListReading.h"

#include "register/RegisterReader.h"
#include "shell/FailureGuard.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

qint64 LongListRecords = ListReading::UsualLongList;
qint64 HeadRecords = ListReading::UsualHead;

// What a reading aside hands back.
struct ReadAside
{
    SlipRuns live;
    std::exception_ptr failure;
};

// The live slips from `from` up to `until`, or to the end of the file.
SlipRuns LiveBetween(const QString& path, qint64 from, qint64 until)
{
    RegisterReader reader(path);
    SlipRuns live;
    reader.scan(
        from,
        [&](qint64 index, const SlipRecord& record) {
            if (!record.isDeleted())
                live.append(static_cast<std::uint32_t>(index));
        },
        until);
    return live;
}

// The register read in a few parts side by side, as the list at start reads
// it: one thread alone would take several times as long.
SlipRuns LiveSlipsOf(const QString& path)
{
    const qint64 count = RegisterReader(path).count();
    // One part for each 500000 records, held between 1 and 4 and below the ideal thread count:
    // 2000000 records make 4 parts with 8 threads, 3 with 4.
    const int parts = int(
        std::clamp<qint64>(count / 500000, 1, std::clamp(QThread::idealThreadCount() - 1, 1, 4)));
    std::vector<SlipRuns> found(static_cast<std::size_t>(parts));
    std::vector<std::exception_ptr> failures(found.size());
    {
        // The threads join when this block ends, so both vectors are complete before they are read
        // below. Each thread writes only its own slot.
        std::vector<std::jthread> helpers;
        for (int p = 0; p < parts; ++p) {
            // A part starts where the one before it stops, by the same formula, so rounding leaves
            // no gap or overlap.
            const qint64 from = count * p / parts;
            // The last part reads on to the end: slips saved meanwhile too.
            const qint64 until =
                p + 1 == parts ? std::numeric_limits<qint64>::max() : count * (p + 1) / parts;
            helpers.emplace_back([&, p, from, until] {
                try {
                    found[std::size_t(p)] = LiveBetween(path, from, until);
                } catch (...) {
                    // An exception leaving a thread's function would end the program, so it is
                    // carried out and thrown again after the join.
                    failures[std::size_t(p)] = std::current_exception();
                }
            });
        }
    }
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    // Joined in part order, which keeps the slips in file order.
    SlipRuns live = std::move(found.front());
    for (std::size_t p = 1; p < found.size(); ++p)
        live.append(found[p]);
    return live;
}

} // namespace

ListReading::ListReading(QObject* window) : window_(window) {}

ListReading::~ListReading()
{
    // Destroying a running QThread is fatal, hence the wait.
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void ListReading::setLongList(qint64 records, qint64 head)
{
    LongListRecords = records;
    HeadRecords = head;
}

bool ListReading::isLong(qint64 records)
{
    return records >= LongListRecords;
}

SlipRuns ListReading::Head(const QString& path)
{
    return LiveBetween(path, 0, HeadRecords);
}

void ListReading::start(const QString& path, std::function<void(SlipRuns&&)> whole)
{
    // outdate() raises generation_ alone, so the two stay equal only while the last start is still
    // wanted.
    wanted_ = ++generation_;
    path_ = path;
    whole_ = std::move(whole);
    if (thread_) {
        again_ = true;
        return;
    }
    const quint64 generation = generation_;
    auto read = std::make_shared<ReadAside>();
    thread_ = QThread::create([path, read] {
        try {
            read->live = LiveSlipsOf(path);
        } catch (...) {
            read->failure = std::current_exception();
        }
    });
    connect(thread_, &QThread::finished, this, [this, generation, read] {
        thread_->deleteLater();
        // Cleared before start can be called below, which would otherwise take the reading as
        // still running and only set again_.
        thread_ = nullptr;
        Guarded(window_, [&] {
            if (std::exchange(again_, false)) {
                if (generation_ == wanted_) // not outdated since it was asked for
                    start(path_, std::move(whole_));
                return;
            }
            // Tested before the failure, so an outdated reading's error is dropped with its list.
            // Started as generation 1 and outdated to 2, it ends here.
            if (generation != generation_)
                return; // listed otherwise since
            if (read->failure)
                std::rethrow_exception(read->failure);
            // Moved out first, so the callback may call start and set a new whole_ without
            // replacing the function being run.
            const auto whole = std::move(whole_);
            whole_ = {};
            whole(std::move(read->live));
        });
    });
    thread_->start();
}
