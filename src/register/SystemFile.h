#pragma once

#include <QString>

#include <memory>

// The register's file as the operating system sees it: the only place where
// Linux and Windows differ. Errors are raised as IoError with the runtime's
// codes (2 not found, 3 bad path, 4 too many open files, 5 access denied,
// otherwise the system's own number).
class SystemFile
{
public:
    ~SystemFile(); // closes quietly if close() was not called
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    // An existing file, for reading and writing, not locked against other
    // processes. Null when it cannot be opened; the cause goes to *error.
    static std::unique_ptr<SystemFile> openExisting(const QString& path, int* error = nullptr);

    // Creates the file empty if it is not there. A file that is there keeps its
    // records: it may hold slips we only failed to open a moment ago.
    static std::unique_ptr<SystemFile> create(const QString& path);

    qint64 size() const;

    // Transfer whole lengths, looping over partial transfers. Reads return fewer
    // bytes only at the end of the file; writes only when the disk or the
    // file-size limit has no room for the rest.
    qint64 readAt(qint64 offset, void* data, qint64 length) const;
    qint64 writeAt(qint64 offset, const void* data, qint64 length);

    // Returns when everything written so far is on stable storage.
    void sync();

    void close();

private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit SystemFile(Handle handle) : handle_(handle) {}
    Handle handle_;
    bool open_ = true;
};
