#pragma once

#include "history/WaitingEvents.h"
#include "register/SlipRecord.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SlipHistory;

// An import's history written on a thread of its own while the register
// takes the next batches. Each group is handed over only once the register
// holds it synced, so that the history never tells of a slip the register
// may lose: after a crash at any moment the register holds every slip the
// history knows, as when both were written one after the other.
class ImportHistoryWriter
{
public:
    // `history` is used by the writer's thread alone until finish() returns.
    ImportHistoryWriter(SlipHistory& history, QString note);
    ~ImportHistoryWriter();
    ImportHistoryWriter(const ImportHistoryWriter&) = delete;
    ImportHistoryWriter& operator=(const ImportHistoryWriter&) = delete;

    // The records of register slips first, first + 1, ..., to be written:
    // their events are made here, and only they wait.
    void add(qint64 first, const QList<SlipRecord>& records);
    // Waits while more than `records` records wait to be written, calling
    // `turn` between short waits so that the window is drawn meanwhile.
    void waitBelow(qsizetype records, const std::function<void()>& turn);
    // Waits for every group; true when the history took each of them
    // (written, or kept to be written later as any event is).
    bool finish(const std::function<void()>& turn = {});

    // Records an import leaves waiting at most: one group, written while the
    // register takes the next.
    static constexpr qsizetype MostWaiting = 8192;

private:
    void run();

    SlipHistory& history_;
    const QString note_;
    std::function<void()> whileWaiting_; // the history's own, put back at the end
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<HistoryEvent>> groups_;
    qsizetype waiting_ = 0; // records in groups_ and in the group being written
    bool ending_ = false;
    bool written_ = true;
    bool finished_ = false;
    std::thread thread_; // last: started once the rest is made
};
