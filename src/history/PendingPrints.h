#pragma once

#include "history/SlipHistory.h"
#include "register/SlipRecord.h"

#include <QString>

#include <optional>
#include <vector>

// A slip of a print job, as it went to the printer.
struct PrintedSlip
{
    qint64 index = -1;                // in the register; -1 for fields that are no saved slip
    std::optional<SlipRecord> record; // the record printed, for a saved slip
    QString payee;                    // as the slip names it
};

// A job the print system took and has not yet printed: its slips go into the
// history once the printer says how the job ended.
struct PendingPrint
{
    int job = 0; // the print system's number of the job
    QString printer;
    int copies = 1;
    PrintKind kind = PrintKind::Stampa;
    std::vector<PrintedSlip> slips;
};

// The jobs still waiting when the program ended, kept beside the register in
// "salvatox1.stampe" and looked up at the next start. The file is written
// whole or not at all; a missing or unreadable one holds no job.
class PendingPrints
{
public:
    explicit PendingPrints(const QString& registerPath);
    static QString PathFor(const QString& registerPath);
    const QString& path() const { return path_; }

    std::vector<PendingPrint> load() const;
    // Writes `jobs` in place of those kept; no jobs removes the file. False,
    // with the reason in lastError(), when it could not be written.
    bool store(const std::vector<PendingPrint>& jobs);

    // Two programs on one register follow the same jobs: each change is made
    // under a lock of the file, on the jobs as the file holds them then.
    enum class Taken
    {
        Here,      // the job was in the file and is out of it now
        Elsewhere, // the file does not hold it: another program took it
        Busy,      // the lock could not be had: try again later
        NotKept,   // the file could not be written: lastError() says why
    };
    // Takes the ended job out of the file, so that one program alone
    // records it.
    Taken take(int job);
    // Adds a job just sent. False when it could not be kept.
    bool add(const PendingPrint& job);
    const QString& lastError() const { return lastError_; }

private:
    QString path_;
    QString lastError_;
};
