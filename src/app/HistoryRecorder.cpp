/*
 * Passes each change, import or print of slips to SlipHistory and turns the success flag it
 * returns into messages for the user. Register changes end in tell and prints in tellPrinted,
 * which differ in wording and in when they keep silent. Callers get no result back, so a failed
 * history write reaches only the user.
 */
#include "app/HistoryRecorder.h"

#include "shell/MessageDialogs.h"

#include <QFileInfo>

void HistoryRecorder::changed(HistoryKind kind, qint64 index, const SlipRecord* before,
                              const SlipRecord& after)
{
    // The write runs before tell is entered, so tell looks for a notice only after it. A new slip
    // has no earlier record to hash and passes 0.
    tell(history_.recordChange(kind, index, before ? RecordHash(*before) : 0, after));
}

void HistoryRecorder::imported(qint64 firstIndex, const QList<SlipRecord>& records,
                               const QString& fileName)
{
    tell(history_.recordImport(firstIndex, records, fileName));
}

void HistoryRecorder::printed(qint64 index, const SlipRecord* record, const QString& printer,
                              int copies, PrintKind kind, bool registerReadOnly)
{
    tellPrinted(history_.recordPrint(index, record, printer, copies, kind), registerReadOnly);
}

void HistoryRecorder::printedBatch(const std::vector<qint64>& indexes,
                                   const std::function<const SlipRecord&(int)>& recordOf,
                                   const QString& printer, int copies, PrintKind kind,
                                   bool registerReadOnly)
{
    // One call for the whole batch gives one flag, hence at most one failure message. The lambda
    // passes on the address of what recordOf refers to, so recordOf must return a reference to a
    // record that outlives the call, not to a temporary.
    tellPrinted(
        history_.recordPrints(
            indexes, [&](std::size_t k) { return &recordOf(int(k)); }, printer, copies, kind),
        registerReadOnly);
}

void HistoryRecorder::tellPrinted(bool written, bool registerReadOnly)
{
    // Comes before the early return, so a pending notice is shown even when the print was recorded
    // or the register is read-only.
    tellNotice();
    // Last year's slips on a read-only medium print as any others; that their
    // history cannot be kept there is no news at every print.
    if (written || registerReadOnly)
        return;
    ShowMessage(DialogKind::Notice,
                QStringLiteral("La stampa è fatta, ma lo storico dei bollettini (%1) non si è "
                               "potuto aggiornare:\r%2\rControllate che il file si possa "
                               "scrivere e che il disco non sia pieno.")
                    .arg(QFileInfo(history_.path()).fileName(), history_.lastError()));
}

void HistoryRecorder::tellNotice()
{
    const QString notice = history_.takeNotice();
    if (!notice.isEmpty())
        ShowMessage(DialogKind::Notice, notice);
}

void HistoryRecorder::tell(bool written)
{
    // Shown on success too: a notice can be waiting although this write went well.
    tellNotice();
    if (written)
        return;
    ShowMessage(DialogKind::Notice,
                QStringLiteral("Il registro è aggiornato, ma lo storico dei bollettini (%1) non "
                               "si è potuto aggiornare:\r%2\rControllate che il file si possa "
                               "scrivere e che il disco non sia pieno.")
                    .arg(QFileInfo(history_.path()).fileName(), history_.lastError()));
}
