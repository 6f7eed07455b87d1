/*
 * Prints a batch of slips as one job and words, in Italian, what became of it. PrintBatch asks the
 * user to load the forms, hands the pages to the report form, and turns a PrintJobError or a
 * JobEnd other than Sent into a message and a false result. The other public functions only build
 * sentences: some for failures while the job is being made, others for jobs already with the
 * spooler, described by a PendingPrint and a PrintJobState. The helpers in the unnamed namespace
 * supply fragments, so their leading spaces, prepositions and word endings must fit the sentences
 * around them.
 */
#include "report/BatchPrint.h"

#include "register/PendingPrints.h"
#include "report/PrintJobState.h"
#include "report/QREPU.h"
#include "shell/MessageDialogs.h"

#include <QDir>
#include <QHash>
#include <QPrinter>

namespace {

// Only the singular needs its own text: 1 gives "1 modulo", while 12 gives "12 moduli".
QString Forms(int count)
{
    return count == 1 ? QStringLiteral("1 modulo") : QStringLiteral("%1 moduli").arg(count);
}

QString NothingSent(int pageCount)
{
    return pageCount == 1 ? QStringLiteral("Il modulo non è stato inviato alla stampante.")
                          : QStringLiteral("Nessuno dei %1 moduli è stato inviato alla stampante.")
                                .arg(pageCount);
}

// Names a slip by number and payee, as far as they are known. A negative index means there is no
// number to show. Index 7 with a blank payee gives "N. 7", and a negative index with a blank payee
// gives an empty string, which JobSlipsText checks for when the job has one slip.
QString SlipName(const PrintedSlip& slip)
{
    const QString payee = slip.payee.trimmed();
    if (slip.index < 0)
        return payee.isEmpty() ? QString() : QStringLiteral("intestato a %1").arg(payee);
    return payee.isEmpty() ? QStringLiteral("N. %1").arg(slip.index)
                           : QStringLiteral("N. %1 (%2)").arg(slip.index).arg(payee);
}

// The job's state reasons the user can act on, in Italian; others as the
// spooler words them.
QString ReasonText(const QString& reason)
{
    // Built once, on the first call, and shared by the later ones. The keys are matched exactly,
    // so a reason spelled differently passes through untranslated.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("job-canceled-by-user"), QStringLiteral("annullata da un utente")},
        {QStringLiteral("job-canceled-by-operator"),
         QStringLiteral("annullata dall'amministratore della stampante")},
        {QStringLiteral("job-canceled-at-device"), QStringLiteral("annullata sulla stampante")},
        {QStringLiteral("aborted-by-system"), QStringLiteral("interrotta dal sistema di stampa")},
        {QStringLiteral("document-format-error"),
         QStringLiteral("documento non accettato dalla stampante")},
        {QStringLiteral("printer-stopped"), QStringLiteral("stampante ferma")},
        {QStringLiteral("job-stopped"), QStringLiteral("fermata")},
    };
    return texts.value(reason, reason);
}

// Gives the participle that follows "stampa" or "è stata", hence the feminine endings. The last
// three states are not failed ends and share the general word below; with no default label, a
// compiler that checks switches can point out a JobProgress value added later.
QString HowEnded(JobProgress progress)
{
    switch (progress) {
    case JobProgress::Cancelled:
        return QStringLiteral("annullata");
    case JobProgress::Aborted:
        return QStringLiteral("interrotta dal sistema di stampa");
    case JobProgress::Stopped:
        return QStringLiteral("fermata prima della fine");
    case JobProgress::Gone:
        return QStringLiteral("persa dal sistema di stampa, che non dice se l'ha fatta");
    case JobProgress::Waiting:
    case JobProgress::Completed:
    case JobProgress::NoAnswer:
        break;
    }
    return QStringLiteral("interrotta");
}

// The reasons and the printer's message: " (annullata da un utente); la
// stampante dice: "..."".
QString WhyEnded(const PrintJobState& state)
{
    // Stays empty when there is neither a reason nor a message. Each part brings its own leading
    // space or semicolon, so callers append the result directly after the participle.
    QString text;
    QStringList reasons;
    for (const QString& reason : state.reasons)
        // Said of every job that ended while it printed: no news.
        if (reason != QLatin1String("processing-to-stop-point"))
            reasons << ReasonText(reason);
    if (!reasons.isEmpty())
        text += QStringLiteral(" (%1)").arg(reasons.join(u", "));
    if (!state.printerMessage.isEmpty())
        text += QStringLiteral("; la stampante dice: \"%1\"").arg(state.printerMessage);
    return text;
}

} // namespace

