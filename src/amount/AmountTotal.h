#pragma once

#include <cstdint>

// What a list of slips adds up to. Live and deleted slips are counted
// apart: a deleted slip is no payment, but the user who shows it may want to
// know what it held. Amounts that are no number are counted, not summed.
struct AmountTotal
{
    std::int64_t liveCents = 0;
    std::int64_t deletedCents = 0;
    std::int64_t unreadable = 0; // slips whose amount is no number

    // `cents` as SlipCents gives it, NoAmount included.
    void add(std::int64_t cents, bool deleted);
};
