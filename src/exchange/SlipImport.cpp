#include "exchange/SlipImport.h"

#include "exchange/CsvText.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"

#include <QHash>

namespace {

// The rows of a batch as the register will hold them, but for their numbers.
QList<SlipRecord> BatchRecords(const ImportRows& rows, const QList<qint32>& included,
                               qsizetype from, qsizetype count)
{
    QList<SlipRecord> records;
    records.reserve(count);
    for (qsizetype k = from; k < from + count; ++k) {
        const qsizetype i = included[k];
        SlipRecord record = rows[i].record;
        record.setText(SlipField::STATO,
                       rows.deleted(i) ? QStringLiteral("*") : QStringLiteral(" "));
        records.append(record);
    }
    return records;
}

// The records of batches that follow one another in the register, handed on
// together: the history writes each group in one transaction.
class Acknowledged
{
public:
    Acknowledged(const std::function<void(qint64, const QList<SlipRecord>&)>& to, int most)
        : to_(to), most_(most)
    {
    }
    Acknowledged(const Acknowledged&) = delete;
    Acknowledged& operator=(const Acknowledged&) = delete;

    void add(qint64 first, const QList<SlipRecord>& records)
    {
        if (!to_)
            return;
        if (!held_.isEmpty() && first != first_ + held_.size())
            flush(); // another program's saves came between
        if (held_.isEmpty()) {
            first_ = first;
            held_.reserve(std::max<qsizetype>(most_, records.size()));
        }
        held_ += records;
        if (held_.size() >= most_)
            flush();
    }
    void flush()
    {
        if (held_.isEmpty())
            return;
        to_(first_, held_);
        held_.clear();
    }

private:
    const std::function<void(qint64, const QList<SlipRecord>&)>& to_;
    const int most_;
    qint64 first_ = -1;
    QList<SlipRecord> held_;
};

} // namespace

ImportOutcome
AppendImportedSlips(SlipFile& file, const ImportRows& rows, const QList<qint32>& included,
                    const std::function<void(qint64, const QList<SlipRecord>&)>& acknowledged,
                    const std::function<bool(qint64)>& progress, int batchRecords,
                    int acknowledgedRecords)
{
    ImportOutcome outcome;
    Acknowledged told(acknowledged, acknowledgedRecords);
    qsizetype done = 0;
    while (done < included.size()) {
        QList<SlipRecord> batch;
        try {
            if (rows.fileChanged())
                throw CsvError(QString());
            batch = BatchRecords(rows, included, done,
                                 std::min<qsizetype>(batchRecords, included.size() - done));
        } catch (const CsvError&) {
            outcome.failed = true;
            outcome.fileChanged = true;
            break;
        }
        QList<SlipRecord> records;
        qint64 first = -1;
        try {
            file.AppendSlipBatch(
                batch.size(), [&](qint64 k) { return batch[k]; }, &first, &records);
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
            told.add(first, records);
        }
        done += written;
        if (outcome.failed)
            break;
        if (progress && !progress(done) && done < included.size()) {
            outcome.cancelled = true;
            break;
        }
    }
    outcome.nextLine = done < included.size() ? rows.line(included[done]) : 0;
    told.flush();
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
    if (outcome.fileChanged)
        text = QStringLiteral("Importazione interrotta: il file è stato cambiato da un altro "
                              "programma dopo l'anteprima.");
    else if (outcome.cancelled)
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
    else if (outcome.nextLine > 0 && outcome.fileChanged)
        text += QStringLiteral("\nImportate di nuovo il file: l'anteprima mostrerà le righe come "
                               "sono ora, e quelle già aggiunte segnate \"già nel registro\".");
    else if (outcome.nextLine > 0)
        text += QStringLiteral("\nPer continuare, importate di nuovo lo stesso file: si riparte "
                               "dalla riga %1, e le righe già aggiunte sono segnate \"già nel "
                               "registro\" ed escluse.")
                    .arg(outcome.nextLine);
    return text;
}

QList<int> LinesAddedSince(const ImportPlan& plan, const QList<qint32>& included,
                           RegisterReader& reader)
{
    const std::vector<qint32> sameNow = SlipsInRegister(plan.rows, reader);
    QList<int> lines;
    for (const qsizetype i : included)
        if (plan.rows.sameAs(i) < 0 && sameNow[std::size_t(i)] >= 0)
            lines.append(plan.rows.line(i));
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
