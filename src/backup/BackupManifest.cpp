/*
 * Converts a manifest to JSON and back, and tallies a register's figures from raw record bytes.
 * toJson and fromJson must use the same keys: a key that is absent reads back as zero or empty,
 * with no error. RegisterFigures::add accumulates, so a register can be passed in several runs of
 * whole records.
 */
#include "backup/BackupManifest.h"

#include "amount/AmountTotal.h"
#include "backup/BackupError.h"
#include "register/SlipAmount.h"
#include "register/SlipRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

QByteArray BackupManifest::toJson() const
{
    QJsonObject list;
    for (const auto& [name, file] : files) {
        list.insert(name,
                    QJsonObject{{QStringLiteral("byte"), file.size},
                                {QStringLiteral("sha256"), QString::fromLatin1(file.sha256)}});
    }
    // "programma" is the mark fromJson looks for before it accepts the text. The time is written
    // in UTC to whole seconds, so it does not depend on the time zone of the machine.
    const QJsonObject root{
        {QStringLiteral("programma"), QStringLiteral("ch8bis")},
        {QStringLiteral("formato"), format},
        {QStringLiteral("creata"), made.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("record"), records},
        {QStringLiteral("bollettini"), live},
        {QStringLiteral("centesimi"), liveCents},
        {QStringLiteral("cancellati"), deleted},
        {QStringLiteral("centesimi_cancellati"), deletedCents},
        {QStringLiteral("firma"), signature},
        {QStringLiteral("file"), list},
    };
    return QJsonDocument(root).toJson();
}

BackupManifest BackupManifest::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject root = document.object();
    if (!document.isObject() ||
        root.value(QStringLiteral("programma")).toString() != QLatin1String("ch8bis")) {
        throw BackupError(
            QStringLiteral("Il file non è una copia di sicurezza di questo programma."));
    }
    BackupManifest manifest;
    // A missing value reads as 0 and is accepted; just a number above Format is refused.
    manifest.format = root.value(QStringLiteral("formato")).toInt();
    if (manifest.format > Format) {
        throw BackupError(QStringLiteral("La copia è stata fatta da una versione più recente del "
                                         "programma: aggiornate il programma per usarla."));
    }
    // The text ends in "Z", so the time comes back in UTC and needs converting before it is shown
    // as local time.
    manifest.made =
        QDateTime::fromString(root.value(QStringLiteral("creata")).toString(), Qt::ISODate);
    // JSON numbers pass through a double, exact for whole numbers up to 2^53, about nine million
    // billion.
    const auto number = [&](const char* key) {
        return qint64(root.value(QLatin1String(key)).toDouble());
    };
    manifest.records = number("record");
    manifest.live = number("bollettini");
    manifest.liveCents = number("centesimi");
    manifest.deleted = number("cancellati");
    manifest.deletedCents = number("centesimi_cancellati");
    manifest.signature = root.value(QStringLiteral("firma")).toString();
    const QJsonObject list = root.value(QStringLiteral("file")).toObject();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const QJsonObject file = it.value().toObject();
        manifest.files[it.key()] = {qint64(file.value(QStringLiteral("byte")).toDouble()),
                                    file.value(QStringLiteral("sha256")).toString().toLatin1()};
    }
    return manifest;
}

// bytes must hold count whole records; a count of 0 changes nothing. For a live record of 1050
// cents and a deleted one of 200, records grows by 2, live and deleted by 1 each, liveCents by
// 1050 and deletedCents by 200.
void RegisterFigures::add(const std::uint8_t* bytes, qint64 count)
{
    SlipRecord record;
    AmountTotal total;
    for (qint64 k = 0; k < count; ++k) {
        std::copy_n(bytes + k * SlipRecordSize, SlipRecordSize, record.bytes.data());
        const bool deleted = record.isDeleted();
        total.add(SlipAmount::centsOf(record), deleted);
        ++records;
        // The local flag hides the field of the same name, hence "this->" for the counter.
        ++(deleted ? this->deleted : live);
    }
    liveCents += total.liveCents;
    deletedCents += total.deletedCents;
}
