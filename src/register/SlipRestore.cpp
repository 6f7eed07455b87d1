#include "register/SlipRestore.h"

std::optional<SlipRecord> RestoreSlip(SlipFile& file, qint64 index, const SlipRecord& seen)
{
    if (!seen.isDeleted())
        return std::nullopt;
    const SlipFile::Replaced replaced = file.ReplaceSlip(index, seen, [&file] {
        // Exactly the two bytes a save writes there; nothing else is touched.
        file.CurrentSlip.bytes[0] = 1;
        file.CurrentSlip.bytes[1] = ' ';
    });
    if (replaced != SlipFile::Replaced::Written)
        return std::nullopt;
    return file.CurrentSlip;
}
