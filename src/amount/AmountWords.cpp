/*
 * Spells a whole number by splitting it at hundreds, thousands, millions and billions. Each
 * function covers one range and hands the quotient and the remainder to those for smaller numbers,
 * down to the table of 0 to 100. The functions between WordsUpTo100 and AmountInWords give an
 * empty text for 0, and the joins rely on it: a remainder of 0 adds nothing after the scale word.
 */
#include "amount/AmountWords.h"

#include <array>

namespace {

// 0 to 100 as the slip prints them: the compounds of tre without an accent.
// clang-format off
const std::array<const char*, 101> NumberWords = {
    /*   0 */ "zero", "uno", "due", "tre", "quattro",
    /*   5 */ "cinque", "sei", "sette", "otto", "nove",
    /*  10 */ "dieci", "undici", "dodici", "tredici", "quattordici",
    /*  15 */ "quindici", "sedici", "diciassette", "diciotto", "diciannove",
    /*  20 */ "venti", "ventuno", "ventidue", "ventitre", "ventiquattro",
    /*  25 */ "venticinque", "ventisei", "ventisette", "ventotto", "ventinove",
    /*  30 */ "trenta", "trentuno", "trentadue", "trentatre", "trentaquattro",
    /*  35 */ "trentacinque", "trentasei", "trentasette", "trentotto", "trentanove",
    /*  40 */ "quaranta", "quarantuno", "quarantadue", "quarantatre", "quarantaquattro",
    /*  45 */ "quarantacinque", "quarantasei", "quarantasette", "quarantotto", "quarantanove",
    /*  50 */ "cinquanta", "cinquantuno", "cinquantadue", "cinquantatre", "cinquantaquattro",
    /*  55 */ "cinquantacinque", "cinquantasei", "cinquantasette", "cinquantotto", "cinquantanove",
    /*  60 */ "sessanta", "sessantuno", "sessantadue", "sessantatre", "sessantaquattro",
    /*  65 */ "sessantacinque", "sessantasei", "sessantasette", "sessantotto", "sessantanove",
    /*  70 */ "settanta", "settantuno", "settantadue", "settantatre", "settantaquattro",
    /*  75 */ "settantacinque", "settantasei", "settantasette", "settantotto", "settantanove",
    /*  80 */ "ottanta", "ottantuno", "ottantadue", "ottantatre", "ottantaquattro",
    /*  85 */ "ottantacinque", "ottantasei", "ottantasette", "ottantotto", "ottantanove",
    /*  90 */ "novanta", "novantuno", "novantadue", "novantatre", "novantaquattro",
    /*  95 */ "novantacinque", "novantasei", "novantasette", "novantotto", "novantanove",
    /* 100 */ "cento",
};
// clang-format on

constexpr std::int64_t Billion = 1'000'000'000;

} // namespace

QString WordsUpTo100(std::uint8_t n)
{
    // The type is unsigned, so the upper bound alone keeps the index inside the 101 entries.
    if (n <= 100)
        return QString::fromLatin1(NumberWords[n]);
    return {};
}

QString WordsUpTo999(std::int32_t n)
{
    if (n >= 1 && n <= 100)
        return WordsUpTo100(static_cast<std::uint8_t>(n));
    // The remainder is 1 to 99 here, so no "zero" can be appended: 101 gives "centouno", 180 gives
    // "centoottanta".
    if (n >= 101 && n <= 199)
        return QStringLiteral("cento") + WordsUpTo100(static_cast<std::uint8_t>(n % 100));
    if (n >= 200 && n <= 999) {
        const auto hundreds = WordsUpTo100(static_cast<std::uint8_t>(n / 100));
        const int r = n % 100;
        // A remainder of 0 must stop here, because WordsUpTo100(0) is "zero" and 200 would read
        // "duecentozero".
        if (r == 0)
            return hundreds + QStringLiteral("cento");
        return hundreds + QStringLiteral("cento") + WordsUpTo100(static_cast<std::uint8_t>(r));
    }
    return {};
}

QString WordsUpTo999999(std::int32_t n)
{
    if (n >= 1 && n <= 999)
        return WordsUpTo999(n);
    if (n >= 1000 && n <= 999'999) {
        const int t = n / 1000;
        const int r = n % 1000;
        // One thousand has a word of its own, where the general case would give "unomila". For
        // 1000 the remainder is 0 and adds nothing.
        if (t == 1)
            return QStringLiteral("Mille") + WordsUpTo999(r);
        return WordsUpTo999(t) + QStringLiteral("mila") + WordsUpTo999(r);
    }
    return {};
}

QString WordsUpTo999999999(std::int32_t n)
{
    if (n >= 1 && n <= 999'999)
        return WordsUpTo999999(n);
    if (n >= 1'000'000 && n <= 999'999'999) {
        const int m = n / 1'000'000;
        const int r = n % 1'000'000;
        if (m == 1)
            return QStringLiteral("Unmilione") + WordsUpTo999999(r);
        // Both parts are below a million: 2,000,150 splits into 2 and 150 and gives
        // "duemilionicentocinquanta".
        return WordsUpTo999999(m) + QStringLiteral("milioni") + WordsUpTo999999(r);
    }
    return {};
}

QString AmountInWords(std::int64_t amount)
{
    // Zero is answered first, since WordsUpTo999999999 would return an empty text for it.
    if (amount == 0)
        return QStringLiteral("Zero ");
    if (amount < 0)
        return {};
    if (amount < Billion)
        return WordsUpTo999999999(static_cast<std::int32_t>(amount));

    // The quotient can exceed 32 bits for the largest amounts, so it stays 64-bit until a range
    // check has passed. The remainder is below a billion and always fits.
    const auto q = amount / Billion;
    const auto r = static_cast<std::int32_t>(amount % Billion);
    // One billion reads like one million: a single capitalised word.
    if (q == 1)
        return QStringLiteral("Unmiliardo") + WordsUpTo999999999(r);
    if (q <= 999)
        return WordsUpTo999(static_cast<std::int32_t>(q)) + QStringLiteral("miliardi") +
               WordsUpTo999999999(r);
    // From a thousand billions up the quotient itself needs the thousands: 2,000,000,000,000 has q
    // = 2000 and gives "duemilamiliardi".
    if (q <= 999'999)
        return WordsUpTo999999(static_cast<std::int32_t>(q)) + QStringLiteral("miliardi") +
               WordsUpTo999999999(r);
    // Reached from 1,000,000 billions up.
    return {};
}
