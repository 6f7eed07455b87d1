#pragma once

#include <QString>

#include <memory>

// What tells one state of the file at a path from another: which file it is,
// its size and the times of its last change. Cheap to take, once per check.
struct FileSignature
{
    bool exists = false;
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds, or the system's finest unit
    qint64 changed = 0;

    bool operator==(const FileSignature&) const = default;
    // The same file, under whatever name or in whatever state each was taken.
    bool sameFileAs(const FileSignature& other) const
    {
        return exists && other.exists && device == other.device && file == other.file;
    }
};

FileSignature SignatureOf(const QString& path);

// True when path is a symbolic link that another user made to a file that is
// not theirs, or to nothing: in a folder others may write in, a link planted
// there so that our saves overwrite a file of ours. Such a link is neither
// opened nor replaced (IoError::PlantedLink); a link we made, or one to its
// maker's own file, is followed. Always false on Windows.
bool IsPlantedLink(const QString& path);

// Gives a file of ours the group of `model` and every read and write bit
// that `model` grants and it lacks: a file made beside the register is
// shared as the register is, whatever the umask. Never takes a bit away;
// does nothing to another user's file, to a link, or on Windows.
void ShareLike(const QString& path, const QString& model);

// The register's file as the operating system sees it: the only place where
// Linux and Windows differ. Errors are raised as IoError with the runtime's
// codes (2 not found, 3 bad path, 4 too many open files, 5 access denied,
// otherwise the system's own number). A planted link (IsPlantedLink) is not
// opened: openExisting gives null for it, create raises IoError::PlantedLink.
class SystemFile
{
public:
    enum class Access
    {
        ReadWrite,
        ReadOnly,
    };

    ~SystemFile(); // closes quietly if close() was not called
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // An existing file, not locked against other processes; on Windows it
    // cannot be removed or renamed while open. Null when it cannot be opened.
    static std::unique_ptr<SystemFile> openExisting(const QString& path, Access access);

    // Creates the file empty if it is not there, for reading and writing. A
    // file that is there keeps its records: it may hold slips we only failed
    // to open a moment ago.
    static std::unique_ptr<SystemFile> create(const QString& path);

    bool readOnly() const { return access_ == Access::ReadOnly; }

    qint64 size() const;

    // Transfer whole lengths, looping over partial transfers. Reads return fewer
    // bytes only at the end of the file; writes only when the disk or the
    // file-size limit has no room for the rest.
    qint64 readAt(qint64 offset, void* data, qint64 length) const;
    qint64 writeAt(qint64 offset, const void* data, qint64 length);

    // Returns when everything written so far is on stable storage, and the
    // name of a file just created with it.
    void sync();

    // Cuts the file to `size` bytes.
    void truncate(qint64 size);

    // True while this file is still the one found at path and has a name at
    // all: false once another program removed it or renamed a file over it.
    bool isAt(const QString& path) const;

    // An exclusive lock that other processes, and other opens of the file in
    // this one, respect: waits until it is had. Only on a file open for writing.
    void lock();
    void unlock();

    void close();

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    SystemFile(Handle handle, Access access) : handle_(handle), access_(access) {}
    Handle handle_;
    Access access_;
    bool open_ = true;
    QString unsyncedName_; // a new file whose directory entry is not on disk yet
};
