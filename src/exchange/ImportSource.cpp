/*
 * Serves byte ranges of an import from one of two stores: an array held whole, or a file kept open
 * on the disk. A null file_ tells the array case apart, and each method branches on it. For a
 * file, view() answers from a window that it refills through read(), and read() alone takes the
 * lock. changed() compares the disk with the size and time noted at construction.
 */
#include "exchange/ImportSource.h"

#include "exchange/CsvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QDateTime ModifiedAt(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

ImportSource::ImportSource(QByteArray bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

ImportSource::ImportSource(const QString& path) : file_(std::make_unique<QFile>(path))
{
    // Taken before the file is opened, so a write that comes later shows up in changed() as a
    // different time.
    modified_ = ModifiedAt(path);
    if (!file_->open(QIODevice::ReadOnly))
        throw CsvError(QStringLiteral("Il file %1 non si può leggere: %2")
                           .arg(QDir::toNativeSeparators(path), file_->errorString()));
    size_ = file_->size();
}

ImportSource::~ImportSource() = default;

QByteArray ImportSource::read(qint64 offset, qint64 length) const
{
    // An offset past the end would make the length negative, hence the floor of 0. With 100 bytes,
    // 20 asked from 90 become 10.
    length = std::max<qint64>(0, std::min(length, size_ - offset));
    if (!file_)
        return bytes_.mid(offset, length);
    QByteArray out;
    // Seek and read share the file's one position, so a single lock must cover both.
    const std::lock_guard<std::mutex> lock(reading_);
    if (file_->seek(offset)) {
        out.resize(length);
        const qint64 got = file_->read(out.data(), length);
        // A short read counts as a failure and falls through to the throw.
        if (got == length)
            return out;
    }
    throw CsvError(QStringLiteral("Il file %1 non si può più leggere: %2")
                       .arg(QDir::toNativeSeparators(file_->fileName()), file_->errorString()));
}

QByteArrayView ImportSource::view(qint64 offset, qint64 length) const
{
    length = std::max<qint64>(0, std::min(length, size_ - offset));
    if (!file_)
        return QByteArrayView(bytes_).sliced(offset, length);
    if (windowAt_ < 0 || offset < windowAt_ || offset + length > windowAt_ + window_.size()) {
        // When read() throws, the old window and its offset both stay as they were and still
        // agree.
        window_ = read(offset, std::max(length, BlockBytes));
        windowAt_ = offset;
    }
    return QByteArrayView(window_).sliced(offset - windowAt_, length);
}

bool ImportSource::changed() const
{
    if (!file_)
        return false;
    const QFileInfo now(file_->fileName());
    return !now.exists() || now.size() != size_ ||
           now.fileTime(QFileDevice::FileModificationTime) != modified_;
}
