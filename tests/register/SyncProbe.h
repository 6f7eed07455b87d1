#pragma once

// Watches the process's fsync calls: how many there were and how long the
// synced file was at each, so a test can tell a save reached the disk.
namespace SyncProbe {

struct Call
{
    int fd;
    long long size;           // of the file when it was synced
    unsigned long long inode; // of the file synced
};

void reset();
// The next fsync fails with `error` (ENOSPC: a disk found full only then).
void failNext(int error);
int count();
Call last();

} // namespace SyncProbe
