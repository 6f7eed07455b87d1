#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Italian words for a whole number of euro, joined without blanks, as the
// slip prints them. Each returns the empty text outside its range.
QString WordsUpTo100(std::uint8_t n);
QString WordsUpTo999(std::int32_t n);
QString WordsUpTo999999(std::int32_t n);
QString WordsUpTo999999999(std::int32_t n);
QString AmountInWords(std::int64_t amount);

// Room for the longest words AmountInWords gives, with a margin.
constexpr std::size_t AmountWordsRoom = 256;

// The same words as AmountInWords, in ASCII bytes written to out, which
// holds AmountWordsRoom of them; returns how many it wrote.
std::size_t WriteAmountInWords(std::int64_t amount, char* out);
