/*
 * Shortens a file between two reads by defining pread and pread64 in the test program, ahead of
 * the C library's. cutBeforeRead sets a countdown shared by both wrappers, which counts reads of
 * any file; the real read follows the cut.
 */
#include "support/CutProbe.h"

#ifndef _WIN32

#include <QFile>

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
QByteArray target;
long long cutSize = 0;
int readsLeft = 0;
bool done = false;

void beforeRead()
{
    // Set to 2, the first read leaves 1, the second reaches 0 and cuts; later reads find 0 and
    // pass.
    if (readsLeft > 0 && --readsLeft == 0) {
        done = ::truncate(target.constData(), cutSize) == 0;
    }
}
} // namespace

// Stand in for the C library's positioned reads in this test program and
// pass the call on to them.
extern "C" ssize_t pread(int fd, void* buffer, size_t length, off_t offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    beforeRead();
    return real(fd, buffer, length, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t length, off64_t offset)
{
    using Pread = ssize_t (*)(int, void*, size_t, off64_t);
    static const Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
    beforeRead();
    return real(fd, buffer, length, offset);
}

namespace CutProbe {

void cutBeforeRead(const QString& path, long long size, int reads)
{
    target = QFile::encodeName(path);
    cutSize = size;
    readsLeft = reads;
    done = false;
}

bool cut()
{
    return done;
}

} // namespace CutProbe

#endif
