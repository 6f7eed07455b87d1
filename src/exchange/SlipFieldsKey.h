#pragma once

#include "register/SlipRecord.h"

#include <cstdint>

// A hash of the fields of a slip but its words, which follow from its
// amount, for finding it among others; SameSlipFields compares all thirteen.
std::uint64_t SlipFieldsKey(const SlipRecord& record);
bool SameSlipFields(const SlipRecord& a, const SlipRecord& b);
