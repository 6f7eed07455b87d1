/*
 * Spells out the euro text and copies the cents unchecked, so "00" and "50" give "#Zero /50#".
 */
#include "amount/WordsField.h"

#include "amount/AmountWords.h"
#include "amount/NumberText.h"

QString WordsFieldText(const QString& euro, const QString& cents)
{
    if (euro.isEmpty() || cents.isEmpty() ||
        (euro == QLatin1String("00") && cents == QLatin1String("00")))
        return {};
    return QLatin1Char('#') + AmountInWords(TextToInt64(euro)) + QLatin1Char('/') + cents +
           QLatin1Char('#');
}
