#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>

// What a copy says of itself, in "manifest.json" inside the zip: when it was
// made, the register's figures at that moment, and a checksum of every file
// it holds, so that a damaged or tampered copy is told before it is used.
struct BackupManifest
{
    static constexpr const char* FileName = "manifest.json";
    static constexpr int Format = 1; // a copy of a later format is refused

    struct File
    {
        qint64 size = 0;
        QByteArray sha256; // hex
    };

    int format = Format;
    QDateTime made;
    qint64 records = 0; // every record, deleted ones included
    qint64 live = 0;
    qint64 liveCents = 0;
    qint64 deleted = 0;
    qint64 deletedCents = 0;
    QString signature;             // of the files copied, as AutomaticCopies tells a change
    std::map<QString, File> files; // by the name inside the zip

    QByteArray toJson() const;
    // Throws BackupError for a text that is no manifest or of a later format.
    static BackupManifest fromJson(const QByteArray& json);
};

// The figures of a register's bytes, as a manifest holds them.
struct RegisterFigures
{
    qint64 records = 0;
    qint64 live = 0;
    qint64 liveCents = 0;
    qint64 deleted = 0;
    qint64 deletedCents = 0;

    void add(const std::uint8_t* bytes, qint64 records);
    bool operator==(const RegisterFigures&) const = default;
};
