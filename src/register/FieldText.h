#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

// What a slip field can hold: one line of Windows-1252 text.

// The first character of text that the register cannot store (it would be
// kept as "?"), or nothing when every one can be stored. Text is taken as
// the register stores it: a letter with a combining accent counts as the
// accented letter.
std::optional<char32_t> FirstUnstorable(QStringView text);

// Pasted or dropped text as one line: each run of line breaks and tabs
// inside it becomes one blank; those at either end go.
QString OneLine(QStringView text);

// Only ASCII digits, as an account, a CAP, euro and cents hold; the empty
// text too.
bool AllDigits(QStringView text);
bool AllDigits(std::string_view text);
