#include "app/EntryRule.h"

#include "register/FieldText.h"

QString DigitsOnlyNotice()
{
    return QStringLiteral("Accetto solo valori numerici !!");
}

namespace {

bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The character as shown and by its code, which names it also when it shows
// as nothing (a zero-width space) or as a box.
QString Named(char32_t character)
{
    return QStringLiteral("\u00ab%1\u00bb (U+%2)")
        .arg(QString::fromUcs4(&character, 1),
             QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

QString SlipEntryRefusal(const QString& text, bool pasted, bool digitsOnly)
{
    if (const std::optional<char32_t> character = FirstUnstorable(text)) {
        return QStringLiteral("Il carattere %1 non si pu\u00f2 salvare n\u00e9 stampare sul "
                              "bollettino.\rIl testo non \u00e8 stato inserito: scrivetelo "
                              "senza quel carattere.")
            .arg(Named(*character));
    }
    if (digitsOnly && pasted && !AllDigits(text))
        return DigitsOnlyNotice();
    return QString();
}
