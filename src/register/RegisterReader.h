#pragma once

#include "register/SlipRecord.h"
#include "register/SystemFile.h"

#include <QFile>
#include <QString>

#include <functional>
#include <limits>
#include <span>
#include <vector>

// One state of the register file: a save makes it longer, a change or a
// delete gives it a new modification time, a file put in its place another
// identity.
using RegisterStamp = FileSignature;
inline RegisterStamp StampOf(const QString& path)
{
    return SignatureOf(path);
}

// The register read on its own handle, for the windows that search and offer
// what it holds: never touches the record buffer the register operations work
// in, never writes. A file shorter than it was counted ends a scan quietly.
class RegisterReader
{
public:
    explicit RegisterReader(QString path);

    const QString& path() const { return path_; }
    qint64 count() const; // whole records now in the file

    // The record at index; false when it is not (or no longer) there.
    bool read(qint64 index, SlipRecord& record);

    using Visit = std::function<void(qint64 index, const SlipRecord& record)>;
    // Records from `from` to the end, or up to `until`, in large blocks.
    void scan(qint64 from, const Visit& visit, qint64 until = std::numeric_limits<qint64>::max());
    // The records at the given indices, ascending, in large blocks.
    void scanSome(std::span<const qint64> indices, const Visit& visit);
    // The same a block at a time: indices[from .. until) were read, the
    // record at indices[k] being block[indices[k] - first], valid during the call.
    using VisitBlock = std::function<void(std::size_t from, std::size_t until,
                                          const SlipRecord* block, qint64 first)>;
    void scanSomeBlocks(std::span<const qint64> indices, const VisitBlock& visit);

    // The records from `first` on, `records` of them at most (a megabyte's
    // worth at most), read in one go: fewer where the file ends. Valid until
    // the next read.
    std::span<const SlipRecord> block(qint64 first, qint64 records);

    // Drops the handle: the next read opens the file by its name again.
    void reopen();

private:
    bool ensureOpen();
    qint64 readBlock(qint64 first, qint64 records);

    QString path_;
    QFile file_;
    std::vector<SlipRecord> block_;
    std::size_t blockStart_ = 0; // where the last block read begins in block_
};
