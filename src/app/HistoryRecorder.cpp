/*
 * Passes register changes, imports and prints to the history, then decides what the user hears
 * about the result. The recording methods end in tell() or tellPrinted(), which first give any
 * notice the history holds, then set the timers through followUp(), and only then speak of a
 * failure or of events kept waiting. One timer tries the waiting events again and the other folds
 * the journal after a pause in the writes. Two flags keep notices from repeating: one for lasting
 * failures, shared by every recorder in the process, and one for waiting events, held by each
 * recorder.
 */
#include "app/HistoryRecorder.h"

#include "shell/MessageDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A history this user may not write stays so for the run: told once, for
// every window, not at every save.
bool PermanentFailureTold = false;

} // namespace

// Asking also marks the failure as told: exchange() returns the old value, so the first lasting
// failure gives false and the later ones true. Call it only where a notice follows a false answer.
// A passing failure leaves the flag alone and is told each time.
bool HistoryRecorder::alreadyTold()
{
    if (!history_.lastFailureIsPermanent())
        return false;
    return std::exchange(PermanentFailureTold, true);
}

QString HistoryRecorder::failureText(const QString& done) const
{
    QString text = QStringLiteral("%1 lo storico dei bollettini (%2) non si è potuto "
                                  "aggiornare:\r%3\r")
                       .arg(done, QFileInfo(history_.path()).fileName(), history_.lastError());
    // A lasting failure closes with the promise that the notice will not come back, which
    // alreadyTold() keeps. The advice about permissions is left out for a planted link.
    if (history_.lastFailureIsPermanent()) {
        if (!history_.lastFailureIsPlantedLink())
            text += QStringLiteral("Chi amministra la cartella dia a questo utente il permesso di "
                                   "scrivere lo storico e i suoi file -wal e -shm. ");
        return text + QStringLiteral("Fino ad allora il registro si aggiorna senza le date, e "
                                     "questo avviso non si ripete.");
    }
    return text + QStringLiteral("Controllate che il file si possa scrivere e che il disco non "
                                 "sia pieno.");
}

HistoryRecorder::HistoryRecorder(const QString& registerPath) : history_(registerPath)
{
    // A click while the history is waited for comes after the wait, not
    // in the middle of the operation that waits.
    history_.setWhileWaiting(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    retry_.setInterval(RetryMs);
    // The recorder is no QObject, so each timer serves as the context of its own connection, which
    // ends when the timer is destroyed.
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { retry(); });
    // Single shot, and started anew by followUp() after every write, so a run of writes folds
    // once: with writes at 0 and 2 seconds the journal is folded at 5, not at 3.
    fold_.setSingleShot(true);
    fold_.setInterval(FoldMs);
    QObject::connect(&fold_, &QTimer::timeout, &fold_, [this] { history_.foldJournal(); });
    // Left waiting by an earlier run, or by another window: written once free.
    if (history_.waiting())
        retry_.start();
}

// Tells apart two reasons for waiting, since the user has to act differently: something that is no
// file stands in the history's place and must be moved, or another program holds the history and
// will let go of it.
QString HistoryRecorder::WaitingText(const SlipHistory& history, const QString& done)
{
    const QString name = QFileInfo(history.path()).fileName();
    const QString kept = QFileInfo(history.waitingPath()).fileName();
    if (history.keptForNoFile())
        return QStringLiteral("%1 al posto dello storico dei bollettini (%2) c'è una cartella "
                              "o un file speciale, non uno storico.\rLa data è tenuta da parte "
                              "nel file %3 e sarà scritta appena %2 sarà di nuovo un file: "
                              "spostate o rinominate ciò che ne occupa il posto in %4.")
            .arg(done, name, kept,
                 QDir::toNativeSeparators(QFileInfo(history.path()).absolutePath()));
    return QStringLiteral("%1 lo storico dei bollettini (%2) è in uso da un altro programma "
                          "e non si è potuto aggiornare subito.\rNulla è perso: la data è tenuta "
                          "da parte nel file %3 e sarà scritta appena lo storico si libera, anche "
                          "se chiudete il programma. Se l'attesa dura, chiudete il programma che "
                          "tiene aperto lo storico.")
        .arg(done, name, kept);
}

