#include "SyncProbe.h"

#ifndef _WIN32

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int calls = 0;
int failWith = 0;
SyncProbe::Call lastCall{-1, -1, 0};
} // namespace

// Stands in for the C library's fsync in this test program and passes the
// call on to it.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    ++calls;
    if (::fstat(fd, &info) == 0) {
        lastCall = {fd, static_cast<long long>(info.st_size),
                    static_cast<unsigned long long>(info.st_ino)};
    } else {
        lastCall = {fd, -1, 0};
    }
    if (failWith != 0) {
        errno = failWith;
        failWith = 0;
        return -1;
    }
    return real(fd);
}

namespace SyncProbe {

void failNext(int error)
{
    failWith = error;
}

void reset()
{
    calls = 0;
    failWith = 0;
    lastCall = {-1, -1, 0};
}

int count()
{
    return calls;
}

Call last()
{
    return lastCall;
}

} // namespace SyncProbe

#endif
