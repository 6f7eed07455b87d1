#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// A text that should hold a whole number and does not.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString& text);
};

// Decimal digits with an optional sign, nothing else, within range.
std::int32_t TextToInt32(const QString& text);
std::int64_t TextToInt64(const QString& text);
