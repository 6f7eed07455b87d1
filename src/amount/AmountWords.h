#pragma once

#include <QString>

#include <cstdint>

// Italian words for a whole number of euro, joined without blanks, as the
// slip prints them. Each returns the empty text outside its range.
QString WordsUpTo100(std::uint8_t n);
QString WordsUpTo999(std::int32_t n);
QString WordsUpTo999999(std::int32_t n);
QString WordsUpTo999999999(std::int32_t n);
QString AmountInWords(std::int64_t amount);
