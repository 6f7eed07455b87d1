#pragma once

#include <QString>

class QPrinter;

// What the print system answered to the job just handed to it for this
// printer: empty when it took the job, or when no spooler stands between the
// program and the printer. Qt hands a finished page to CUPS without looking
// at the answer, so a queue that rejects jobs, or a spooler that has gone
// away, would otherwise pass for a printed slip.
QString SpoolerRefusal(const QPrinter& printer);

// True when the print system answers at all (always, where the program does
// not ask a spooler of its own): with none, no printer is installed either.
// Waits a few seconds at most, so not to be called from the window's thread.
bool PrintSystemAnswers();
