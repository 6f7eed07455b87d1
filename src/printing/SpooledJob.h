#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QTemporaryFile;

// The job a painter on the report's printer makes, from before begin() to
// after end(): sent whole once the painter has ended, or discarded so that
// nothing of it reaches the print system. Qt hands a CUPS job to the
// spooler when the painter ends, aborted or not, so on CUPS the document is
// written to a private file and handed on here only when it is to print.
class SpooledJob
{
public:
    // Before the painter begins on the printer.
    explicit SpooledJob(QPrinter& printer);
    ~SpooledJob();
    SpooledJob(const SpooledJob&) = delete;
    SpooledJob& operator=(const SpooledJob&) = delete;

    // The job is not to be sent; call before the painter ends, or before
    // send().
    void discard();
    // The printer writes the job's document to a private file of this job,
    // not to a file of the user's.
    bool holdsDocument() const { return document_ != nullptr; }
    // After the painter ended: hands the job on and returns what the print
    // system answered, empty when it took the job.
    QString send();
    // The print system's number of the job sent; 0 when it gave none (a
    // file, a platform whose spooler is not asked).
    int jobId() const { return jobId_; }

private:
    void restore();

    QPrinter& printer_;
    std::unique_ptr<QTemporaryFile> document_;
    bool discarded_ = false;
    int jobId_ = 0;
};

// Drops a choice of some pages only (a range, odd or even pages) made in a
// printer setup, so that a job prints every page it is given; true when there
// was one.
bool DropPageChoice(QPrinter& printer);
