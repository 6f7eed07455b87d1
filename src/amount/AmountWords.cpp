/*
 * Spells whole amounts in Italian by splitting a number at the thousands, millions and billions
 * and handing each part to the writer for the next smaller range. All the writers append to one
 * WordsWriter, so the order of the calls is the order of the words. The QString functions run a
 * writer over a stack buffer and convert the result, while WriteAmountInWords fills the caller's
 * bytes directly.
 */
#include "amount/AmountWords.h"

#include <array>
#include <cstring>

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

// The words are put together a piece at a time in one buffer on the stack:
// an import composes a words field for every row it reads.
class WordsWriter
{
public:
    // The buffer stays the caller's and must outlive the writer.
    explicit WordsWriter(char* out) : out_(out) {}

    // Copies the word without its terminating zero and checks no bound, so the buffer must have
    // room for the whole text; size() alone marks its end.
    void add(const char* word)
    {
        const std::size_t n = std::strlen(word);
        std::memcpy(out_ + size_, word, n);
        size_ += n;
    }
    std::size_t size() const { return size_; }

private:
    char* out_;
    std::size_t size_ = 0;
};

// Each writes nothing outside its range, so a zero remainder adds no word.
void UpTo100(WordsWriter& w, std::int32_t n)
{
    if (n >= 0 && n <= 100)
        w.add(NumberWords[static_cast<std::size_t>(n)]);
}

// 100 comes straight from the table, so the remainder for 101 to 199 is never zero. No vowel is
// dropped after "cento": 180 gives "centoottanta".
void UpTo999(WordsWriter& w, std::int32_t n)
{
    if (n >= 1 && n <= 100) {
        UpTo100(w, n);
    } else if (n >= 101 && n <= 199) {
        w.add("cento");
        UpTo100(w, n % 100);
    } else if (n >= 200 && n <= 999) {
        UpTo100(w, n / 100);
        w.add("cento");
        // UpTo100 spells 0 as "zero", unlike the larger writers, so without this test 200 would
        // read "duecentozero".
        if (n % 100 != 0)
            UpTo100(w, n % 100);
    }
}

// For 2001, t is 2 and the remainder 1: "due", "mila", "uno" make "duemilauno". For 1000 the
// remainder 0 adds nothing after "Mille".
void UpTo999999(WordsWriter& w, std::int32_t n)
{
    if (n >= 1 && n <= 999) {
        UpTo999(w, n);
    } else if (n >= 1000 && n <= 999'999) {
        const std::int32_t t = n / 1000;
        if (t == 1) {
            w.add("Mille");
        } else {
            UpTo999(w, t);
            w.add("mila");
        }
        UpTo999(w, n % 1000);
    }
}

void UpTo999999999(WordsWriter& w, std::int32_t n)
{
    if (n >= 1 && n <= 999'999) {
        UpTo999999(w, n);
    } else if (n >= 1'000'000 && n <= 999'999'999) {
        // At most 999, as n is below a billion; 1'002'000 gives "Unmilione" and then "duemila"
        // from the remainder.
        const std::int32_t m = n / 1'000'000;
        if (m == 1) {
            w.add("Unmilione");
        } else {
            UpTo999999(w, m);
            w.add("milioni");
        }
        UpTo999999(w, n % 1'000'000);
    }
}

void Amount(WordsWriter& w, std::int64_t amount)
{
    // Zero needs its own case, since UpTo999999999 writes nothing for it.
    if (amount == 0) {
        w.add("Zero ");
        return;
    }
    if (amount < 0)
        return;
    if (amount < Billion) {
        UpTo999999999(w, static_cast<std::int32_t>(amount));
        return;
    }
    const auto q = amount / Billion;
    const auto r = static_cast<std::int32_t>(amount % Billion);
    // Tested before any word is written, so an amount from 10^15 up gives an empty text rather
    // than only its lower part.
    if (q > 999'999)
        return;
    // One billion reads like one million: a single capitalised word.
    if (q == 1) {
        w.add("Unmiliardo");
    } else {
        UpTo999999(w, static_cast<std::int32_t>(q));
        w.add("miliardi");
    }
    UpTo999999999(w, r);
}

// The writer's parameter type and the number's type must agree for Int to be deduced.
template <typename Int> QString Words(void (*write)(WordsWriter&, Int), Int n)
{
    std::array<char, AmountWordsRoom> bytes{};
    WordsWriter w(bytes.data());
    write(w, n);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(w.size()));
}

} // namespace

QString WordsUpTo100(std::uint8_t n)
{
    // Int is named here because the std::uint8_t argument would otherwise conflict with UpTo100's
    // std::int32_t.
    return Words<std::int32_t>(UpTo100, n);
}

QString WordsUpTo999(std::int32_t n)
{
    return Words(UpTo999, n);
}

QString WordsUpTo999999(std::int32_t n)
{
    return Words(UpTo999999, n);
}

QString WordsUpTo999999999(std::int32_t n)
{
    return Words(UpTo999999999, n);
}

QString AmountInWords(std::int64_t amount)
{
    return Words(Amount, amount);
}

// Adds no terminating zero, so the caller must use the returned count; it is 0 for a negative or
// too large amount.
std::size_t WriteAmountInWords(std::int64_t amount, char* out)
{
    WordsWriter w(out);
    Amount(w, amount);
    return w.size();
}
