#pragma once

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

struct SlipRecord;

// The amount of a slip in cents, from the euro and cents texts as typed.
namespace SlipAmount {

// An amount whose texts are no number (only a file written elsewhere holds one).
constexpr qint64 Invalid = std::numeric_limits<qint64>::min();

// Euro times 100 plus cents; an empty text counts as 0, any character but a
// digit makes the amount Invalid.
qint64 centsOf(const SlipRecord& record);
qint64 centsOf(QStringView euro, QStringView cents);

// "1.234,56" with the Italian separators.
QString format(qint64 cents);

// A bound typed by the user: "1234", "1.234", "1234,5", "1.234,56", "€ 12".
// Empty text is no bound (an empty optional); nullopt in ok means a text that
// is no amount.
struct Bound
{
    bool ok = true;
    std::optional<qint64> cents;
};
Bound parseBound(QStringView text);

} // namespace SlipAmount
