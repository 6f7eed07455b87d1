#include "report/AlignmentSettings.h"

#include "register/Cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

// Plain bytes in, plain bytes out: the file is single-byte Windows-1252.
// Debian's header keeps the template bodies behind SI_IMPLEMENTATION (its
// library has only the converting variants); the upstream header ignores it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

constexpr char Section[] = "ALLINEA";

QString ValueOf(const CSimpleIniA& ini, const char* key)
{
    const char* value = ini.GetValue(Section, key, nullptr);
    if (value == nullptr)
        return QStringLiteral("0");
    // A byte-order mark at the start says the file is UTF-8.
    return ini.IsUnicode() ? QString::fromUtf8(value) : Cp1252::decode(value, qstrlen(value));
}

[[noreturn]] void SaveFailed(const QString& path, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("Unable to write to %1: %2")
                                 .arg(QDir::toNativeSeparators(path), reason)
                                 .toStdString());
}

} // namespace

QString SettingsFilePath()
{
    return SettingsFilePath(QCoreApplication::applicationDirPath());
}

QString SettingsFilePath(const QString& directory)
{
    return QDir(directory).filePath(QString::fromLatin1(SettingsFileName));
}

AlignmentSettings ParseAlignmentSettings(const QByteArray& bytes)
{
    // Multi-key mode keeps every copy of a repeated key, in file order, and
    // GetValue gives the first of them.
    CSimpleIniA ini(false, true, false);
    AlignmentSettings settings;
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        return settings;
    settings.edit1 = ValueOf(ini, "EDIT1");
    settings.edit2 = ValueOf(ini, "EDIT2");
    settings.editC = ValueOf(ini, "EDITC");
    return settings;
}

AlignmentSettings ReadAlignmentSettings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseAlignmentSettings(file.readAll());
}

QByteArray FormatAlignmentSettings(const AlignmentSettings& settings)
{
    QByteArray bytes;
    bytes += "[ALLINEA]\r\n";
    bytes += "EDITC=" + Cp1252::encode(settings.editC) + "\r\n";
    bytes += "EDIT1=" + Cp1252::encode(settings.edit1) + "\r\n";
    bytes += "EDIT2=" + Cp1252::encode(settings.edit2) + "\r\n";
    return bytes;
}

void WriteAlignmentSettings(const QString& path, const AlignmentSettings& settings)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        SaveFailed(path, file.errorString());
    const QByteArray bytes = FormatAlignmentSettings(settings);
    // At a full disk Qt 6.4 can take a short write for a whole one and
    // commit a cut file; the size on disk tells.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the disk took only part of it");
        file.cancelWriting();
        SaveFailed(path, reason);
    }
    if (!file.commit())
        SaveFailed(path, file.errorString());
}
