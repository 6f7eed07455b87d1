#include "exchange/ImportAmount.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "register/FieldText.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The cents a file's words give ("#VENTICINQUE/05#" gives 05), or empty.
QString CentsOfWords(const QString& words)
{
    static const QRegularExpression form(QStringLiteral("/(\\d\\d)#\\s*$"));
    const QRegularExpressionMatch match = form.match(words);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A spreadsheet's own number in its CSV, as an Excel export opened and saved
// again in another language writes the Importo ("25.05", "1,234.50 €",
// "0.070000000000000010002"): read only to see that it is the amount Euro
// and Centesimi give, never taken instead of them.
std::optional<std::int64_t> SpreadsheetNumber(QString text)
{
    text.remove(QChar(0x20AC)).remove(QChar(0xA0)).remove(QChar(0x202F));
    text = text.trimmed();
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d{1,13})(\\.\\d+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double cents = QLocale::c().toDouble(text.remove(QLatin1Char(',')), &ok) * 100;
    const double whole = std::round(cents);
    if (!ok || std::abs(cents - whole) > 1e-6 * std::max(1.0, cents))
        return std::nullopt;
    return std::int64_t(whole);
}

} // namespace

void ReadImportAmount(QString& euro, QString& cents, const QString& amount, const QString& words,
                      ImportRow& row)
{
    const auto problem = [&](SlipField field, const QString& text) { row.addProblem(field, text); };
    const bool anyParts = !euro.isEmpty() || !cents.isEmpty();
    const AmountReading reading = ReadItalianAmount(amount);
    const bool amountRead = reading.cents.has_value();
    // What the Importo says, in Italian or as a spreadsheet's number beside
    // Euro and Centesimi.
    std::int64_t told = NoAmount;
    if (amountRead)
        told = *reading.cents;
    else if (anyParts)
        told = SpreadsheetNumber(amount).value_or(NoAmount);
    if (!AllDigits(euro))
        problem(SlipField::IMPORTO, QStringLiteral("Euro «%1» non è un numero").arg(euro));
    if (!AllDigits(cents))
        problem(SlipField::CENTES, QStringLiteral("Centesimi «%1» non è un numero").arg(cents));
    if (euro.isEmpty() && !cents.isEmpty())
        problem(SlipField::IMPORTO, QStringLiteral("Euro vuoto con Centesimi «%1»").arg(cents));

    if (cents.size() == 1 && AllDigits(cents)) {
        // One digit is the tens, as on the form, unless the same row says
        // otherwise in its Importo or its words: a spreadsheet wrote 05 as 5.
        const QString zero = QLatin1Char('0') + cents;
        QString why;
        if (told != NoAmount && SlipCents(euro, zero) == told)
            why = QStringLiteral(", come nell'Importo");
        else if (told == NoAmount && CentsOfWords(words) == zero)
            why = QStringLiteral(", come nell'importo in lettere");
        const QString taken = why.isEmpty() ? TwoCentDigits(cents) : zero;
        if (why.isEmpty()) {
            row.shortCents = cents.front().toLatin1();
            row.shortCentsProblem = std::int8_t(std::min<qsizetype>(row.problems.size(), 127));
            why = QStringLiteral(" (le decine)");
        }
        problem(
            SlipField::CENTES,
            QStringLiteral("Centesimi «%1» di una cifra: letti come %2%3").arg(cents, taken, why));
        cents = taken;
    }
    const bool agrees = told != NoAmount && SlipCents(euro, cents) == told;
    if (amountRead && !anyParts) {
        euro = EuroText(*reading.cents);
        cents = CentsText(*reading.cents);
    } else if (amountRead && !agrees) {
        problem(SlipField::IMPORTO,
                QStringLiteral("Importo «%1» diverso da Euro «%2» e Centesimi «%3»: preso "
                               "l'Importo")
                    .arg(amount, euro, cents));
        euro = EuroText(*reading.cents);
        cents = CentsText(*reading.cents);
        row.shortCents = 0;
    } else if (!amount.isEmpty() && !amountRead && !agrees) {
        problem(SlipField::IMPORTO, QStringLiteral("Importo «%1» %2").arg(amount, reading.problem));
    }
    if ((anyParts || amountRead) && SlipCents(euro, cents) == 0)
        problem(SlipField::IMPORTO, QStringLiteral("importo 0,00: un bollettino senza importo"));
}
