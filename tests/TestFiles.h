#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

// Real files for the tests, written and read back whole.
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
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
