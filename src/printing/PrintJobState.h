#pragma once

#include <QString>
#include <QStringList>

// How far a job handed to the print system has gone.
enum class JobProgress
{
    Waiting,   // held, queued or printing
    Completed, // the printer has printed it
    Stopped,   // the printer stopped it halfway
    Cancelled, // someone cancelled it
    Aborted,   // the print system gave it up
    Gone,      // the print system no longer knows it
    NoAnswer,  // the print system did not answer
};

struct PrintJobState
{
    JobProgress progress = JobProgress::NoAnswer;
    QStringList reasons;    // the job's state reasons, as the spooler words them
    QString printerMessage; // what the printer last said of itself
};

// True when the job will not change any more.
inline bool HasEnded(JobProgress progress)
{
    return progress != JobProgress::Waiting && progress != JobProgress::NoAnswer;
}

// Asks the print system about the job it numbered `jobId`. Waits a few
// seconds at most for an answer, so that it may be called from any thread
// but not from the window's.
PrintJobState AskJobState(int jobId);
