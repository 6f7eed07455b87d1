#pragma once

#include "register/SlipFile.h"

#include <optional>

// Brings a deleted slip back: STATO blank again, every other byte as it was.
// Under the register's lock: writes the record at index back live only when
// its 334 bytes still equal `seen`, a deleted slip, and returns the record as
// written; nothing when the record on disk is no longer the deleted slip that
// was shown. Register failures are raised.
std::optional<SlipRecord> RestoreSlip(SlipFile& file, qint64 index, const SlipRecord& seen);
