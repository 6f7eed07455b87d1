#pragma once

#include <QtGlobal>

class QIODevice;

// Room on the disk kept ahead of a long write to a file, a stretch at a
// time: the system then finds the file's blocks once for many megabytes
// rather than for each page it is given, and an export of a million slips
// hands its file over about a third faster. The room past the last byte
// written is given back when the writing ends. Where the device is no file,
// or the system keeps no room this way, it does nothing; a disk without the
// room is left for the writes themselves to report.
class FileRoom
{
public:
    explicit FileRoom(QIODevice& device);
    ~FileRoom(); // gives back what was not used
    FileRoom(const FileRoom&) = delete;
    FileRoom& operator=(const FileRoom&) = delete;

    // Before `bytes` more are written at the device's position.
    void ahead(qint64 bytes);

private:
    int handle_ = -1;
    QIODevice& device_;
    qint64 kept_ = 0; // the end of the room kept so far
    bool refused_ = false;
};
