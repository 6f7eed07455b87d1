#pragma once

#include "register/SlipRecord.h"

#include <cstdint>

// A hash of the thirteen fields of a slip, for finding it among others.
std::uint64_t SlipFieldsKey(const SlipRecord& record);
bool SameSlipFields(const SlipRecord& a, const SlipRecord& b);
