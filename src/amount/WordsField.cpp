#include "amount/WordsField.h"

#include "amount/AmountWords.h"
#include "amount/CentsRule.h"
#include "amount/NumberText.h"

#include <QRegularExpression>

#include <array>
#include <string_view>

namespace {

// The cents text as ASCII bytes for the cents rule; any other character
// becomes one that is no digit, and more than two is no cents at all.
int CentsOf(const QString& cents)
{
    if (cents.size() > 2)
        return -1;
    std::array<char, 2> bytes{};
    for (qsizetype i = 0; i < cents.size(); ++i) {
        const char16_t c = cents[i].unicode();
        bytes[static_cast<std::size_t>(i)] = c < 128 ? static_cast<char>(c) : '?';
    }
    return CentsValue(std::string_view(bytes.data(), static_cast<std::size_t>(cents.size())));
}

} // namespace

// Composed in one buffer of ASCII: an import writes this field for every row.
QString WordsFieldText(const QString& euro, const QString& cents)
{
    if (euro.isEmpty() || cents.isEmpty() || IsStartingAmount(euro, cents))
        return {};
    const std::int64_t value = TextToInt64(euro);
    if (value < 0 || CentsOf(cents) < 0)
        throw ConversionError(value < 0 ? euro : cents);

    std::array<char, AmountWordsRoom + 4> field{};
    field[0] = '#';
    std::size_t size = 1 + WriteAmountInWords(value, field.data() + 1);
    for (std::size_t i = 1; i < size; ++i)
        if (field[i] >= 'a' && field[i] <= 'z')
            field[i] = static_cast<char>(field[i] - 'a' + 'A');
    field[size++] = '/';
    field[size++] = static_cast<char>(cents[0].unicode());
    field[size++] = cents.size() == 2 ? static_cast<char>(cents[1].unicode()) : '0';
    field[size++] = '#';
    return QString::fromLatin1(field.data(), static_cast<qsizetype>(size));
}

bool IsStartingAmount(const QString& euro, const QString& cents)
{
    return euro == QLatin1String("00") && cents == QLatin1String("00");
}

QString WordsFieldTextOrEmpty(const QString& euro, const QString& cents)
{
    try {
        return WordsFieldText(euro, cents);
    } catch (const ConversionError&) {
        return {};
    }
}

QString CentsOfWordsField(const QString& words)
{
    static const QRegularExpression form(QStringLiteral("/(\\d\\d)#\\s*$"));
    const QRegularExpressionMatch match = form.match(words);
    return match.hasMatch() ? match.captured(1) : QString();
}
