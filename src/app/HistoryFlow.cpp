/*
 * Reads a slip and its history entries, then shows both in a modal dialog, or a notice in its
 * place when the entries cannot be read.
 */
#include "app/HistoryFlow.h"

#include "app/HistoryRecorder.h"
#include "app/SlipHistoryDialog.h"
#include "register/RegisterReader.h"
#include "shell/MessageDialogs.h"

HistoryFlow::HistoryFlow(QWidget* parent, RegisterReader& reader, HistoryRecorder& history)
    : parent_(parent), reader_(reader), history_(history)
{
}

void HistoryFlow::show(qint64 record)
{
    SlipRecord now;
    // A slip that cannot be read does not stop the history: the title falls back to the record
    // number and the lines are built with no present state to go by.
    const bool there = reader_.read(record, now);
    QList<HistoryEntry> entries;
    if (!history_.history().entriesOf(record, entries)) {
        if (history_.history().lastFailureIsHeld())
            ShowMessage(DialogKind::Notice,
                        QStringLiteral("Lo storico dei bollettini è in uso da un altro programma "
                                       "e ora non si può leggere.\rRiprovate fra poco, o chiudete "
                                       "il programma che lo tiene aperto."));
        else
            ShowMessage(DialogKind::Notice,
                        QStringLiteral("Lo storico dei bollettini non si può leggere:\r%1")
                            .arg(history_.history().lastError()));
        return;
    }
    // Told before the dialog, because exec() returns only when the user closes it.
    history_.tellNotice();
    SlipHistoryDialog dialog(there ? now.text(SlipField::NUMERO) : QString::number(record),
                             HistoryLines(entries, there ? &now : nullptr), parent_);
    dialog.exec();
}
