#pragma once

#include "amount/CentsRule.h"

#include <QString>

#include "register/SlipRecord.h"

// The amount of a stored slip in cents, read by the cents rule of the amount
// library (a single cent digit is the tens).
namespace SlipAmount {

constexpr qint64 Invalid = NoAmount;

qint64 centsOf(const SlipRecord& record);

// The words field as a list or an export shows it: as stored, but composed
// afresh for a slip stored with one cent digit, whose words name that digit
// ("/5"); stored words stay where the amount is no number.
QString shownWords(const SlipRecord& record);

// The slip as lists and exports show it: two cent digits and words to
// match for one stored with a single cent digit, the record as it is for
// any other.
SlipRecord asShown(const SlipRecord& record);

// A slip with no account and no amount (nothing, or zero): a blank form if
// printed.
bool isBlank(const SlipRecord& record);

} // namespace SlipAmount