void HistoryRecorder::changed(HistoryKind kind, qint64 index, const SlipRecord* before,
                              const SlipRecord& after)
{
    // A new slip has no earlier state, and 0 stands in for its hash.
    tell(history_.recordChange(kind, index, before ? RecordHash(*before) : 0, after));
}

void HistoryRecorder::imported(qint64 firstIndex, const QList<SlipRecord>& records,
                               const QString& fileName)
{
    tell(history_.recordImport(firstIndex, records, fileName));
}

void HistoryRecorder::printed(qint64 index, const SlipRecord* record, const QString& printer,
                              int copies, PrintKind kind, bool registerReadOnly,
                              const QString& notPrinted)
{
    tellPrinted(history_.recordPrint(index, record, printer, copies, kind, notPrinted),
                registerReadOnly, notPrinted.isEmpty());
}

void HistoryRecorder::printedBatch(const std::vector<qint64>& indexes,
                                   const std::function<const SlipRecord&(int)>& recordOf,
                                   const QString& printer, int copies, PrintKind kind,
                                   bool registerReadOnly, const QString& notPrinted)
{
    // The history receives the address of what recordOf returns, so recordOf must give a reference
    // to a record that stays alive, not to a temporary. The result covers the whole batch, hence a
    // single notice.
    tellPrinted(history_.recordPrints(
                    indexes, [&](std::size_t k) { return &recordOf(int(k)); }, printer, copies,
                    kind, notPrinted),
                registerReadOnly, notPrinted.isEmpty());
}

void HistoryRecorder::followUp()
{
    if (history_.waiting()) {
        // A timer already running is left alone: start() would begin its interval again, and saves
        // coming every second would put off a 2000 ms retry for as long as they lasted.
        if (!retry_.isActive())
            retry_.start();
    } else {
        // Nothing waits any more, so the next event to be kept is news again.
        waitingTold_ = false;
    }
    fold_.start();
}

bool HistoryRecorder::tellWaiting()
{
    if (!history_.waiting())
        return false;
    // True the first time and false until followUp() or retry() clears the flag. Like
    // alreadyTold(), it counts as told once asked.
    return !std::exchange(waitingTold_, true);
}

void HistoryRecorder::retry()
{
    // On success the retries stop and the journal is due for folding, as after any write;
    // otherwise the timer keeps running and tries again at its next interval.
    if (history_.writeWaiting()) {
        retry_.stop();
        waitingTold_ = false;
        fold_.start();
    }
}

void HistoryRecorder::tellPrinted(bool written, bool registerReadOnly, bool onPaper)
{
    // A job the printer gave up is no print done: the notice says so first.
    const QString done = onPaper ? QStringLiteral("La stampa è fatta, ma")
                                 : QStringLiteral("La stampa non è riuscita e");
    tellNotice();
    // Done before the returns below, so events from a read-only register or a failed write are
    // still followed up.
    followUp();
    // Last year's slips on a read-only medium print as any others; that their
    // history cannot be kept there is no news at every print.
    if (registerReadOnly)
        return;
    if (written) {
        // The order matters: tellWaiting() uses up the one notice, so it is asked only when
        // keptWaiting() holds.
        if (history_.keptWaiting() && tellWaiting())
            ShowMessage(DialogKind::Notice, WaitingText(history_, done));
        return;
    }
    if (!alreadyTold())
        ShowMessage(DialogKind::Notice, failureText(done));
}

void HistoryRecorder::tellNotice()
{
    if (lent_)
        return; // told once the import gives the history back
    const QString notice = history_.takeNotice();
    if (!notice.isEmpty())
        ShowMessage(DialogKind::Notice, notice);
}

void HistoryRecorder::tell(bool written)
{
    // While the history is lent this call shows nothing, so an import must give the history back
    // before it comes here.
    tellNotice();
    followUp();
    if (written) {
        if (history_.waiting() && tellWaiting())
            ShowMessage(DialogKind::Notice,
                        WaitingText(history_, QStringLiteral("Il registro è aggiornato, ma")));
        return;
    }
    if (!alreadyTold())
        ShowMessage(DialogKind::Notice,
                    failureText(QStringLiteral("Il registro è aggiornato, ma")));
}
