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
int count();
Call last();

} // namespace SyncProbe
