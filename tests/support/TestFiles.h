#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>
#include <QTest>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Real files for the tests, written and read back whole.
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A register file of the records given, one after the other.
inline void WriteRecords(const QString& path, const QList<QByteArray>& records)
{
    WriteBytes(path, QByteArrayList(records).join());
}

// The whole file, or nothing when it cannot be read.
inline QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifndef _WIN32
// Lowers one of the process's limits until lifted or destroyed. For the file
// size, SIGXFSZ is ignored meanwhile, so that a write past the limit fails as
// on a full disk instead of killing the test.
class LoweredLimit
{
public:
    LoweredLimit(int resource, rlim_t soft) : resource_(resource)
    {
        getrlimit(resource_, &saved_);
        if (resource_ == RLIMIT_FSIZE)
            previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ok_ = setrlimit(resource_, &lowered) == 0;
    }
    ~LoweredLimit() { lift(); }
    LoweredLimit(const LoweredLimit&) = delete;
    LoweredLimit& operator=(const LoweredLimit&) = delete;

    void lift()
    {
        if (lifted_)
            return;
        setrlimit(resource_, &saved_);
        if (resource_ == RLIMIT_FSIZE)
            std::signal(SIGXFSZ, previous_);
        lifted_ = true;
    }
    bool ok() const { return ok_; }

private:
    int resource_;
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
    bool lifted_ = false;
};
#endif

#ifdef __linux__
// A file (or folder) this thread may read but not write, as on a read-only
// medium: its write bits go, and the thread drops a superuser's power to write
// anyway. Both come back when it is destroyed.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& path) : path_(path), permissions_(QFile::permissions(path))
    {
        QFile::setPermissions(
            path_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                       (permissions_ & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        ok_ = ok_ && syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ReadOnlyFile()
    {
        syscall(SYS_capset, &header_, saved_);
        QFile::setPermissions(path_, permissions_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool ok() const { return ok_; }

private:
    QString path_;
    QFile::Permissions permissions_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};
#endif
