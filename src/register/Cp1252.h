#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

// Windows-1252, the single-byte code page of the register's text, done with our
// own table so that Qt builds without ICU convert the same way.
namespace Cp1252 {

// The byte stands for one character each; the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 ... as Windows does.
char32_t toUnicode(std::uint8_t byte) noexcept;

// The byte of a character, or '?' when Windows-1252 has no byte for it.
std::uint8_t fromUnicode(char32_t character) noexcept;

QString decode(const char* bytes, qsizetype length);
inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// One byte per character (a surrogate pair is one character); characters the
// code page lacks become '?'. Decomposed accents are composed first, so "e"
// followed by a combining acute is stored as one byte, as typed on Windows.
QByteArray encode(QStringView text);

} // namespace Cp1252
