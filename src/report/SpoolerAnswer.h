#pragma once

#include <QString>

class QPrinter;

// What the print system answered to the job just handed to it for this
// printer: empty when it took the job, or when no spooler stands between the
// program and the printer. Qt hands a finished page to CUPS without looking
// at the answer, so a queue that rejects jobs, or a spooler that has gone
// away, would otherwise pass for a printed slip.
QString SpoolerRefusal(const QPrinter& printer);
