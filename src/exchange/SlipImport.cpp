#include "exchange/SlipImport.h"

#include "exchange/CsvText.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"

#include <QHash>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The rows of a batch as the register will hold them, but for their numbers,
// read again from the file in one pass.
QList<SlipRecord> BatchRecords(const ImportRows& rows, const QList<qint32>& included,
                               qsizetype from, qsizetype count)
{
    QList<SlipRecord> records(count);
    qsizetype k = 0;
    rows.readInOrder(included, from, count, [&](qsizetype i, const ImportRow& row) {
        SlipRecord& record = records[k++];
        record = row.record;
        record.setStored(SlipField::STATO, rows.deleted(i) ? "*" : " ");
    });
    return records;
}

// The batches made records on threads of their own, a few ahead of the
// register's writes, while the register takes the batch before: each batch
// is handed on whole and in order, or with the failure its reading met.
class BatchesAhead
{
public:
    BatchesAhead(const ImportRows& rows, const QList<qint32>& included, int batchRecords)
        : rows_(rows), included_(included), batchRecords_(std::max(1, batchRecords)),
          batches_((included.size() + batchRecords_ - 1) / batchRecords_),
          made_(std::size_t(batches_))
    {
        const int threads = batches_ < 2 ? 0 : int(std::min<qsizetype>(Threads, batches_));
        for (int t = 0; t < threads; ++t)
            threads_.emplace_back([this, t, threads] { make(t, threads); });
    }
    ~BatchesAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        for (std::thread& thread : threads_)
            thread.join();
    }
    BatchesAhead(const BatchesAhead&) = delete;
    BatchesAhead& operator=(const BatchesAhead&) = delete;

    // The records of the batch that begins at included[from], the next in
    // order; fails with the CsvError its reading met.
    QList<SlipRecord> take(qsizetype from, qsizetype count)
    {
        const qsizetype batch = from / batchRecords_;
        if (threads_.empty() || from % batchRecords_ != 0 || batch != taken_)
            return BatchRecords(rows_, included_, from, count);
        std::unique_lock<std::mutex> lock(mutex_);
        Made& made = made_[std::size_t(batch)];
        changed_.wait(lock, [&] { return made.done; });
        ++taken_;
        changed_.notify_all();
        Made out = std::move(made);
        made = Made();
        lock.unlock();
        if (out.failure)
            std::rethrow_exception(out.failure);
        return out.records;
    }

private:
    // Two beside the register's writes and the history's, which is slower.
    static constexpr int Threads = 1;
    struct Made
    {
        QList<SlipRecord> records;
        std::exception_ptr failure;
        bool done = false;
    };

    // Thread t makes batches t, t + threads, ..., no further than one each
    // ahead of the last one taken.
    void make(int t, int threads)
    {
        for (qsizetype batch = t; batch < batches_; batch += threads) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || batch < taken_ + threads; });
                if (stopping_)
                    return;
            }
            Made made;
            try {
                const qsizetype from = batch * batchRecords_;
                made.records =
                    BatchRecords(rows_, included_, from,
                                 std::min<qsizetype>(batchRecords_, included_.size() - from));
            } catch (...) {
                made.failure = std::current_exception();
            }
            made.done = true;
            const std::lock_guard<std::mutex> lock(mutex_);
            made_[std::size_t(batch)] = std::move(made);
            changed_.notify_all();
        }
    }

    const ImportRows& rows_;
    const QList<qint32>& included_;
    const qsizetype batchRecords_;
    const qsizetype batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Made> made_; // by batch
    qsizetype taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_; // last: started once the rest is made
};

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
#ifdef __GLIBC__
    // What the preview freed goes back to the system: the threads below
    // take their memory from heaps of their own, not from that.
    malloc_trim(0);
#endif
    BatchesAhead ahead(rows, included, batchRecords);
    qsizetype done = 0;
    while (done < included.size()) {
        QList<SlipRecord> batch;
        try {
            if (rows.fileChanged())
                throw CsvError(QString());
            batch = ahead.take(done, std::min<qsizetype>(batchRecords, included.size() - done));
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
