#pragma once

#include "register/SlipFile.h"

// Brings a deleted slip back: STATO blank again, every other byte as it was.
enum class RestoreOutcome
{
    Restored,
    Changed, // the record on disk is no longer the deleted slip that was shown
};

// Under the register's lock: writes the record at index back live only when
// its 334 bytes still equal `seen`, a deleted slip. Register failures are raised.
RestoreOutcome RestoreSlip(SlipFile& file, qint64 index, const SlipRecord& seen);
