#pragma once

#include "amount/AmountTotal.h"
#include "search/KeyRanks.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterColumns.h"
#include "search/SearchTexts.h"
#include "search/SlipMatcher.h"

#include <atomic>
#include <optional>
#include <span>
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
// when the search narrows the one that found them. Once `stop` is set the
// search ends soon, with part of what it would find.
RegisterFound FindSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
                        const RegisterSearch& search, const std::vector<qint64>* within = nullptr,
                        const std::atomic<bool>* stop = nullptr);

// The same as FindSlips from the texts alone, in memory; nothing where they
// cannot tell: a slip past those ranked, or a word holding a blank, which
// could reach from one text into the next. `withinWords`, when given, are
// the words that found `within`: those are not looked for again.
std::optional<RegisterFound> FindSlipsInMemory(const SearchTexts& texts,
                                               const RegisterCatalogue& catalogue,
                                               const RegisterSearch& search,
                                               const std::vector<qint64>* within = nullptr,
                                               const SlipMatcher* withinWords = nullptr,
                                               const std::atomic<bool>* stop = nullptr);

// Puts the records in the order of a column: numbers and amounts as numbers,
// texts ignoring case and accents; equal keys keep the file order. Amounts
// that are no number come first, as do numbers that are none.
void SortSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
               std::vector<qint64>& records, RegisterColumn column, bool descending);

// The records, distinct indices, in file order; those past the file after.
std::vector<qint64> InFileOrder(const std::vector<qint64>& records, qint64 fileRecords);

// Puts the records, in file order, in the order of their keys (keys[i] is
// that of records[i]); equal keys keep the file order.
void SortByKeys(std::vector<qint64>& records, std::vector<qint64> keys, bool descending);

// Each record's place in the order of a text column, for `ascending`
// (distinct indices in file order), as SortSlips orders them: a record the
// file no longer holds has an empty key. Once `stop` is set it ends soon,
// with no ranks.
KeyRanking RankRecords(RegisterReader& reader, std::span<const qint64> ascending,
                       RegisterColumn column, bool descending,
                       const std::atomic<bool>* stop = nullptr, KeyTexts* texts = nullptr);

// Each record's N. and its amount as typed ("1234,5"), for the filter box.
std::array<SlipSlots, 2> ReadNumbersAndAmounts(RegisterReader& reader, qint64 records,
                                               const std::atomic<bool>* stop);

// Each record's place in the order of N. or Importo, as SortSlips orders them.
KeyRanking RankNumbers(const RegisterCatalogue& catalogue, RegisterColumn column);

// Puts the records in the order of a ranking of the whole register made
// before by RankRecords or RankNumbers (ascending), as SortSlips would; false, the records
// left as they were, when one of them lies past what was ranked.
bool SortByRanking(const KeyRanking& ranking, std::vector<qint64>& records, bool descending);
