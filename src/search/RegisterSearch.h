#pragma once

#include "amount/AmountTotal.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterColumns.h"
#include "search/SlipMatcher.h"

#include <optional>
#include <vector>

// What the register window shows: the slips found and what they add up to.
struct RegisterSearch
{
    SlipMatcher words;
    std::optional<qint64> fromCents; // amount range, bounds included
    std::optional<qint64> toCents;
    bool withDeleted = false;
};

struct RegisterFound
{
    std::vector<qint64> records; // file order
    qint64 deleted = 0;          // of them, deleted slips
    AmountTotal total;           // live and deleted apart
};

// Searches the whole register, or only `within` (ascending record indices)
// when the search narrows the one that found them.
RegisterFound FindSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
                        const RegisterSearch& search, const std::vector<qint64>* within = nullptr);

// Puts the records in the order of a column: numbers and amounts as numbers,
// texts ignoring case and accents; equal keys keep the file order. Amounts
// that are no number come first, as do numbers that are none.
void SortSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
               std::vector<qint64>& records, RegisterColumn column, bool descending);