// Begins with "del" or "dei" so that it can follow "La stampa" in JobEndText and
// SilentSpoolerText.
QString JobSlipsText(const PendingPrint& job)
{
    if (job.slips.size() == 1) {
        const QString name = SlipName(job.slips.front());
        return name.isEmpty() ? QStringLiteral("del bollettino")
                              : QStringLiteral("del bollettino %1").arg(name);
    }
    QStringList names;
    // At most ten slips are named and the rest are counted: twelve slips give ten names and then "
    // e altri 2".
    for (std::size_t k = 0; k < job.slips.size() && k < 10; ++k)
        names << SlipName(job.slips[k]);
    QString text =
        QStringLiteral("dei %1 bollettini %2").arg(job.slips.size()).arg(names.join(u", "));
    if (job.slips.size() > 10)
        text += QStringLiteral(" e altri %1").arg(job.slips.size() - 10);
    return text;
}

// A cancelled job with the reasons "processing-to-stop-point" and "job-canceled-by-user" gives
// "stampa annullata (annullata da un utente)": WhyEnded drops the first reason and translates the
// second.
QString NotPrintedReason(const PrintJobState& state)
{
    return QStringLiteral("stampa %1%2").arg(HowEnded(state.progress), WhyEnded(state));
}

QString JobEndText(const PendingPrint& job, const PrintJobState& state)
{
    const bool one = job.slips.size() == 1;
    // All five values go into one arg call, which fills the markers in a single pass. Chained
    // calls would take a "%2" inside a payee or printer name for a marker of their own.
    return QStringLiteral("La stampa %1 su %2 è stata %3%4.\r%5")
        .arg(JobSlipsText(job), job.printer, HowEnded(state.progress), WhyEnded(state),
             one ? QStringLiteral("Nello storico il bollettino risulta non stampato: controllate "
                                  "la stampante e stampatelo di nuovo.")
                 : QStringLiteral("Nello storico i bollettini risultano non stampati: "
                                  "controllate la stampante e stampateli di nuovo."));
}

// Puts every unanswered job into one message, its slips and printer joined by commas, rather than
// one message for each job.
QString SilentSpoolerText(const std::vector<PendingPrint>& jobs)
{
    QStringList which;
    for (const PendingPrint& job : jobs)
        which << QStringLiteral("la stampa %1 su %2").arg(JobSlipsText(job), job.printer);
    return QStringLiteral("Il sistema di stampa non risponde: non si sa ancora se %1 è stata "
                          "fatta.\rIl programma continua a chiederlo, anche alla prossima "
                          "apertura, e la registra nello storico quando lo sa. Controllate che "
                          "la stampante e il suo servizio di stampa siano accesi.")
        .arg(which.join(QStringLiteral(", ")));
}

QString PageFailureText(const PageFailure& failure, int pageCount)
{
    // A changed slip can still be readable, but it is no longer what the user chose, so it gets
    // its own explanation without the technical detail used below.
    if (failure.changed)
        return QStringLiteral("Il bollettino %1 (il %2° di %3) è stato cambiato o cancellato da "
                              "un'altra finestra o da un altro programma dopo che lo avete "
                              "scelto per la stampa.")
            .arg(failure.pageName)
            .arg(failure.page + 1)
            .arg(pageCount);
    // The page number is counted from zero, so page 2 of a batch of 5 is shown as "il 3° di 5".
    return QStringLiteral("Il bollettino %1 (il %2° di %3) non si può leggere dal registro: "
                          "forse un altro programma lo ha scritto solo in parte (%4).")
        .arg(failure.pageName)
        .arg(failure.page + 1)
        .arg(pageCount)
        .arg(QString::fromLocal8Bit(failure.what()));
}

QString RefusalText(const PrintJobError& failure)
{
    if (failure.spoolerAnswer.isEmpty())
        return QStringLiteral("La stampante non ha accettato la stampa.");
    return QStringLiteral("La stampante non ha accettato la stampa "
                          "(risposta del sistema di stampa: %1).")
        .arg(failure.spoolerAnswer);
}

