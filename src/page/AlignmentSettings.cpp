#include "page/AlignmentSettings.h"

#include "register/Cp1252.h"
#include "register/IoError.h"
#include "register/SystemFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <stdexcept>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Plain bytes in, plain bytes out: the file is single-byte Windows-1252.
// Debian's header keeps the template bodies behind SI_IMPLEMENTATION (its
// library has only the converting variants); the upstream header ignores it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

constexpr char Section[] = "ALLINEA";

// Far more than the three keys need; whatever lies beyond is not read.
constexpr qsizetype ReadLimit = qsizetype(16) * 1024;

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// A value between a pair of like quotes is read without them, as Windows reads it.
QByteArray WithoutQuotes(QByteArray value)
{
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString ValueOf(const CSimpleIniA& ini, const char* key)
{
    const char* value = ini.GetValue(Section, key, nullptr);
    if (value == nullptr)
        return QStringLiteral("0");
    const QByteArray bytes = WithoutQuotes(QByteArray(value));
    // A byte-order mark at the start says the file is UTF-8.
    return ini.IsUnicode() ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
}

// A file saved as "Unicode" by Notepad, which Windows reads as it reads its
// own, is read as UTF-8 with the mark that says so.
QByteArray WithoutUtf16(const QByteArray& bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return bytes;
    QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decode(QByteArrayView(bytes).sliced(2));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// What the reader would change (quotes, blanks at either end) is written quoted.
QByteArray AsWritten(const QString& text)
{
    const QByteArray bytes = Cp1252::encode(text);
    const bool changes =
        !bytes.isEmpty() && (bytes != bytes.trimmed() || WithoutQuotes(bytes) != bytes);
    return changes ? '"' + bytes + '"' : bytes;
}

// At most limit bytes of the file when it is a regular file (a link to one
// too); nothing for a FIFO, a device, a folder or a file that cannot be read.
// Never waits: a FIFO is not opened, and the open does not block.
std::optional<QByteArray> ReadRegularFile(const QString& path, qsizetype limit)
{
#ifdef _WIN32
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    // Something else may have taken the path's place since the look.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
#endif
}

[[noreturn]] void SaveFailed(const QString& path, const QString& reason,
                             SettingsSaveError::Cause cause = SettingsSaveError::Cause::Other)
{
    throw SettingsSaveError(cause, path, reason);
}

} // namespace

SettingsSaveError::SettingsSaveError(Cause cause, const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("Unable to write to %1: %2")
                             .arg(QDir::toNativeSeparators(path), reason)
                             .toStdString()),
      cause_(cause), path_(path), reason_(reason)
{
}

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
    const QByteArray data = WithoutUtf16(bytes);
    if (ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        return settings;
    settings.edit1 = ValueOf(ini, "EDIT1");
    settings.edit2 = ValueOf(ini, "EDIT2");
    settings.editC = ValueOf(ini, "EDITC");
    return settings;
}

AlignmentSettings ReadAlignmentSettings(const QString& path)
{
    std::optional<QByteArray> bytes = ReadRegularFile(path, ReadLimit + 1);
    if (!bytes)
        return {};
    // A longer file is read up to its last whole line within the limit, so
    // that no value is taken cut short.
    if (bytes->size() > ReadLimit) {
        bytes->truncate(ReadLimit);
        const qsizetype end = std::max(bytes->lastIndexOf('\n'), bytes->lastIndexOf('\r'));
        bytes->truncate(end + 1);
    }
    return ParseAlignmentSettings(*bytes);
}

QByteArray FormatAlignmentSettings(const AlignmentSettings& settings)
{
    QByteArray bytes;
    bytes += "[ALLINEA]\r\n";
    bytes += "EDITC=" + AsWritten(settings.editC) + "\r\n";
    bytes += "EDIT1=" + AsWritten(settings.edit1) + "\r\n";
    bytes += "EDIT2=" + AsWritten(settings.edit2) + "\r\n";
    return bytes;
}

void WriteAlignmentSettings(const QString& path, const AlignmentSettings& settings)
{
    // The save would replace the file the link leads to, another user's choice.
    if (IsPlantedLink(path))
        throw IoError(IoError::PlantedLink);
    // A FIFO, a device, a link to one or a link to nothing in the file's place
    // goes first (the save would write into it or fail); a regular file is
    // put there instead. A link to a regular file is followed.
    const QFileInfo existing(path);
    if ((existing.exists() && !existing.isFile() && !existing.isDir()) ||
        (existing.isSymLink() && !existing.exists()))
        QFile::remove(path);
    // A file made read-only is the user's word that it stays as it is; the
    // save would replace it all the same, being a new file put in its place.
    if (existing.isFile() && !(existing.permissions() & QFileDevice::WriteOwner))
        SaveFailed(path, QStringLiteral("read-only file"), SettingsSaveError::Cause::FileReadOnly);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const QFileInfo folder(existing.absolutePath());
        SaveFailed(path, file.errorString(),
                   !folder.isDir() || !folder.isWritable() || file.error() == QFileDevice::OpenError
                       ? SettingsSaveError::Cause::FolderReadOnly
                       : SettingsSaveError::Cause::Other);
    }
    const QByteArray bytes = FormatAlignmentSettings(settings);
    // At a full disk Qt 6.4 can take a short write for a whole one and
    // commit a cut file; the size on disk tells.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the disk took only part of it");
        file.cancelWriting();
        SaveFailed(path, reason, SettingsSaveError::Cause::DiskFull);
    }
    if (!file.commit())
        SaveFailed(path, file.errorString());
}
