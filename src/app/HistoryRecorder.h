#pragma once

#include "history/SlipHistory.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

// Writes the history of the slips after each register operation, and tells
// the user when it cannot: the register change stands all the same. Events
// that another program kept from the history are written as soon as it lets
// go, and the history's log is folded into its file once the writes stop.
class HistoryRecorder
{
public:
    explicit HistoryRecorder(const QString& registerPath);

    SlipHistory& history() { return history_; }
    // The history for an import's writer on a thread of its own, until
    // giveBack(): no retry, folding of the log, notice or reading of dates
    // on this side meanwhile.
    SlipHistory& lend()
    {
        retry_.stop();
        fold_.stop();
        lent_ = true;
        return history_;
    }
    void giveBack() { lent_ = false; }
    bool lent() const { return lent_; }

    // How often waiting events are tried, and how long after the last write
    // the log is folded into the file.
    static constexpr int RetryMs = 2000;
    static constexpr int FoldMs = 3000;

    // `before` is the record as it was (null for a new slip).
    void changed(HistoryKind kind, qint64 index, const SlipRecord* before, const SlipRecord& after);
    void imported(qint64 firstIndex, const QList<SlipRecord>& records, const QString& fileName);
    // A print of the slip at index (-1: fields on screen that are no saved slip).
    // From a register that may only be read, a history that cannot be written
    // is not told.
    // A job the printer did not print gives `notPrinted`, why.
    void printed(qint64 index, const SlipRecord* record, const QString& printer, int copies,
                 PrintKind kind, bool registerReadOnly, const QString& notPrinted = {});
    // The same for each slip of a batch, told once for them all.
    void printedBatch(const std::vector<qint64>& indexes,
                      const std::function<const SlipRecord&(int)>& recordOf, const QString& printer,
                      int copies, PrintKind kind, bool registerReadOnly,
                      const QString& notPrinted = {});
    // A damaged history set aside while reading is told here.
    void tellNotice();
    // After writing to history() directly: the notice when it was not written.
    void tell(bool written);

    // The notice for events kept waiting, after `done` ("Il registro è aggiornato, ma").
    static QString WaitingText(const SlipHistory& history, const QString& done);

private:
    // onPaper: the job was printed, not given up by the printer.
    void tellPrinted(bool written, bool registerReadOnly, bool onPaper);
    // True for a failure that lasts (no right to write) once it has been told.
    bool alreadyTold();
    // `done` opens the sentence: "Il registro è aggiornato, ma".
    QString failureText(const QString& done) const;
    // After every write: waiting events are tried again, the log folded.
    void followUp();
    // True when the events kept now are to be told: once until they are written.
    bool tellWaiting();
    void retry();

    SlipHistory history_;
    QTimer retry_;
    QTimer fold_;
    bool waitingTold_ = false;
    bool lent_ = false;
};
