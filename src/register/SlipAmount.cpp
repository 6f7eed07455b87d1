/*
 * Turns euro and cents texts into a count of cents, and a count back into Italian notation. Both
 * forms of centsOf go through DigitsValue and Combine, which yield Invalid for a text that is no
 * number or an amount too large; format gives an empty text for it. parseBound checks the typed
 * form itself first and reports failure through ok.
 */
#include "register/SlipAmount.h"

#include "register/SlipRecord.h"

#include <QStringList>

#include <string_view>

namespace {

// Digits only, at most 18 of them; empty gives 0.
std::optional<qint64> DigitsValue(std::string_view text)
{
    // Eighteen digits stay below 10^18, so the loop cannot overflow a qint64.
    if (text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The view points into buffer, so two texts in use together need two buffers. A character outside
// ASCII becomes '?', which DigitsValue refuses.
std::string_view Latin(QStringView text, std::string& buffer)
{
    buffer.clear();
    for (QChar c : text)
        buffer.push_back(c.unicode() < 128 ? char(c.unicode()) : '?');
    return buffer;
}

qint64 Combine(std::optional<qint64> euro, std::optional<qint64> cents)
{
    // Euro up to max / 200 makes at most about 4.6e18 cents, which leaves room for a cents value
    // of 18 digits.
    if (!euro || !cents || *euro > std::numeric_limits<qint64>::max() / 200)
        return SlipAmount::Invalid;
    return *euro * 100 + *cents;
}

} // namespace

namespace SlipAmount {

qint64 centsOf(const SlipRecord& record)
{
    return Combine(DigitsValue(record.stored(SlipField::IMPORTO)),
                   DigitsValue(record.stored(SlipField::CENTES)));
}

qint64 centsOf(QStringView euro, QStringView cents)
{
    std::string a;
    std::string b;
    return Combine(DigitsValue(Latin(euro, a)), DigitsValue(Latin(cents, b)));
}

QString format(qint64 cents)
{
    if (cents == Invalid)
        return QString();
    QString euro = QString::number(cents / 100);
    // Going from the right keeps the positions still to come valid: 1234567 becomes 1234.567, then
    // 1.234.567.
    for (qsizetype at = euro.size() - 3; at > 0; at -= 3)
        euro.insert(at, QLatin1Char('.'));
    return euro + QLatin1Char(',') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

Bound parseBound(QStringView text)
{
    QString plain = text.trimmed().toString();
    if (plain.startsWith(QChar(0x20AC)))
        plain = plain.mid(1).trimmed();
    if (plain.isEmpty())
        return {};
    const qsizetype comma = plain.indexOf(QLatin1Char(','));
    QString euro = comma < 0 ? plain : plain.left(comma);
    const QString cents = comma < 0 ? QString() : plain.mid(comma + 1);
    // Thousands points stand between groups of three digits only.
    if (euro.contains(QLatin1Char('.'))) {
        const QStringList groups = euro.split(QLatin1Char('.'));
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3)
                return {false, std::nullopt};
        if (groups.front().isEmpty())
            return {false, std::nullopt};
        euro.remove(QLatin1Char('.'));
    }
    // Refuses ",50" (no euro), "12," (a comma with nothing after it) and "12,345" (three
    // decimals).
    if (euro.isEmpty() || cents.size() > 2 || (comma >= 0 && cents.isEmpty()))
        return {false, std::nullopt};
    std::string a;
    std::string b;
    const std::optional<qint64> e = DigitsValue(Latin(euro, a));
    std::optional<qint64> c = DigitsValue(Latin(cents, b));
    if (!e || !c || *e > 1'000'000'000'000LL)
        return {false, std::nullopt};
    if (cents.size() == 1)
        *c *= 10; // "12,5" is twelve euro fifty
    // "1.234,5" arrives here as 1234 and 50 and gives 123450.
    return {true, *e * 100 + *c};
}

} // namespace SlipAmount
