/*
 * Hashes a slip's stored fields into one number and compares two slips field by field, since equal
 * hashes alone don't prove equal slips.
 */
#include "exchange/SlipFieldsKey.h"

#include <string_view>

std::uint64_t SlipFieldsKey(const SlipRecord& record)
{
    std::uint64_t h = 1469598103934665603ull;
    for (SlipField field : SlipFieldsInCopyOrder()) {
        if (field == SlipField::IMPLETT)
            continue; // the words follow from the amount
        const std::string_view s = record.stored(field);
        // The length goes in before the bytes, so "ab", "c" and "a", "bc" feed the hash
        // differently.
        h = (h ^ s.size()) * 1099511628211ull;
        for (char c : s)
            h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    }
    return h;
}

bool SameSlipFields(const SlipRecord& a, const SlipRecord& b)
{
    for (SlipField field : SlipFieldsInCopyOrder()) {
        if (a.stored(field) != b.stored(field))
            return false;
    }
    return true;
}
