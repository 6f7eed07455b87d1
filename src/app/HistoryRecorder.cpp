#include "app/HistoryRecorder.h"

#include "shell/MessageDialogs.h"

#include <QFileInfo>

namespace {

// A history this user may not write stays so for the run: told once, for
// every window, not at every save.
bool PermanentFailureTold = false;

} // namespace

bool HistoryRecorder::alreadyTold()
{
    if (!history_.lastFailureIsPermanent())
        return false;
    return std::exchange(PermanentFailureTold, true);
}

QString HistoryRecorder::failureText(const QString& done) const
{
    QString text = QStringLiteral("%1, ma lo storico dei bollettini (%2) non si è potuto "
                                  "aggiornare:\r%3\r")
                       .arg(done, QFileInfo(history_.path()).fileName(), history_.lastError());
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

void HistoryRecorder::changed(HistoryKind kind, qint64 index, const SlipRecord* before,
                              const SlipRecord& after)
{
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
                registerReadOnly);
}

void HistoryRecorder::printedBatch(const std::vector<qint64>& indexes,
                                   const std::function<const SlipRecord&(int)>& recordOf,
                                   const QString& printer, int copies, PrintKind kind,
                                   bool registerReadOnly, const QString& notPrinted)
{
    tellPrinted(history_.recordPrints(
                    indexes, [&](std::size_t k) { return &recordOf(int(k)); }, printer, copies,
                    kind, notPrinted),
                registerReadOnly);
}

void HistoryRecorder::tellPrinted(bool written, bool registerReadOnly)
{
    tellNotice();
    // Last year's slips on a read-only medium print as any others; that their
    // history cannot be kept there is no news at every print.
    if (written || registerReadOnly || alreadyTold())
        return;
    ShowMessage(DialogKind::Notice, failureText(QStringLiteral("La stampa è fatta")));
}

void HistoryRecorder::tellNotice()
{
    const QString notice = history_.takeNotice();
    if (!notice.isEmpty())
        ShowMessage(DialogKind::Notice, notice);
}

void HistoryRecorder::tell(bool written)
{
    tellNotice();
    if (written || alreadyTold())
        return;
    ShowMessage(DialogKind::Notice, failureText(QStringLiteral("Il registro è aggiornato")));
}
