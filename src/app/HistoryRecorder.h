#pragma once

#include "register/SlipHistory.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// Writes the history of the slips after each register operation, and tells
// the user when it cannot: the register change stands all the same.
class HistoryRecorder
{
public:
    explicit HistoryRecorder(const QString& registerPath) : history_(registerPath) {}

    SlipHistory& history() { return history_; }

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

private:
    void tellPrinted(bool written, bool registerReadOnly);
    // True for a failure that lasts (no right to write) once it has been told.
    bool alreadyTold();
    QString failureText(const QString& done) const;

    SlipHistory history_;
};
