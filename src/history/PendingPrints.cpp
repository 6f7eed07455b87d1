/*
 * Keeps the print jobs still under way as a JSON list in a file beside the register. take() and
 * add() both lock, load the list, change it and store it whole, so two programs cannot overwrite
 * each other's changes. load() and store() take no lock themselves: a caller that reads, changes
 * and writes back needs the lock around all three steps.
 */
#include "history/PendingPrints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr char FileName[] = "salvatox1.stampe";

// These words are what the file holds, so changing one would make KindOf read jobs already kept as
// Stampa.
QString KindKey(PrintKind kind)
{
    switch (kind) {
    case PrintKind::Stampa:
        return QStringLiteral("stampa");
    case PrintKind::Serie:
        return QStringLiteral("serie");
    case PrintKind::Pdf:
        return QStringLiteral("pdf");
    }
    return QStringLiteral("stampa");
}

// The way back from KindKey; a missing or unknown word counts as Stampa.
PrintKind KindOf(const QString& key)
{
    if (key == QLatin1String("serie"))
        return PrintKind::Serie;
    if (key == QLatin1String("pdf"))
        return PrintKind::Pdf;
    return PrintKind::Stampa;
}

// Held for a read and a write of a small file: a program that waits longer
// tries again at its next look.
constexpr int LockWithinMs = 2000;

} // namespace

PendingPrints::PendingPrints(const QString& registerPath) : path_(PathFor(registerPath)) {}

QString PendingPrints::PathFor(const QString& registerPath)
{
    return QFileInfo(registerPath).dir().filePath(QString::fromLatin1(FileName));
}

std::vector<PendingPrint> PendingPrints::load() const
{
    std::vector<PendingPrint> jobs;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return jobs;
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).object()["jobs"].toArray();
    for (const auto& value : saved) {
        const QJsonObject object = value.toObject();
        PendingPrint job;
        job.job = object["job"].toInt();
        job.printer = object["printer"].toString();
        // A missing number gives 1, and 0 or a negative one is raised to 1, so a job read back has
        // at least one copy.
        job.copies = std::max(1, object["copies"].toInt(1));
        job.kind = KindOf(object["kind"].toString());
        for (const auto& slipValue : object["slips"].toArray()) {
            const QJsonObject slipObject = slipValue.toObject();
            PrintedSlip slip;
            // JSON numbers are doubles, exact for whole numbers up to 2^53; a missing index gives
            // -1.
            slip.index = qint64(slipObject["index"].toDouble(-1));
            slip.payee = slipObject["payee"].toString();
            const QByteArray bytes =
                QByteArray::fromBase64(slipObject["record"].toString().toLatin1());
            // The size is checked first because memcpy takes exactly SlipRecordSize bytes and
            // would read past the end of a shorter text. A slip that fails keeps its payee but has
            // no record.
            if (bytes.size() == SlipRecordSize) {
                SlipRecord record;
                std::memcpy(record.bytes.data(), bytes.constData(), SlipRecordSize);
                slip.record = record;
            } else {
                slip.index = -1; // known no more as a slip of the register
            }
            job.slips.push_back(std::move(slip));
        }
        // A missing or unreadable number reads as 0, and such a job is dropped: take() could not
        // match it to a job of the print system.
        if (job.job > 0)
            jobs.push_back(std::move(job));
    }
    return jobs;
}

bool PendingPrints::store(const std::vector<PendingPrint>& jobs)
{
    lastError_.clear();
    if (jobs.empty()) {
        // A file that is already gone counts as success, as there is nothing left to remove.
        if (!QFile::exists(path_) || QFile::remove(path_))
            return true;
        QFile file(path_);
        lastError_ = file.errorString();
        return false;
    }
    QJsonArray saved;
    for (const PendingPrint& job : jobs) {
        QJsonArray slips;
        for (const PrintedSlip& slip : job.slips) {
            QJsonObject object{{"index", double(slip.index)}, {"payee", slip.payee}};
            // Without a record the key is left out, and load() then gives the slip back with index
            // -1, whatever index was written.
            if (slip.record)
                object["record"] = QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(slip.record->bytes.data()),
                               SlipRecordSize)
                        .toBase64());
            slips.append(object);
        }
        saved.append(QJsonObject{{"job", job.job},
                                 {"printer", job.printer},
                                 {"copies", job.copies},
                                 {"kind", KindKey(job.kind)},
                                 {"slips", slips}});
    }
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failure in
    // any of the three steps leaves the earlier list as it was.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{"jobs", saved}}).toJson(QJsonDocument::Compact)) <
            0 ||
        !file.commit()) {
        lastError_ = file.errorString();
        return false;
    }
    return true;
}

PendingPrints::Taken PendingPrints::take(int job)
{
    // The lock is a file of its own, since store() replaces or removes the one at path_. It is let
    // go when the method returns, by whichever way.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWithinMs))
        return Taken::Busy;
    // Read only once the lock is held: of two programs ending the same job, the second then finds
    // it gone and gets Elsewhere, so the job is not recorded twice.
    std::vector<PendingPrint> jobs = load();
    const auto held = std::find_if(jobs.begin(), jobs.end(),
                                   [&](const PendingPrint& kept) { return kept.job == job; });
    if (held == jobs.end())
        return Taken::Elsewhere;
    jobs.erase(held);
    // When the store fails the job is still in the file, and a later take() can find it.
    return store(jobs) ? Taken::Here : Taken::NotKept;
}

bool PendingPrints::add(const PendingPrint& job)
{
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWithinMs)) {
        lastError_ = QStringLiteral("Il file è in uso da un altro programma.");
        return false;
    }
    std::vector<PendingPrint> jobs = load();
    // A job number stands in the file once: with jobs 7 and 9 kept, adding a new 7 leaves 9 and
    // the new 7.
    std::erase_if(jobs, [&](const PendingPrint& kept) { return kept.job == job.job; });
    jobs.push_back(job);
    return store(jobs);
}
