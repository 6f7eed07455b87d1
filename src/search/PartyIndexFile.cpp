#include "search/PartyIndexFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

constexpr char FileName[] = "salvatox1.nomi";
// Far above what 100,000 names of each kind take: anything longer is no index.
constexpr qint64 MostBytes = qint64(256) << 20;
// Longer than any tick of a file system's clock.
constexpr qint64 StillMs = 2000;

} // namespace

namespace PartyIndexFile {

QString PathFor(const QString& registerPath)
{
    return QFileInfo(registerPath).dir().filePath(QString::fromLatin1(FileName));
}

bool Load(PartyIndex& index, const QString& registerPath)
{
    const QString path = PathFor(registerPath);
    const QFileInfo info(path);
    // Only a regular file: a FIFO put there would hold the reading forever.
    if (!info.isFile() || info.size() > MostBytes)
        return index.restore({});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return index.restore({});
    // Read in one go into room of its size: a file grown since is no index.
    const qint64 size = info.size();
    const auto bytes = std::make_unique_for_overwrite<char[]>(std::size_t(size) + 1);
    const qint64 got = file.read(bytes.get(), size + 1);
    if (got != size)
        return index.restore({});
    return index.restore(std::string_view(bytes.get(), std::size_t(size)));
}

bool Save(const std::string& bytes, const QString& registerPath)
{
    QSaveFile file(PathFor(registerPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool StillWhenStamped(const QString& registerPath)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfo info(registerPath);
    if (!info.exists())
        return true;
    const QDateTime last = std::max(info.fileTime(QFileDevice::FileModificationTime),
                                    info.fileTime(QFileDevice::FileMetadataChangeTime));
    return last.isValid() && last.msecsTo(now) >= StillMs;
}

} // namespace PartyIndexFile
