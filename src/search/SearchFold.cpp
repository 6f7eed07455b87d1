/*
 * Builds at compile time a table that gives each Windows-1252 byte its search form, and compares
 * bytes through it. A needle is folded once, by foldText or foldBytes; findFolded then folds the
 * stored side byte by byte as it compares, so stored bytes are neither copied nor changed.
 */
#include "search/SearchFold.h"

#include "register/Cp1252.h"

#include <array>

namespace {

constexpr std::array<std::uint8_t, 256> MakeTable()
{
    std::array<std::uint8_t, 256> table{};
    // Each byte first stands for itself, so whatever the lines below leave alone, such as digits
    // or 'ß', folds to itself.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = std::uint8_t(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[std::size_t(c)] = std::uint8_t(c + 32);
    auto set = [&](int from, int to, char plain) {
        for (int b = from; b <= to; ++b)
            table[std::size_t(b)] = std::uint8_t(plain);
    };
    set(0xC0, 0xC5, 'a'); // À Á Â Ã Ä Å
    set(0xE0, 0xE5, 'a');
    set(0xC7, 0xC7, 'c');
    set(0xE7, 0xE7, 'c');
    set(0xC8, 0xCB, 'e');
    set(0xE8, 0xEB, 'e');
    set(0xCC, 0xCF, 'i');
    set(0xEC, 0xEF, 'i');
    set(0xD1, 0xD1, 'n');
    set(0xF1, 0xF1, 'n');
    set(0xD2, 0xD6, 'o');
    set(0xD8, 0xD8, 'o');
    set(0xF2, 0xF6, 'o');
    set(0xF8, 0xF8, 'o');
    set(0xD9, 0xDC, 'u');
    set(0xF9, 0xFC, 'u');
    set(0xDD, 0xDD, 'y');
    set(0xFD, 0xFD, 'y');
    set(0xFF, 0xFF, 'y');
    set(0x9F, 0x9F, 'y'); // Ÿ
    set(0x8A, 0x8A, 's'); // Š
    set(0x9A, 0x9A, 's');
    set(0x8E, 0x8E, 'z'); // Ž
    set(0x9E, 0x9E, 'z');
    // These keep a letter of their own, so only the case changes. The distance varies: 0xC6 to
    // 0xE6 is 32, 0x8C to 0x9C only 16.
    table[0xC6] = 0xE6; // Æ
    table[0xD0] = 0xF0; // Ð
    table[0xDE] = 0xFE; // Þ
    table[0x8C] = 0x9C; // Œ
    return table;
}

constexpr std::array<std::uint8_t, 256> Fold = MakeTable();

} // namespace

namespace SearchFold {

std::uint8_t foldByte(std::uint8_t byte) noexcept
{
    return Fold[byte];
}

const std::uint8_t* foldTable() noexcept
{
    return Fold.data();
}

QByteArray foldBytes(std::string_view bytes)
{
    QByteArray folded(qsizetype(bytes.size()), Qt::Uninitialized);
    // The cast matters where char is signed: 'À' (0xC0) would be -64 and index outside the table.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        folded[qsizetype(i)] = char(Fold[std::uint8_t(bytes[i])]);
    return folded;
}

QByteArray foldText(QStringView text)
{
    const QByteArray bytes = Cp1252::encode(text);
    return foldBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The needle must be folded already: an unfolded "CITTA" is never found, as no byte folds to 'C'.
std::size_t findFolded(std::string_view stored, std::string_view needle, std::size_t from) noexcept
{
    const std::size_t n = stored.size();
    const std::size_t m = needle.size();
    if (from > n)
        return std::string_view::npos;
    if (m == 0)
        return from;
    // Subtracting cannot wrap, since from <= n here, while from + m could. With n = 10 and from =
    // 8, a needle of 3 stops here.
    if (m > n - from)
        return std::string_view::npos;
    const auto* h = reinterpret_cast<const std::uint8_t*>(stored.data());
    const auto* w = reinterpret_cast<const std::uint8_t*>(needle.data());
    const std::uint8_t first = w[0];
    for (std::size_t i = from; i + m <= n; ++i) {
        if (Fold[h[i]] != first)
            continue;
        // The first byte has matched already; a needle of one byte is found without entering the
        // loop.
        std::size_t k = 1;
        while (k < m && Fold[h[i + k]] == w[k])
            ++k;
        if (k == m)
            return i;
    }
    return std::string_view::npos;
}

bool containsFolded(std::string_view stored, std::string_view needle) noexcept
{
    return findFolded(stored, needle) != std::string_view::npos;
}

} // namespace SearchFold
