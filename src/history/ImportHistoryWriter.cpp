#include "history/ImportHistoryWriter.h"

#include "history/SlipHistory.h"

#include <chrono>

ImportHistoryWriter::ImportHistoryWriter(SlipHistory& history, QString note)
    : history_(history), note_(std::move(note)), whileWaiting_(history.whileWaiting())
{
    // The window's connection closed here: the writer opens its own. A wait
    // for a history held by another program is the writer's, away from the
    // window, which goes on being drawn.
    history_.release();
    history_.setWhileWaiting({});
    thread_ = std::thread([this] { run(); });
}

ImportHistoryWriter::~ImportHistoryWriter()
{
    finish();
}

void ImportHistoryWriter::add(qint64 first, const QList<SlipRecord>& records)
{
    std::vector<HistoryEvent> events = history_.importEvents(first, records, note_);
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_ += qsizetype(events.size());
    groups_.push_back(std::move(events));
    changed_.notify_all();
}

void ImportHistoryWriter::waitBelow(qsizetype records, const std::function<void()>& turn)
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!changed_.wait_for(lock, std::chrono::milliseconds(10),
                              [&] { return waiting_ <= records; })) {
        if (turn) {
            lock.unlock();
            turn();
            lock.lock();
        }
    }
}

bool ImportHistoryWriter::finish(const std::function<void()>& turn)
{
    if (finished_)
        return written_;
    waitBelow(0, turn);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        changed_.notify_all();
    }
    thread_.join();
    history_.setWhileWaiting(whileWaiting_);
    finished_ = true;
    return written_;
}

void ImportHistoryWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || !groups_.empty(); });
        if (groups_.empty())
            break;
        std::vector<HistoryEvent> events = std::move(groups_.front());
        groups_.pop_front();
        lock.unlock();
        bool written = false;
        try {
            written = history_.recordEvents(events);
        } catch (...) {
            written = false; // out of memory: the register holds the slips all the same
        }
        const qsizetype count = qsizetype(events.size());
        events = {};
        lock.lock();
        written_ = written && written_;
        waiting_ -= count;
        changed_.notify_all();
    }
    lock.unlock();
    history_.release(); // on the thread that opened it
}
