#include "exchange/FileRoom.h"

#include <QFileDevice>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Kept 32 MB at a time: a few calls for a file of a million slips.
constexpr qint64 RoomStep = qint64(32) << 20;

} // namespace

FileRoom::FileRoom(QIODevice& device) : device_(device)
{
#ifdef Q_OS_LINUX
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        handle_ = file->handle();
#endif
}

FileRoom::~FileRoom()
{
#ifdef Q_OS_LINUX
    if (handle_ < 0 || kept_ == 0)
        return;
    // The file ends at its last byte written, with no room kept past it.
    static_cast<QFileDevice&>(device_).flush();
    struct stat written = {};
    if (::fstat(handle_, &written) == 0) {
        // Nothing lost if it fails: only the room stays taken.
        const int trimmed = ::ftruncate(handle_, written.st_size);
        Q_UNUSED(trimmed);
    }
#endif
}

void FileRoom::ahead(qint64 bytes)
{
#ifdef Q_OS_LINUX
    if (handle_ < 0 || refused_)
        return;
    const qint64 from = std::max(kept_, device_.pos());
    const qint64 end = device_.pos() + bytes;
    if (end <= kept_)
        return;
    const qint64 until = std::max(end, from + RoomStep);
    // The size stays that of the bytes written: a failure leaves no gap.
    if (::fallocate(handle_, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(until - from)) == 0)
        kept_ = until;
    else
        refused_ = true;
#else
    Q_UNUSED(bytes);
#endif
}
