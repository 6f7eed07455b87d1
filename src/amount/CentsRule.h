#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <string_view>

// Amounts are counted in cents: euro times 100 plus the cents.
//
// The cents field of a slip holds two digits. A single digit is the tens, as
// every Italian amount is read and as the form prints it: "25,5" is
// twenty-five euro fifty, and a cents field holding "5" means 50 cents. Slips
// stored by older versions or by other programs may hold one digit; they are
// read by this rule everywhere and keep their bytes until saved again.

// An amount whose euro or cents texts are no number (only a file written
// elsewhere holds one).
constexpr std::int64_t NoAmount = std::numeric_limits<std::int64_t>::min();

// The cents text as the slip holds it: one digit becomes its tens ("5" ->
// "50", "0" -> "00"); empty, two digits and any text that is no digit stay
// as they are.
QString TwoCentDigits(const QString& cents);

// The value of a cents text by the rule above: "5" is 50, "05" is 5, empty
// is 0; -1 for a text that is no one or two digits.
int CentsValue(std::string_view cents);

// The amount of a slip's euro and cents texts, in cents. Empty texts count
// as 0; a text with anything but ASCII digits, or euro beyond 18 digits,
// gives NoAmount. The string_view form reads the register's bytes as they
// lie on disk.
std::int64_t SlipCents(std::string_view euro, std::string_view cents);
std::int64_t SlipCents(QStringView euro, QStringView cents);

// The euro and cents texts that store an amount: "1234" and "56" for
// 123456; "0" and "50" for 50.
QString EuroText(std::int64_t cents);
QString CentsText(std::int64_t cents);

// The amount in euro as a spreadsheet number cell or a chart holds it: the
// double nearest to cents / 100 (35 cents give 0.35, not 0.35000000000000003),
// exact to the cent up to 15 digits, all a spreadsheet shows.
double EuroNumber(std::int64_t cents);
