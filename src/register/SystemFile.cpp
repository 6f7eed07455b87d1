/*
 * Implements positioned reads and writes, flushing and closing on one open file, once with the
 * Windows API and once with POSIX calls; the preprocessor picks one. openExisting reports failure
 * by a null pointer and create by an exception, so an object in hand has an open handle until
 * close(). Offsets are passed with each transfer, so callers need not keep a file position. A full
 * disk shows as a short count from writeAt, while other write errors are thrown as IoError.
 */
#ifndef _WIN32
// Must come before every system header, which then make off_t 64 bits wide on 32-bit systems too;
// otherwise offsets past 2 GiB would not fit.
#define _FILE_OFFSET_BITS 64
#endif

#include "register/SystemFile.h"

#include "register/IoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

// The runtime's codes are Windows' own error numbers.
[[noreturn]] void raiseLast()
{
    // GetLastError holds the calling thread's latest error, so no other Windows call may come
    // between the failure and this one.
    throw IoError(static_cast<int>(GetLastError()));
}

HANDLE openHandle(const QString& path, DWORD disposition)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED at(qint64 offset)
{
    // Splits the offset into two 32-bit halves: 4294967301, which is 2^32 + 5, gives OffsetHigh 1
    // and Offset 5. The handle is opened without FILE_FLAG_OVERLAPPED, so the structure only
    // carries the position and the call still waits for the transfer.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<quint64>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(offset) >> 32);
    return where;
}

DWORD chunk(qint64 left)
{
    // ReadFile and WriteFile take a 32-bit count, so a longer length cast directly would lose its
    // high bits; 3 GiB goes in three pieces of 1 GiB.
    return static_cast<DWORD>(std::min<qint64>(left, 1 << 30));
}

} // namespace

SystemFile::~SystemFile()
{
    if (open_) {
        CloseHandle(handle_);
    }
}

std::unique_ptr<SystemFile> SystemFile::openExisting(const QString& path, int* error)
{
    HANDLE handle = openHandle(path, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        if (error) {
            *error = static_cast<int>(GetLastError());
        }
        return nullptr;
    }
    return std::unique_ptr<SystemFile>(new SystemFile(handle));
}

std::unique_ptr<SystemFile> SystemFile::create(const QString& path)
{
    HANDLE handle = openHandle(path, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) {
        raiseLast();
    }
    return std::unique_ptr<SystemFile>(new SystemFile(handle));
}

qint64 SystemFile::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) {
        raiseLast();
    }
    return size.QuadPart;
}

qint64 SystemFile::readAt(qint64 offset, void* data, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED where = at(offset + done);
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(data) + done, chunk(length - done), &got,
                      &where)) {
            // With an OVERLAPPED, a read that starts at the end of the file fails with this code
            // instead of giving zero bytes; both end in a short count.
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            raiseLast();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

qint64 SystemFile::writeAt(qint64 offset, const void* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        OVERLAPPED where = at(offset + done);
        DWORD put = 0;
        if (!WriteFile(handle_, static_cast<const char*>(data) + done, chunk(length - done), &put,
                       &where)) {
            const DWORD error = GetLastError();
            // No room ends the loop with what was written so far, so the caller must compare the
            // result with length.
            if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
                break;
            }
            throw IoError(static_cast<int>(error));
        }
        if (put == 0) {
            break;
        }
        done += put;
    }
    return done;
}

void SystemFile::sync()
{
    if (!FlushFileBuffers(handle_)) {
        raiseLast();
    }
}

void SystemFile::close()
{
    // Cleared first: if the close below fails and throws, the destructor must not close the handle
    // a second time.
    open_ = false;
    if (!CloseHandle(handle_)) {
        raiseLast();
    }
}

#else // POSIX

namespace {

// Translates common errno values to the Windows numbers, so that callers can test the same codes
// on either system. EISDIR, from opening a directory for writing, counts as access denied.
int codeOf(int error)
{
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    default:
        return error;
    }
}

[[noreturn]] void raise(int error)
{
    throw IoError(codeOf(error));
}

int openFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started later, the umask takes its bits
        // from 0666, and a signal during the open only means trying again.
        fd = ::open(name.constData(), flags | O_RDWR | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A file that did not exist needs its directory entry on disk too, or the
// first saved slip could vanish with the name after a power cut.
void syncDirectoryOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a directory that cannot be opened or synced raises nothing, and create still
    // succeeds.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool noRoom(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT) {
        return true;
    }
#endif
    // A file-size limit (EFBIG) counts as no room, just like a full disk; writeAt then stops short
    // instead of throwing.
    return error == ENOSPC || error == EFBIG;
}

} // namespace

SystemFile::~SystemFile()
{
    if (open_) {
        ::close(handle_);
    }
}

std::unique_ptr<SystemFile> SystemFile::openExisting(const QString& path, int* error)
{
    const int fd = openFile(path, 0);
    if (fd < 0) {
        if (error) {
            *error = codeOf(errno);
        }
        return nullptr;
    }
    return std::unique_ptr<SystemFile>(new SystemFile(fd));
}

std::unique_ptr<SystemFile> SystemFile::create(const QString& path)
{
    // Without O_EXCL or O_TRUNC, a file that is already there is opened with its contents kept.
    const int fd = openFile(path, O_CREAT);
    if (fd < 0) {
        // With O_CREAT the name itself would have been made: it is the
        // directory that is missing, the path that is not found.
        raise(errno == ENOENT ? ENOTDIR : errno);
    }
    // Owned before the directory is synced, so an exception there still closes the descriptor.
    std::unique_ptr<SystemFile> file(new SystemFile(fd));
    syncDirectoryOf(path);
    return file;
}

qint64 SystemFile::size() const
{
    struct stat info;
    if (::fstat(handle_, &info) != 0) {
        raise(errno);
    }
    return static_cast<qint64>(info.st_size);
}

qint64 SystemFile::readAt(qint64 offset, void* data, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(handle_, static_cast<char*>(data) + done, static_cast<size_t>(length - done),
                    static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            raise(errno);
        }
        // Zero from pread means the end of the file, so the count returned stays short.
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

qint64 SystemFile::writeAt(qint64 offset, const void* data, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t put =
            ::pwrite(handle_, static_cast<const char*>(data) + done,
                     static_cast<size_t>(length - done), static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (noRoom(errno)) {
                break;
            }
            raise(errno);
        }
        if (put == 0) {
            break;
        }
        done += put;
    }
    return done;
}

void SystemFile::sync()
{
    if (::fsync(handle_) != 0) {
        // Delayed allocation can find the disk full only now.
        if (noRoom(errno)) {
            // Thrown directly because codeOf has no case for these errors and would pass the raw
            // errno on.
            throw IoError(IoError::DiskFull);
        }
        raise(errno);
    }
}

void SystemFile::close()
{
    open_ = false;
    // Linux closes the descriptor even when close reports an error; no retry.
    if (::close(handle_) != 0 && errno != EINTR) {
        raise(errno);
    }
}

#endif
