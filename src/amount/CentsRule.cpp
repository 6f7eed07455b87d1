#include "amount/CentsRule.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, at most 18 of them; empty gives 0, anything else -1.
std::int64_t DigitsValue(std::string_view text)
{
    if (text.size() > 18)
        return -1;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// ASCII as it stands; any other character becomes one that is no digit.
std::string_view Latin(QStringView text, std::string& buffer)
{
    buffer.clear();
    for (QChar c : text)
        buffer.push_back(c.unicode() < 128 ? char(c.unicode()) : '?');
    return buffer;
}

} // namespace

QString TwoCentDigits(const QString& cents)
{
    if (cents.size() == 1 && cents[0] >= u'0' && cents[0] <= u'9')
        return cents + QLatin1Char('0');
    return cents;
}

int CentsValue(std::string_view cents)
{
    if (cents.size() > 2)
        return -1;
    const std::int64_t value = DigitsValue(cents);
    if (value < 0)
        return -1;
    return int(cents.size() == 1 ? value * 10 : value);
}

std::int64_t SlipCents(std::string_view euro, std::string_view cents)
{
    const std::int64_t whole = DigitsValue(euro);
    const int part = CentsValue(cents);
    if (whole < 0 || part < 0 || whole > std::numeric_limits<std::int64_t>::max() / 200)
        return NoAmount;
    return whole * 100 + part;
}

std::int64_t SlipCents(QStringView euro, QStringView cents)
{
    std::string a;
    std::string b;
    return SlipCents(Latin(euro, a), Latin(cents, b));
}

QString EuroText(std::int64_t cents)
{
    return QString::number(cents / 100);
}

QString CentsText(std::int64_t cents)
{
    return QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

double EuroNumber(std::int64_t cents)
{
    // Both operands are exact below 2^53 cents, so the one division rounds once.
    return double(cents) / 100.0;
}
