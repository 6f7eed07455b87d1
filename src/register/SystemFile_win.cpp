/*
 * Gives positioned reads and writes, truncation, flushing and an exclusive lock on one open file
 * through the Win32 API. openExisting and create wrap a handle in a SystemFile, which owns it
 * until close or the destructor releases it. Reads and writes carry their own offset, so no call
 * depends on where the one before it ended. readAt and writeAt answer end of file and a full disk
 * with a short count; other failures there are thrown as IoError. isAt and SignatureOf look at
 * whatever file a path leads to now, which need not be the one held open.
 */
#include "register/SystemFile.h"

#include "register/IoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The runtime's codes are Windows' own error numbers.
[[noreturn]] void raiseLast()
{
    // Call this straight after the failed function: another Win32 call in between may replace the
    // thread's last error.
    throw IoError(static_cast<int>(GetLastError()));
}

std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Other programs may read and write the register while it is open, but not
// remove it or rename another file over it: no FILE_SHARE_DELETE.
HANDLE openHandle(const QString& path, DWORD disposition, DWORD access)
{
    // The temporary wide string lives to the end of this full expression, so its pointer stays
    // valid throughout CreateFileW.
    return CreateFileW(nativeName(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The lock covers one byte far beyond any register, so that it keeps no
// reader out (Windows locks are mandatory for the bytes they cover).
constexpr quint64 LockOffset = quint64(1) << 62;

// Splits a 64-bit offset into the two 32-bit halves Win32 wants. LockOffset, for example, becomes
// Offset 0 and OffsetHigh 0x40000000.
OVERLAPPED at(qint64 offset)
{
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<quint64>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(offset) >> 32);
    return where;
}

// Win32 counts bytes in a DWORD, so a longer transfer is cut into pieces of at most 1 GiB; 2.5 GiB
// takes at least three rounds of the caller's loop.
DWORD chunk(qint64 left)
{
    return static_cast<DWORD>(std::min<qint64>(left, 1 << 30));
}

} // namespace

SystemFile::~SystemFile()
{
    if (open_) {
        CloseHandle(handle_);
    }
}

std::unique_ptr<SystemFile> SystemFile::openExisting(const QString& path, Access access)
{
    HANDLE handle =
        openHandle(path, OPEN_EXISTING,
                   access == Access::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE);
    // Any failure to open gives null, not only a missing file; create throws instead.
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::unique_ptr<SystemFile>(new SystemFile(handle, access));
}

std::unique_ptr<SystemFile> SystemFile::create(const QString& path)
{
    // OPEN_ALWAYS keeps the content of a file that is already there and makes an empty one
    // otherwise.
    HANDLE handle = openHandle(path, OPEN_ALWAYS, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        raiseLast();
    }
    return std::unique_ptr<SystemFile>(new SystemFile(handle, Access::ReadWrite));
}

bool SystemFile::isAt(const QString& path) const
{
    BY_HANDLE_FILE_INFORMATION mine{};
    if (!GetFileInformationByHandle(handle_, &mine)) {
        raiseLast();
    }
    // With no links left the open file has been deleted, so no path can lead to it.
    if (mine.nNumberOfLinks == 0) {
        return false;
    }
    // Access 0 asks for the file's attributes only, not its data.
    HANDLE there = CreateFileW(nativeName(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (there == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION theirs{};
    const bool known = GetFileInformationByHandle(there, &theirs);
    CloseHandle(there);
    return known && theirs.dwVolumeSerialNumber == mine.dwVolumeSerialNumber &&
           theirs.nFileIndexHigh == mine.nFileIndexHigh &&
           theirs.nFileIndexLow == mine.nFileIndexLow;
}

void SystemFile::lock()
{
    OVERLAPPED where = at(qint64(LockOffset));
    // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the present holder lets go.
    if (!LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        raiseLast();
    }
}

void SystemFile::unlock()
{
    OVERLAPPED where = at(qint64(LockOffset));
    UnlockFileEx(handle_, 0, 1, 0, &where);
}

FileSignature SignatureOf(const QString& path)
{
    FileSignature signature;
    HANDLE there = CreateFileW(nativeName(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (there == INVALID_HANDLE_VALUE) {
        return signature;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(there, &info)) {
        // Set only once the details were read; otherwise the caller gets the signature as it was
        // constructed.
        signature.exists = true;
        signature.device = info.dwVolumeSerialNumber;
        signature.file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        signature.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        signature.modified = qint64((quint64(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                    info.ftLastWriteTime.dwLowDateTime);
        signature.changed = info.nNumberOfLinks;
    }
    CloseHandle(there);
    return signature;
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
            // With an explicit offset, reading at or past the end fails with this code, so it ends
            // the loop and not the program's work.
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

// Links on Windows need rights that a shared folder's users do not have.
bool IsPlantedLink(const QString&)
{
    return false;
}

void ShareLike(const QString&, const QString&) {}

void SystemFile::truncate(qint64 size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end)) {
        raiseLast();
    }
}

void SystemFile::close()
{
    // Cleared first, so that the destructor does not close the handle again if the throw below
    // happens.
    open_ = false;
    if (!CloseHandle(handle_)) {
        raiseLast();
    }
}
