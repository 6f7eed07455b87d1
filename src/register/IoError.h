#pragma once

#include <stdexcept>
#include <string>

// A failed register file operation: the runtime's code and its text.
class IoError : public std::runtime_error
{
public:
    explicit IoError(int code);
    IoError(int code, const std::string& text);

    int code() const noexcept { return code_; }

    // "File not found", "Disk full", ... and "I/O error %d" where no row fits.
    static std::string textFor(int code);

    static constexpr int FileNotFound = 2;
    // A folder on the way to the file is missing.
    static constexpr int PathNotFound = 3;
    static constexpr int AccessDenied = 5;
    // The device or the network share went away under the file (the
    // system's "device not ready").
    static constexpr int DeviceGone = 21;
    // Another program keeps a lock on the file that cannot be had.
    static constexpr int LockRefused = 33;
    static constexpr int ReadBeyondEnd = 100;
    static constexpr int DiskFull = 101;
    static constexpr int FileNotOpen = 103;
    // A link that another user planted in the register's place (IsPlantedLink).
    static constexpr int PlantedLink = 200;

private:
    int code_;
};
