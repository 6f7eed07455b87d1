/*
 * Converts between Windows-1252 bytes and Unicode through one table, searched backwards for
 * encoding. Each byte value survives a decode followed by an encode.
 */
#include "register/Cp1252.h"

#include <array>

namespace {

// 0x80 to 0x9F; everything else in the code page is Latin-1.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

namespace Cp1252 {

char32_t toUnicode(std::uint8_t byte) noexcept
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return High[byte - 0x80];
    }
    return byte;
}

std::uint8_t fromUnicode(char32_t character) noexcept
{
    // U+0080 to U+009F are left to the search, since most of those bytes mean other characters:
    // U+0081 is found and gives 0x81, while U+0080 is not and becomes a question mark.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<std::uint8_t>(character);
    }
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == character) {
            return static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return '?';
}

QString decode(const char* bytes, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        // One UTF-16 unit is enough, as no table entry exceeds 0xFFFF.
        text[i] = QChar(static_cast<char16_t>(toUnicode(static_cast<std::uint8_t>(bytes[i]))));
    }
    return text;
}

QByteArray encode(QStringView text)
{
    // Composing must come before the loop, which looks at one character at a time and would turn a
    // separate accent into a question mark.
    const QString composed = text.toString().normalized(QString::NormalizationForm_C);
    QByteArray bytes;
    bytes.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        if (c.isHighSurrogate() && i + 1 < composed.size() && composed[i + 1].isLowSurrogate()) {
            ++i; // no astral character is in the code page
            bytes.append('?');
        } else if (c.isSurrogate()) {
            // A surrogate without its partner still yields one byte.
            bytes.append('?');
        } else {
            bytes.append(static_cast<char>(fromUnicode(c.unicode())));
        }
    }
    return bytes;
}

} // namespace Cp1252
