// Reads "Allinea.ini" from arbitrary bytes: no crash, and what a
// Windows-1252 file reads as reads back the same after a save.
#include "page/AlignmentSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const AlignmentSettings read = ParseAlignmentSettings(bytes);

    // A file with a UTF-8 byte-order mark may hold characters that the
    // single-byte save turns into '?'; every other file must survive a save.
    if (!bytes.startsWith("\xEF\xBB\xBF") &&
        !(ParseAlignmentSettings(FormatAlignmentSettings(read)) == read))
        __builtin_trap();
    return 0;
}
