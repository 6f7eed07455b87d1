/*
 * Adds one slip to a running total, testing NoAmount first because summing that minimum value
 * would ruin it.
 */
#include "amount/AmountTotal.h"

#include "amount/CentsRule.h"

void AmountTotal::add(std::int64_t cents, bool deleted)
{
    if (cents == NoAmount)
        ++unreadable;
    else if (deleted)
        deletedCents += cents;
    else
        liveCents += cents;
}
