#include "register/SlipRestore.h"

RestoreOutcome RestoreSlip(SlipFile& file, qint64 index, const SlipRecord& seen)
{
    if (!seen.isDeleted())
        return RestoreOutcome::Changed;
    const SlipFile::Replaced replaced = file.ReplaceSlip(index, seen, [&file] {
        // Exactly the two bytes a save writes there; nothing else is touched.
        file.CurrentSlip.bytes[0] = 1;
        file.CurrentSlip.bytes[1] = ' ';
    });
    return replaced == SlipFile::Replaced::Written ? RestoreOutcome::Restored
                                                   : RestoreOutcome::Changed;
}
