#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Amounts written the Italian way: a point between thousands, a comma
// before the two cent digits ("1.234,56").

// "1.234,56" for 123456; the empty text for NoAmount or below zero.
QString FormatAmount(std::int64_t cents);

// The same into `buffer` (at least 32 characters), without allocating;
// returns the length written, 0 where FormatAmount gives the empty text.
std::size_t FormatAmount(std::int64_t cents, char* buffer);

// The amount of a slip's euro and cents texts as a line of the register
// shows it: "1.234,50" by the cents rule, nothing when both texts are empty,
// and the texts as they stand, joined by a comma, when they are no number.
QString ShownAmount(const QString& euro, const QString& cents);

// An amount text typed by the user or read from a file: "1.234,56",
// "1234,56", "12", "12,5" (a single cent digit is the tens), "€ 12",
// "12 €". Blanks around it and the euro sign before or after are allowed;
// nothing is guessed: "12.50", "1.2345" and "12,345" are refused.
struct AmountReading
{
    bool empty = false;                // the text was blank: no amount
    std::optional<std::int64_t> cents; // the amount, when the text is one
    QString problem;                   // otherwise why not, in Italian, to
                                       // follow "Importo «…» "
};
AmountReading ReadItalianAmount(const QString& text);

// The same, and also an amount as a spreadsheet writes it, with a point
// before one or two cent digits and commas between thousands ("25.05",
// "1234.5", "1,234.56"): what a user copies from a sheet into a search.
// A text that can be read both ways is refused, never guessed: "1,234"
// may be 1.234 euro written in English or a slip of the Italian 1,23;
// "1.234" reads as the Italian 1.234 euro, as a spreadsheet never writes
// three cent digits.
AmountReading ReadAmountOrSpreadsheet(const QString& text);

// A spreadsheet's own number as its CSV writes it, in whole cents ("25.05",
// "1,234.50 €", "0.070000000000000010002"); nothing for a text that is
// no such number or no whole number of cents. Only to check an amount
// read otherwise: "1,234" is taken as 1.234 euro.
std::optional<std::int64_t> SpreadsheetNumberCents(QString text);

// The largest amount ReadItalianAmount takes: a thousand billion euro.
constexpr std::int64_t MaxReadEuro = 1'000'000'000'000LL;
