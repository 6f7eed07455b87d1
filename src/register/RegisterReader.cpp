#include "register/RegisterReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#ifndef _WIN32
#include <unistd.h>
#endif

static_assert(sizeof(SlipRecord) == SlipRecordSize, "records are read straight into the struct");

namespace {

constexpr qint64 BlockRecords = 3072; // about a megabyte
constexpr std::uintptr_t PageBytes = 4096;
constexpr std::uintptr_t AliasedBytes = 64;
static_assert(SlipRecordSize >= AliasedBytes);

} // namespace

RegisterReader::RegisterReader(QString path) : path_(std::move(path)) {}

bool RegisterReader::ensureOpen()
{
    if (file_.isOpen())
        return true;
    file_.setFileName(path_);
    return file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void RegisterReader::reopen()
{
    file_.close();
}

qint64 RegisterReader::count() const
{
    const RegisterStamp stamp = StampOf(path_);
    return stamp.exists ? stamp.size / SlipRecordSize : 0;
}

bool RegisterReader::read(qint64 index, SlipRecord& record)
{
    if (index < 0 || !ensureOpen())
        return false;
#ifndef _WIN32
    // One call for a slip read alone, as a table sorted by another column
    // reads a million of them, where a seek and a read would take two.
    char* into = reinterpret_cast<char*>(record.bytes.data());
    qint64 done = 0;
    while (done < SlipRecordSize) {
        const ssize_t got = ::pread(file_.handle(), into + done, std::size_t(SlipRecordSize - done),
                                    off_t(index * SlipRecordSize + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
#else
    if (!file_.seek(index * SlipRecordSize))
        return false;
    return file_.read(reinterpret_cast<char*>(record.bytes.data()), SlipRecordSize) ==
           SlipRecordSize;
#endif
}

qint64 RegisterReader::readBlock(qint64 first, qint64 records)
{
    // The system copies a block at half speed when the buffer lies a few
    // bytes past the file's place within a page (each store then seems to
    // overwrite the load after it); one record later it does not.
    block_.resize(std::size_t(records) + 1);
    const std::uintptr_t distance =
        (reinterpret_cast<std::uintptr_t>(block_.data()) - std::uintptr_t(first * SlipRecordSize)) %
        PageBytes;
    blockStart_ = distance > 0 && distance < AliasedBytes ? 1 : 0;
    if (!file_.seek(first * SlipRecordSize))
        return 0;
    const qint64 got =
        file_.read(reinterpret_cast<char*>(block_.data() + blockStart_), records * SlipRecordSize);
    return got < 0 ? 0 : got / SlipRecordSize;
}

void RegisterReader::scan(qint64 from, const Visit& visit, qint64 until)
{
    if (!ensureOpen())
        return;
    const qint64 count = std::min(this->count(), until);
    for (qint64 first = std::max<qint64>(from, 0); first < count;) {
        const qint64 got = readBlock(first, std::min(BlockRecords, count - first));
        for (qint64 k = 0; k < got; ++k)
            visit(first + k, block_[blockStart_ + std::size_t(k)]);
        if (got == 0)
            return;
        first += got;
    }
}

std::span<const SlipRecord> RegisterReader::block(qint64 first, qint64 records)
{
    if (first < 0 || records <= 0 || !ensureOpen())
        return {};
    const qint64 got = readBlock(first, std::min(records, BlockRecords));
    return {block_.data() + blockStart_, std::size_t(got)};
}

void RegisterReader::scanSome(std::span<const qint64> indices, const Visit& visit)
{
    scanSomeBlocks(indices,
                   [&](std::size_t from, std::size_t until, const SlipRecord* block, qint64 first) {
                       for (std::size_t k = from; k < until; ++k)
                           visit(indices[k], block[indices[k] - first]);
                   });
}

void RegisterReader::scanSomeBlocks(std::span<const qint64> indices, const VisitBlock& visit)
{
    if (!ensureOpen() || indices.empty())
        return;
    const qint64 count = this->count();
    std::size_t at = 0;
    while (at < indices.size()) {
        const qint64 first = indices[at];
        if (first < 0 || first >= count)
            return;
        // One read covers the next indices while they lie close together.
        std::size_t last = at;
        while (last + 1 < indices.size() && indices[last + 1] < count &&
               indices[last + 1] - first < BlockRecords)
            ++last;
        const qint64 span = indices[last] - first + 1;
        const qint64 got = readBlock(first, span);
        std::size_t until = at;
        while (until <= last && indices[until] - first < got)
            ++until;
        if (until > at)
            visit(at, until, block_.data() + blockStart_, first);
        if (until <= last)
            return; // the file ended early
        at = until;
    }
}
