#include "amount/NumberText.h"

#include <limits>

namespace {

// Sign and ASCII digits only; leading zeros are allowed in any number.
template <typename Int> Int TextToInt(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        throw ConversionError(text);

    // Gathered on the negative side, which holds one more value than the positive.
    constexpr Int lowest = std::numeric_limits<Int>::min();
    Int value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw ConversionError(text);
        const Int digit = static_cast<Int>(c - u'0');
        if (value < (lowest + digit) / 10)
            throw ConversionError(text);
        value = static_cast<Int>(value * 10 - digit);
    }
    if (!negative) {
        if (value == lowest)
            throw ConversionError(text);
        value = static_cast<Int>(-value);
    }
    return value;
}

} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString())
{
}

std::int32_t TextToInt32(const QString& text)
{
    return TextToInt<std::int32_t>(text);
}

std::int64_t TextToInt64(const QString& text)
{
    return TextToInt<std::int64_t>(text);
}
