#pragma once

#include "report/PageSource.h"

#include <QString>

class QWidget;
class PrintJobError;
class TQRFM;

// A page of a batch that could not be drawn, told as the user needs it:
// which slip, and why.
QString PageFailureText(const PageFailure& failure, int pageCount);

// A printer that did not take the job, in Italian, with the spooler's own
// answer where it gave one: "La stampante non ha accettato la stampa ...".
QString RefusalText(const PrintJobError& failure);

// A job whose document a full disk cut short, in Italian, with what to do.
QString NotWrittenText(const PrintJobError& failure);

// Prints a batch of slips as "Stampa selezionati" does: asks the user to
// load the forms ("Caricate 12 moduli CH8-BIS nella stampante"), sends every
// page in one job on the report's printer with its copies collated, and
// tells what went wrong: a slip that cannot be read, a printer that refuses
// the job, "Annulla". `preview` is the preview window the print was asked
// from, which gets the focus back; null for the window that is active.
// True only when the job was handed to the print system whole.
bool PrintBatch(TQRFM& form, PageSource& pages, QWidget* preview = nullptr);
