/*
 * Decides the encoding of a row from its bytes, turns its fields into text, and sums up the file
 * from the counts of its rows. CodingOf gives the value that DecodeAs takes for the fields of that
 * row. JudgeCoding sees only counts, and names the file's encoding and the kind of row to mark.
 */
#include "exchange/RowEncoding.h"

#include "register/Cp1252.h"

#include <cstdint>

namespace {

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (std::uint8_t(c) >= 0x80)
            return false;
    return true;
}

// Well-formed UTF-8: no stray continuation byte, no sequence cut short, no
// overlong form, surrogate or value past U+10FFFF.
bool IsUtf8(QByteArrayView bytes)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const std::uint8_t c = b[i];
        int more = 0;
        char32_t value = 0;
        if (c < 0x80) {
            ++i;
            // C0 and C1 are left out because they could only begin overlong forms, so two-byte
            // values need no check further down. The bytes C3 AC give 3, then 3 * 64 + 0x2C =
            // 0xEC, which is "ì".
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, value = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // field is refused.
            if (i + k >= n || (b[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (b[i + k] & 0x3F);
        }
        // Known only once the value is whole: E0 80 80 has the right shape but gives 0, and F4 90
        // 80 80 gives 0x110000.
        if ((more == 2 && value < 0x800) || (more == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// The five bytes Windows-1252 leaves without a letter.
bool IsCp1252Text(QByteArrayView bytes)
{
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return false;
    }
    return true;
}

} // namespace

Coding CodingOf(const CsvRow& row)
{
    if (IsAscii(row.bytes))
        return Coding::Ascii;
    // UTF-8 is tried before Windows-1252, since its bytes often pass there as well: C3 AC would
    // read as two characters. One malformed field takes the whole row out of UTF-8.
    bool utf8 = true;
    for (qsizetype i = 0; i < row.size() && utf8; ++i)
        utf8 = IsUtf8(row.cell(i));
    return utf8 ? Coding::Utf8 : IsCp1252Text(row.bytes) ? Coding::Cp1252 : Coding::Neither;
}

QString DecodeAs(QByteArrayView bytes, Coding coding)
{
    switch (coding) {
    case Coding::Ascii:
    case Coding::Utf8:
        return QString::fromUtf8(bytes);
    case Coding::Cp1252:
        return Cp1252::decode(bytes.data(), int(bytes.size()));
    case Coding::Neither:
        break;
    }
    // Read as Windows-1252, the bytes it has no letter for shown as '?'.
    QString text = Cp1252::decode(bytes.data(), int(bytes.size()));
    // Relies on the decoder giving these five bytes as the characters of the same number.
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            c = QLatin1Char('?');
    }
    return text;
}

FileCoding JudgeCoding(qsizetype utf8, qsizetype cp1252, const QString& declared)
{
    FileCoding coding;
    const bool unicode = !declared.isEmpty();
    // A file of plain ASCII, with both counts 0, lands here too and is named UTF-8. No row is
    // marked.
    if (cp1252 == 0) {
        coding.name = unicode ? declared : QStringLiteral("UTF-8");
    } else if (utf8 == 0 && !unicode) {
        coding.name = QStringLiteral("Windows-1252");
    } else {
        coding.name = QStringLiteral("%1 e Windows-1252 (righe miste)")
                          .arg(unicode ? declared : QStringLiteral("UTF-8"));
        // Without a mark the fewer rows are the odd ones: 990 and 10 mark Windows-1252, 10 and 990
        // mark UTF-8, and a tie marks Windows-1252. A byte-order mark settles it whatever the
        // counts.
        coding.odd = unicode || cp1252 <= utf8 ? Coding::Cp1252 : Coding::Utf8;
    }
    return coding;
}
