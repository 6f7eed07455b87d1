#include "exchange/SlipImport.h"

#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"

#include <QHash>

ImportOutcome
AppendImportedSlips(SlipFile& file, const QList<const ImportRow*>& rows,
                    const std::function<void(qint64, const QList<SlipRecord>&)>& acknowledged,
                    const std::function<bool(qint64)>& progress, int batchRecords)
{
    ImportOutcome outcome;
    qsizetype done = 0;
    while (done < rows.size()) {
        const QList<const ImportRow*> batch = rows.mid(done, batchRecords);
        QList<SlipRecord> records;
        qint64 first = -1;
        try {
            file.AppendSlipBatch(
                batch.size(),
                [&](qint64 k) {
                    SlipRecord record = batch[k]->record;
                    record.setText(SlipField::STATO,
                                   batch[k]->deleted ? QStringLiteral("*") : QStringLiteral(" "));
                    return record;
                },
                &first, &records);
        } catch (const IoError& error) {
            outcome.failed = true;
            outcome.full = first >= 0 && first + records.size() >= SlipFile::MaxRecords;
            outcome.error = QString::fromStdString(error.what());
            outcome.errorCode = error.code();
            // The records written before the failure count once they are synced.
            try {
                if (!records.isEmpty())
                    file.SyncSlips();
            } catch (const IoError&) {
                records.clear();
            }
        }
        const qint64 written = records.size();
        if (written > 0) {
            if (outcome.firstIndex < 0)
                outcome.firstIndex = first;
            outcome.added += written;
            outcome.lastIndex = first + written - 1;
            if (acknowledged)
                acknowledged(first, records);
        }
        done += written;
        if (outcome.failed)
            break;
        if (progress && !progress(done) && done < rows.size()) {
            outcome.cancelled = true;
            break;
        }
    }
    outcome.nextLine = done < rows.size() ? rows[done]->line : 0;
    return outcome;
}

namespace {

// What the register's failure means for the one importing, in Italian, with
// the register's own text behind it for whoever is asked for help.
QString FailureReading(const ImportOutcome& outcome)
{
    const QString reading = KnownFailureReading(outcome.errorCode);
    if (reading.isEmpty())
        return outcome.error;
    return QStringLiteral("%1 (%2)").arg(reading, outcome.error);
}

} // namespace

QString ImportFailureMessage(const ImportOutcome& outcome)
{
    QString text;
    if (outcome.cancelled)
        text = QStringLiteral("Importazione interrotta.");
    else if (outcome.full) {
        QString full = RegisterFullReading();
        full[0] = full[0].toUpper();
        text = QStringLiteral("Importazione interrotta. %1.").arg(full);
    } else
        text = QStringLiteral("Importazione interrotta da un errore del registro: %1.")
                   .arg(FailureReading(outcome));
    if (outcome.added == 0)
        text += QStringLiteral("\nNessun bollettino è stato aggiunto.");
    else if (outcome.added == 1)
        text += QStringLiteral("\nÈ stato aggiunto 1 bollettino, N. %1.").arg(outcome.firstIndex);
    else
        text += QStringLiteral("\nSono stati aggiunti %1 bollettini, dal N. %2 al N. %3.")
                    .arg(outcome.added)
                    .arg(outcome.firstIndex)
                    .arg(outcome.lastIndex);
    if (outcome.nextLine > 0 && outcome.full)
        text += QStringLiteral("\nLe righe dalla riga %1 in poi non sono state aggiunte.")
                    .arg(outcome.nextLine);
    else if (outcome.nextLine > 0)
        text += QStringLiteral("\nPer continuare, importate di nuovo lo stesso file: si riparte "
                               "dalla riga %1, e le righe già aggiunte sono segnate \"già nel "
                               "registro\" ed escluse.")
                    .arg(outcome.nextLine);
    return text;
}

QList<int> LinesAddedSince(const ImportPlan& plan, const QList<const ImportRow*>& rows,
                           RegisterReader& reader)
{
    ImportPlan now = plan;
    MarkSlipsInRegister(now, reader);
    QHash<int, qint64> sameNow;
    for (const ImportRow& row : now.rows)
        sameNow.insert(row.line, row.sameAs);
    QList<int> lines;
    for (const ImportRow* row : rows)
        if (row->sameAs < 0 && sameNow.value(row->line, -1) >= 0)
            lines.append(row->line);
    return lines;
}

QString AddedMeanwhileMessage(const QList<int>& lines)
{
    // Ten lines at most, so that a whole file added twice fits on the screen.
    constexpr qsizetype Named = 10;
    QStringList numbers;
    for (qsizetype k = 0; k < lines.size() && k < Named; ++k)
        numbers << QString::number(lines[k]);
    QString which;
    if (lines.size() == 1)
        which = QStringLiteral("riga %1").arg(numbers.front());
    else if (lines.size() > Named)
        which = QStringLiteral("righe %1 e altre %2")
                    .arg(numbers.join(QStringLiteral(", ")))
                    .arg(lines.size() - Named);
    else
        which =
            QStringLiteral("righe %1 e %2")
                .arg(numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")), numbers.back());
    const QString count = QStringLiteral("%1 di questi bollettini").arg(lines.size());
    return QStringLiteral("Mentre l'anteprima era aperta, un'altra finestra o un altro programma "
                          "ha aggiunto al registro %1 (%2): nulla è stato importato, perché "
                          "non entrino due volte.\rImportate di nuovo il file: l'anteprima li "
                          "segnerà \"già nel registro\".")
        .arg(count, which);
}
