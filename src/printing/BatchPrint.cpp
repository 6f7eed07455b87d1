#include "printing/BatchPrint.h"

#include "history/PendingPrints.h"
#include "printing/PrintJobState.h"
#include "printing/QREPU.h"
#include "shell/MessageDialogs.h"

#include <QDir>
#include <QHash>
#include <QPrinter>

namespace {

QString Forms(int count)
{
    return count == 1 ? QStringLiteral("1 modulo") : QStringLiteral("%1 moduli").arg(count);
}

// "dei 12", "degli 8", "degli 11": the article as the number is said.
QString OfThe(int count)
{
    const QString digits = QString::number(count);
    const bool vowel = digits.startsWith(u'8') ||
                       (digits.startsWith(QLatin1String("11")) && digits.size() % 3 == 2);
    return (vowel ? QStringLiteral("degli %1") : QStringLiteral("dei %1")).arg(count);
}

// The forms of a job, counted as the question to load them counts them:
// each slip once for each copy.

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

QString JobSlipsText(const PendingPrint& job)
{
    if (job.slips.size() == 1) {
        const QString name = SlipName(job.slips.front());
        return name.isEmpty() ? QStringLiteral("del bollettino")
                              : QStringLiteral("del bollettino %1").arg(name);
    }
    QStringList names;
    for (std::size_t k = 0; k < job.slips.size() && k < 10; ++k)
        names << SlipName(job.slips[k]);
    QString text =
        QStringLiteral("dei %1 bollettini %2").arg(job.slips.size()).arg(names.join(u", "));
    if (job.slips.size() > 10)
        text += QStringLiteral(" e altri %1").arg(job.slips.size() - 10);
    return text;
}

QString NotPrintedReason(const PrintJobState& state)
{
    return QStringLiteral("stampa %1%2").arg(HowEnded(state.progress), WhyEnded(state));
}

QString JobEndText(const PendingPrint& job, const PrintJobState& state)
{
    const bool one = job.slips.size() == 1;
    return QStringLiteral("La stampa %1 su %2 è stata %3%4.\r%5")
        .arg(JobSlipsText(job), job.printer, HowEnded(state.progress), WhyEnded(state),
             one ? QStringLiteral("Nello storico il bollettino risulta non stampato: controllate "
                                  "la stampante e stampatelo di nuovo.")
                 : QStringLiteral("Nello storico i bollettini risultano non stampati: "
                                  "controllate la stampante e stampateli di nuovo."));
}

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
    if (failure.changed)
        return QStringLiteral("Il bollettino %1 (il %2° di %3) è stato cambiato o cancellato da "
                              "un'altra finestra o da un altro programma dopo che lo avete "
                              "scelto per la stampa.")
            .arg(failure.pageName)
            .arg(failure.page + 1)
            .arg(pageCount);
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

QString NoPrinterText(TQRFM& form)
{
    switch (form.printerAvailability()) {
    case PrinterAvailability::Ready:
        return {};
    case PrinterAvailability::NoPrintSystem:
        return QStringLiteral("Il sistema di stampa non risponde: nessuna stampante si può "
                              "raggiungere. Controllate che il servizio di stampa sia avviato, "
                              "poi riprovate.");
    case PrinterAvailability::NoPrinter:
        break;
    }
    return QStringLiteral("Non c'è nessuna stampante installata.");
}

bool TellJobOutcome(const JobSubject& subject, const std::function<JobEnd()>& job)
{
    JobEnd end = JobEnd::Sent;
    try {
        end = job();
    } catch (const PrintJobError& failure) {
        QString text;
        switch (failure.cause) {
        case PrintJobError::Cause::PageFailed: {
            const PageFailure page(failure.page, failure.pageName, failure.what(),
                                   failure.pageChanged);
            const QString advice =
                !page.changed ? QStringLiteral("Togliete il bollettino dalla scelta e riprovate.")
                : subject.fromPreview
                    ? QStringLiteral("Chiudete l'anteprima e apritela di nuovo per vedere i "
                                     "bollettini come sono ora.")
                    : QStringLiteral("Guardate nel registro i bollettini come sono ora e "
                                     "sceglieteli di nuovo.");
            text = QStringLiteral("%1\r%2\r%3")
                       .arg(PageFailureText(page, subject.pageCount), subject.notPrinted, advice);
            break;
        }
        case PrintJobError::Cause::NotWritten:
            text = QStringLiteral("%1\r%2").arg(subject.notPrinted, NotWrittenText(failure));
            break;
        case PrintJobError::Cause::Refused:
            text = QStringLiteral("%1\r%2\rControllate la stampante e riprovate.")
                       .arg(RefusalText(failure), subject.notPrinted);
            break;
        }
        ShowMessage(DialogKind::Error, text);
        return false;
    }
    switch (end) {
    case JobEnd::Sent:
        return true;
    case JobEnd::Cancelled:
        if (!subject.quietCancel)
            ShowMessage(DialogKind::Notice,
                        QStringLiteral("Stampa annullata.\r%1").arg(subject.notPrinted));
        return false;
    case JobEnd::NoPrinter:
        ShowMessage(
            DialogKind::Notice,
            QStringLiteral("Non c'è nessuna stampante installata.\r%1").arg(subject.notPrinted));
        return false;
    }
    return false;
}

QString NothingSent(int forms)
{
    return forms == 1 ? QStringLiteral("Il modulo non è stato inviato alla stampante.")
                      : QStringLiteral("Nessuno %1 moduli è stato inviato alla stampante.")
                            .arg(OfThe(forms));
}

bool TellNoPrinter(TQRFM& form, const QString& notPrinted)
{
    const QString none = NoPrinterText(form);
    if (none.isEmpty())
        return false;
    ShowMessage(DialogKind::Notice, QStringLiteral("%1\r%2").arg(none, notPrinted));
    return true;
}

bool PrintSlipPage(TQRFM& form, QWidget* preview)
{
    const QString notPrinted = QStringLiteral("Il bollettino non è stato stampato.");
    if (TellNoPrinter(form, notPrinted))
        return false;
    JobSubject subject{notPrinted, 1, preview != nullptr, true};
    return TellJobOutcome(subject,
                          [&] { return preview ? form.PrintFromPreview(preview) : form.Print(); });
}

bool PrintBatch(TQRFM& form, PageSource& pages, QWidget* preview, const QString& leftOut)
{
    const int count = pages.pageCount();
    if (count == 0)
        return false;
    QPrinter& printer = form.printer();
    // The whole batch again for each copy, so the forms come out in order.
    printer.setCollateCopies(true);
    const int copies = std::max(1, form.copiesPrinted());
    if (TellNoPrinter(form, NothingSent(count * copies)))
        return false;
    QString question =
        QStringLiteral("Caricate %1 CH8-BIS nella stampante").arg(Forms(count * copies));
    if (copies > 1)
        question += QStringLiteral("\r(%1 bollettini, %2 copie)").arg(count).arg(copies);
    if (!leftOut.isEmpty())
        question += QLatin1Char('\r') + leftOut;
    if (ShowMessage(DialogKind::Confirmation, question) != DialogAnswer::Ok)
        return false;
    const JobSubject subject{NothingSent(count * copies), count, preview != nullptr, false};
    return TellJobOutcome(subject, [&] {
        return preview ? form.PrintPagesFromPreview(preview, pages) : form.PrintPages(pages);
    });
}
