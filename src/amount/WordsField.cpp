#include "amount/WordsField.h"

#include "amount/AmountWords.h"
#include "amount/CentsRule.h"
#include "amount/NumberText.h"

#include <QRegularExpression>

QString WordsFieldText(const QString& euro, const QString& cents)
{
    if (euro.isEmpty() || cents.isEmpty() || IsStartingAmount(euro, cents))
        return {};
    const std::int64_t value = TextToInt64(euro);
    if (value < 0 || CentsValue(cents.toStdString()) < 0)
        throw ConversionError(value < 0 ? euro : cents);
    return (QLatin1Char('#') + AmountInWords(value) + QLatin1Char('/') + TwoCentDigits(cents) +
            QLatin1Char('#'))
        .toUpper();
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