QString NotWrittenText(const PrintJobError& failure)
{
    // A file name means the job was being printed to a file the user can replace with another.
    // Without one the document was on its way to the printer, and the temporary folder is the
    // place that needs space.
    if (!failure.file.isEmpty())
        return QStringLiteral("Il file %1 non si è potuto scrivere intero: forse il disco è "
                              "pieno.\rLiberate spazio, o scegliete un altro file o la "
                              "stampante con Imposta stampante... nell'anteprima.")
            .arg(QDir::toNativeSeparators(failure.file));
    return QStringLiteral("Il documento per la stampante non si è potuto scrivere intero nella "
                          "cartella temporanea %1: forse il disco è pieno.\rLiberate spazio e "
                          "riprovate.")
        .arg(QDir::toNativeSeparators(QDir::tempPath()));
}

bool PrintBatch(TQRFM& form, PageSource& pages, QWidget* preview)
{
    const int count = pages.pageCount();
    // An empty batch ends here without a question or a message, so the caller gets false with
    // nothing shown.
    if (count == 0)
        return false;
    QPrinter& printer = form.printer();
    // The whole batch again for each copy, so the forms come out in order.
    printer.setCollateCopies(true);
    // A copy count below one is taken as one, so that the number of forms asked for cannot come
    // out as zero.
    const int copies = std::max(1, form.copiesPrinted());
    // The user loads one form for each page of each copy: 3 slips in 2 copies ask for 6 moduli,
    // and the line added below explains the product.
    QString question =
        QStringLiteral("Caricate %1 CH8-BIS nella stampante").arg(Forms(count * copies));
    if (copies > 1)
        question += QStringLiteral("\r(%1 bollettini, %2 copie)").arg(count).arg(copies);
    // Nothing has been sent yet, so any answer but Ok leaves without a further message.
    if (ShowMessage(DialogKind::Confirmation, question) != DialogAnswer::Ok)
        return false;

    JobEnd end = JobEnd::Sent;
    try {
        // Only PrintJobError is handled here; any other exception goes on to the caller.
        end = preview ? form.PrintPagesFromPreview(preview, pages) : form.PrintPages(pages);
    } catch (const PrintJobError& failure) {
        if (failure.cause == PrintJobError::Cause::PageFailed) {
            // Rebuilt from the job error's fields because PageFailureText takes a PageFailure.
            const PageFailure page(failure.page, failure.pageName, failure.what(),
                                   failure.pageChanged);
            // An unreadable slip can be left out of the batch. A changed one has to be looked at
            // again first, and where to do that depends on whether the print was started from the
            // preview.
            const QString advice =
                !page.changed ? QStringLiteral("Togliete il bollettino dalla scelta e riprovate.")
                : preview     ? QStringLiteral("Chiudete l'anteprima e apritela di nuovo per "
                                                   "vedere i bollettini come sono ora.")
                              : QStringLiteral("Guardate nel registro i bollettini come sono ora "
                                                   "e sceglieteli di nuovo.");
            ShowMessage(DialogKind::Error,
                        QStringLiteral("%1\r%2\r%3")
                            .arg(PageFailureText(page, count), NothingSent(count), advice));
        } else if (failure.cause == PrintJobError::Cause::NotWritten) {
            ShowMessage(DialogKind::Error,
                        QStringLiteral("%1\r%2").arg(NothingSent(count), NotWrittenText(failure)));
        } else {
            // Every remaining cause is reported as a refusal by the printer, so a new Cause that
            // means something else needs a branch of its own above.
            ShowMessage(DialogKind::Error,
                        QStringLiteral("%1\r%2\rControllate la stampante e riprovate.")
                            .arg(RefusalText(failure), NothingSent(count)));
        }
        return false;
    }
    // Only Sent counts as success; the other two ends tell the user that no form went out before
    // they return false.
    switch (end) {
    case JobEnd::Sent:
        return true;
    case JobEnd::Cancelled:
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("Stampa annullata.\r%1").arg(NothingSent(count)));
        return false;
    case JobEnd::NoPrinter:
        ShowMessage(
            DialogKind::Notice,
            QStringLiteral("Non c'è nessuna stampante installata.\r%1").arg(NothingSent(count)));
        return false;
    }
    // Reached only by a value outside the enumerators above, and counted as not sent.
    return false;
}
