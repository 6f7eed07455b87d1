#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

class QFile;

// The bytes of a file to import, kept in memory or read from the disk a
// block at a time, so that a preview of a million rows holds no more than
// where each row lies.
class ImportSource
{
public:
    explicit ImportSource(QByteArray bytes);
    // Fails with a CsvError when the file cannot be read.
    explicit ImportSource(const QString& path);
    ~ImportSource();
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

    qint64 size() const { return size_; }
    // Up to `length` bytes from `offset`, fewer at the end; fails with a
    // CsvError when the disk does not give them. Threads may read at once.
    QByteArray read(qint64 offset, qint64 length) const;
    // The same bytes in place, valid until the next call: rows read again
    // one after the other come from one block read from the disk. For one
    // thread at a time.
    QByteArrayView view(qint64 offset, qint64 length) const;
    // The file on the disk is no longer the one read: another program wrote it.
    bool changed() const;

    static constexpr qint64 BlockBytes = qint64(1) << 20;

private:
    QByteArray bytes_;
    std::unique_ptr<QFile> file_;
    mutable std::mutex reading_; // of file_
    qint64 size_ = 0;
    QDateTime modified_;
    mutable QByteArray window_; // of the file, from windowAt_
    mutable qint64 windowAt_ = -1;
};
