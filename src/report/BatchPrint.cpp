/*
 * Asks the user to load the forms, sends the batch through the form, and turns whatever goes wrong
 * into an Italian message. PrintBatch drives it all: the question comes first, then the print job,
 * and a PrintJobError or a JobEnd other than Sent ends in one dialog and false. The text functions
 * only build strings, so the wording stays apart from the control flow.
 */
#include "report/BatchPrint.h"

#include "report/QREPU.h"
#include "shell/MessageDialogs.h"

#include <QDir>
#include <QPrinter>

namespace {

QString Forms(int count)
{
    return count == 1 ? QStringLiteral("1 modulo") : QStringLiteral("%1 moduli").arg(count);
}

// Counts the forms of the batch once, not times the copies: three forms in two copies are still
// reported as three.
QString NothingSent(int pageCount)
{
    return pageCount == 1 ? QStringLiteral("Il modulo non è stato inviato alla stampante.")
                          : QStringLiteral("Nessuno dei %1 moduli è stato inviato alla stampante.")
                                .arg(pageCount);
}

} // namespace

// failure.page counts from 0 and is shown from 1, so page 0 of 3 reads "il 1° di 3". Only the
// unreadable case quotes what(), taken as text in the local 8-bit encoding.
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

// A file name in the failure means the output was going to that file; an empty one means the
// document was being written to the temporary folder, so that folder is named instead.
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

// True only when the job ended as Sent. An empty batch or a declined question returns false with
// no further message. Only PrintJobError is caught here; any other exception reaches the caller.
bool PrintBatch(TQRFM& form, PageSource& pages, QWidget* preview)
{
    const int count = pages.pageCount();
    if (count == 0)
        return false;
    QPrinter& printer = form.printer();
    // The whole batch again for each copy, so the forms come out in order.
    printer.setCollateCopies(true);
    // A copy count below 1 is taken as 1. The question asks for the total sheets: 3 forms in 2
    // copies give "6 moduli", followed by "(3 bollettini, 2 copie)".
    const int copies = std::max(1, form.copiesPrinted());
    QString question =
        QStringLiteral("Caricate %1 CH8-BIS nella stampante").arg(Forms(count * copies));
    if (copies > 1)
        question += QStringLiteral("\r(%1 bollettini, %2 copie)").arg(count).arg(copies);
    if (ShowMessage(DialogKind::Confirmation, question) != DialogAnswer::Ok)
        return false;

    JobEnd end = JobEnd::Sent;
    try {
        // A null preview selects the direct print; otherwise the job starts from that preview
        // window. The same pointer picks the advice given below when a page has changed.
        end = preview ? form.PrintPagesFromPreview(preview, pages) : form.PrintPages(pages);
    } catch (const PrintJobError& failure) {
        if (failure.cause == PrintJobError::Cause::PageFailed) {
            // Rebuilt from the job's error so that PageFailureText can word it, with the changed
            // flag carried over to choose both the text and the advice.
            const PageFailure page(failure.page, failure.pageName, failure.what(),
                                   failure.pageChanged);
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
            ShowMessage(DialogKind::Error,
                        QStringLiteral("%1\r%2\rControllate la stampante e riprovate.")
                            .arg(RefusalText(failure), NothingSent(count)));
        }
        return false;
    }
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
    // Reached only if end holds none of the values handled above; that counts as not printed.
    return false;
}
