#define _FILE_OFFSET_BITS 64 // NOLINT(bugprone-reserved-identifier): the C library reads it

#include "register/SystemFile.h"

#include "register/IoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // A memory stick pulled out, a network share gone: EIO is 5 too, and
    // would read as a protected file.
    case EIO:
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return IoError::DeviceGone;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return IoError::DiskFull;
    case EAGAIN:
    case EDEADLK:
        return IoError::LockRefused;
    default:
        return error;
    }
}

[[noreturn]] void raise(int error)
{
    throw IoError(codeOf(error));
}

int openName(const QByteArray& name, int flags)
{
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A link is followed when we made it, or when it leads to its maker's own
// file; one that another user planted to a file of someone else's (ours, in
// the attack it serves) or to nothing is not.
bool TrustedLink(const struct stat& link, const struct stat* target)
{
    return link.st_uid == ::geteuid() || (target && target->st_uid == link.st_uid);
}

// Opens without following a planted link: -1 with errno ELOOP for one. The
// target is judged on the file actually opened, and the link looked at again
// after the open, so that a link swapped meanwhile is no way round.
int openFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = openName(name, flags | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) {
        return fd;
    }
    struct stat link;
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    // A link of another user's to nothing makes no file where it points.
    const bool ours = link.st_uid == ::geteuid();
    fd = openName(name, ours ? flags : flags & ~O_CREAT);
    if (fd < 0) {
        if (!ours && errno == ENOENT) {
            errno = ELOOP;
        }
        return -1;
    }
    struct stat target;
    struct stat again;
    struct stat there;
    if (::fstat(fd, &target) != 0 || ::lstat(name.constData(), &again) != 0 ||
        ::stat(name.constData(), &there) != 0 || !S_ISLNK(again.st_mode) ||
        again.st_ino != link.st_ino || again.st_uid != link.st_uid ||
        there.st_dev != target.st_dev || there.st_ino != target.st_ino ||
        !TrustedLink(again, &target)) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

// The whole file, as an open-file-description lock where the system has
// them: two opens in one process exclude each other too, and the lock
// travels over network file systems.
int lockFile(int fd, short type, bool wait)
{
#ifdef F_OFD_SETLKW
    struct flock range
    {
    };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
#else
    return ::flock(fd, type == F_UNLCK ? LOCK_UN : LOCK_EX);
#endif
}

// A file that did not exist needs its directory entry on disk too, or the
// first saved slip could vanish with the name after a power cut.
void syncDirectoryOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    return error == ENOSPC || error == EFBIG;
}

} // namespace

SystemFile::~SystemFile()
{
    if (open_) {
        ::close(handle_);
    }
}

std::unique_ptr<SystemFile> SystemFile::openExisting(const QString& path, Access access)
{
    if (access == Access::ReadWrite) {
        const int fd = openFile(path, O_RDWR);
        return fd < 0 ? nullptr : std::unique_ptr<SystemFile>(new SystemFile(fd, access));
    }
    // Only a plain file is a register to read: a directory would open for
    // reading too, and a pipe would wait for a writer.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<SystemFile> file(new SystemFile(fd, access));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<SystemFile> SystemFile::create(const QString& path)
{
    const int fd = openFile(path, O_CREAT | O_RDWR);
    if (fd < 0) {
        if (errno == ELOOP) {
            throw IoError(IoError::PlantedLink);
        }
        // With O_CREAT the name itself would have been made: it is the
        // directory that is missing, the path that is not found.
        raise(errno == ENOENT ? ENOTDIR : errno);
    }
    std::unique_ptr<SystemFile> file(new SystemFile(fd, Access::ReadWrite));
    // Put on disk with the first record: an empty register is no slip to lose,
    // and the program starts without waiting for the disk.
    file->unsyncedName_ = path;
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
    if (!unsyncedName_.isEmpty()) {
        syncDirectoryOf(unsyncedName_);
        unsyncedName_.clear();
    }
    if (::fsync(handle_) != 0) {
        // Delayed allocation can find the disk full only now.
        if (noRoom(errno)) {
            throw IoError(IoError::DiskFull);
        }
        raise(errno);
    }
}

bool SystemFile::isAt(const QString& path) const
{
    struct stat mine;
    if (::fstat(handle_, &mine) != 0) {
        raise(errno);
    }
    if (mine.st_nlink == 0) {
        return false;
    }
    struct stat theirs;
    if (::stat(QFile::encodeName(path).constData(), &theirs) != 0) {
        return false;
    }
    return theirs.st_dev == mine.st_dev && theirs.st_ino == mine.st_ino;
}

void SystemFile::lock()
{
    while (lockFile(handle_, F_WRLCK, true) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // A file system that keeps no locks (some network mounts) still
        // takes the save: one user at a time there, as before.
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            return;
        }
        raise(errno);
    }
}

void SystemFile::unlock()
{
    lockFile(handle_, F_UNLCK, false);
}

FileSignature SignatureOf(const QString& path)
{
    FileSignature signature;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return signature;
    }
    signature.exists = true;
    signature.device = info.st_dev;
    signature.file = info.st_ino;
    signature.size = info.st_size;
    signature.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    signature.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return signature;
}

bool IsPlantedLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link;
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return false;
    }
    struct stat target;
    return !TrustedLink(link, ::stat(name.constData(), &target) == 0 ? &target : nullptr);
}

void ShareLike(const QString& path, const QString& model)
{
    struct stat shared;
    struct stat mine;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(QFile::encodeName(model).constData(), &shared) != 0 ||
        ::lstat(name.constData(), &mine) != 0 || !S_ISREG(mine.st_mode) ||
        mine.st_uid != ::geteuid()) {
        return;
    }
    // By name and never through a link: a descriptor opened and closed here
    // would drop the locks SQLite holds on the same file.
    if (mine.st_gid != shared.st_gid && ::lchown(name.constData(), uid_t(-1), shared.st_gid) != 0) {
        return; // only a group we belong to is ours to give; the bits follow it
    }
    const mode_t wanted = (mine.st_mode | (shared.st_mode & 0666)) & 07777;
    if (wanted != (mine.st_mode & 07777)) {
        // A file system that keeps no such bits refuses: the file stays as it is.
        [[maybe_unused]] const int refused =
            ::fchmodat(AT_FDCWD, name.constData(), wanted, AT_SYMLINK_NOFOLLOW);
    }
}

void SystemFile::truncate(qint64 size)
{
    int result;
    do {
        result = ::ftruncate(handle_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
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
