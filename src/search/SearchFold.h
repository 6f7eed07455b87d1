#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <string_view>

// Searching the register ignoring case and accents: "citta" finds "CITTÀ".
// Works on the register's own Windows-1252 bytes, one byte to one byte, so a
// million records are searched without decoding a single one.
namespace SearchFold {

// Lower case without the accent: 'À' and 'à' give 'a', 'Ç' gives 'c'. Letters
// with no plain form ('æ', 'ß', 'ð') keep their lower case; all else stays.
std::uint8_t foldByte(std::uint8_t byte) noexcept;
// The same as a table of 256 bytes, for loops over a whole register.
const std::uint8_t* foldTable() noexcept;

// The text in Windows-1252 and folded, ready to be looked for.
QByteArray foldText(QStringView text);

// Folds stored bytes in place of a copy.
QByteArray foldBytes(std::string_view bytes);

// Where the folded needle first occurs, from `from` on, in the stored bytes
// once they are folded; npos when it does not.
std::size_t findFolded(std::string_view stored, std::string_view foldedNeedle,
                       std::size_t from = 0) noexcept;
// The folded needle occurs in the stored bytes once they are folded.
bool containsFolded(std::string_view stored, std::string_view foldedNeedle) noexcept;

} // namespace SearchFold
