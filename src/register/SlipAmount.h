#pragma once

#include "amount/CentsRule.h"

#include <QtGlobal>

struct SlipRecord;

// The amount of a stored slip in cents, read by the cents rule of the amount
// library (a single cent digit is the tens).
namespace SlipAmount {

constexpr qint64 Invalid = NoAmount;

qint64 centsOf(const SlipRecord& record);

} // namespace SlipAmount
