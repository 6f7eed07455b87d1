/*
 * Carries a failure's numeric code together with its message: the constructor given only a code
 * takes the text from textFor, where a code without a row falls back to its number, so 21 reads
 * "I/O error 21".
 */
#include "register/IoError.h"

IoError::IoError(int code) : IoError(code, textFor(code)) {}

IoError::IoError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}

std::string IoError::textFor(int code)
{
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case ReadBeyondEnd:
        return "Read beyond end of file";
    case DiskFull:
        return "Disk full";
    case PlantedLink:
        return "Symbolic link planted by another user";
    default:
        return "I/O error " + std::to_string(code);
    }
}
