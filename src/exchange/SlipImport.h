#pragma once

#include "exchange/ImportPlan.h"

#include <QList>
#include <QString>

#include <functional>

class SlipFile;

// How an import ended: the slips added, and where to go on after a failure.
struct ImportOutcome
{
    qint64 added = 0;       // slips whole on the disk
    qint64 firstIndex = -1; // register index of the first added slip
    qint64 lastIndex = -1;  // and of the last
    int nextLine = 0;       // file line of the first row not added (0: all added)
    bool failed = false;
    bool full = false; // the register holds as many slips as its six-digit numbers count
    bool cancelled = false;
    bool fileChanged = false; // another program wrote the file after its preview
    QString error;            // the register's own text of the failure
    int errorCode = 0;        // and its code
};

// Records per batch: each batch is written and then synced once.
constexpr int ImportBatchRecords = 4096; // 1.3 MB
// Records handed on at once, of batches that follow one another.
constexpr int ImportAcknowledgedRecords = 8192;

// Appends the rows `included` (indexes of `rows`, in file order) as new
// slips numbered as a save numbers them (NUMERO is the index, STATO a blank,
// or "*" for a row marked deleted), each batch read again from the file and
// written under the register's lock, so that saves of other windows and
// programs go between batches. Each batch reaches stable storage before it
// is counted and handed to `acknowledged` (the index of the first and the
// records as written, for the history; the record buffer is left as it
// was), batches that follow one another in the register together, up to
// `acknowledgedRecords`. `progress` is told the rows done
// after each batch and may stop the import by returning false. A failure of
// the register, or a file written by another program meanwhile, ends the
// import; it is told in the outcome, never thrown.
ImportOutcome AppendImportedSlips(
    SlipFile& file, const ImportRows& rows, const QList<qint32>& included,
    const std::function<void(qint64 firstIndex, const QList<SlipRecord>& written)>& acknowledged =
        {},
    const std::function<bool(qint64 done)>& progress = {}, int batchRecords = ImportBatchRecords,
    int acknowledgedRecords = ImportAcknowledgedRecords);

// The user's message for an import that stopped before its end.
QString ImportFailureMessage(const ImportOutcome& outcome);

class RegisterReader;
// The file lines of the rows to import that were not in the register when
// `plan` was marked and are there now: another window or program added them
// meanwhile, the same file imported at the same time for instance.
QList<int> LinesAddedSince(const ImportPlan& plan, const QList<qint32>& included,
                           RegisterReader& reader);

// The user's message when LinesAddedSince found some: nothing was imported.
QString AddedMeanwhileMessage(const QList<int>& lines);
