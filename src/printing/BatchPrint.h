#pragma once

#include "page/PageSource.h"
#include "printing/QREPU.h"

#include <QString>

#include <functional>
#include <vector>

struct PendingPrint;
struct PrintJobState;
class QWidget;

// A page of a batch that could not be drawn, told as the user needs it:
// which slip, and why.
QString PageFailureText(const PageFailure& failure, int pageCount);

// A printer that did not take the job, in Italian, with the spooler's own
// answer where it gave one: "La stampante non ha accettato la stampa ...".
QString RefusalText(const PrintJobError& failure);

// A job whose document a full disk cut short, in Italian, with what to do.
QString NotWrittenText(const PrintJobError& failure);

// The slips of a job, as a notice names them: "il bollettino N. 3 (ROSSI)",
// "i 12 bollettini N. 1, N. 4, ..." (ten named at most).
QString JobSlipsText(const PendingPrint& job);

// Why a job the print system took did not print, short, for the history:
// "annullata (job-canceled-by-user)".
QString NotPrintedReason(const PrintJobState& state);

// The notice of a job that ended without printing: its slips, the printer,
// how it ended and what the printer said, and what to do.
QString JobEndText(const PendingPrint& job, const PrintJobState& state);

// The notice of jobs the print system has not answered about for a while.
QString SilentSpoolerText(const std::vector<PendingPrint>& jobs);

// Why no job can go now, first thing, in Italian: no print system answers,
// or no printer is installed; empty when a job can go (a printer, or a file
// chosen in the printer setup).
QString NoPrinterText(TQRFM& form);

// What a job prints, as its messages say it.
struct JobSubject
{
    QString notPrinted; // "Il bollettino non è stato stampato."
    int pageCount = 1;  // for the page that could not be drawn
    bool fromPreview = false;
    bool quietCancel = false; // "Annulla" said nothing of its own
};

// Runs the job and tells how it ended when it did not go out whole: every
// print's outcome is told here, in one way. True when it was sent whole.
bool TellJobOutcome(const JobSubject& subject, const std::function<JobEnd()>& job);

// "Nessuno dei 12 moduli è stato inviato alla stampante."
QString NothingSent(int forms);

// Tells NoPrinterText() with what was not printed; true when it did.
bool TellNoPrinter(TQRFM& form, const QString& notPrinted);

// STAMPA, and the preview's Stampa of the slip page: no printer told first,
// then the job. True when it was sent whole.
bool PrintSlipPage(TQRFM& form, QWidget* preview = nullptr);

// Prints a batch of slips as "Stampa selezionati" does: asks the user to
// load the forms ("Caricate 12 moduli CH8-BIS nella stampante"), sends every
// page in one job on the report's printer with its copies collated, and
// tells what went wrong: a slip that cannot be read, a printer that refuses
// the job, "Annulla". `preview` is the preview window the print was asked
// from, which gets the focus back; null for the window that is active.
// True only when the job was handed to the print system whole. `leftOut`,
// when given, is a line of the question that says which chosen slips are
// not printed.
bool PrintBatch(TQRFM& form, PageSource& pages, QWidget* preview = nullptr,
                const QString& leftOut = QString());
