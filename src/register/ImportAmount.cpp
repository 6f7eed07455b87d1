/*
 * Settles the euro and cents of one imported row from the separate parts, the whole amount and the
 * amount in words. ReadImportAmount rewrites euro and cents in place and notes each doubt on the
 * row instead of stopping. The order counts: a single cents digit is widened to two before the
 * parts are compared with the whole amount, and the test for zero comes last, on the final values.
 * The words serve only to settle a single cents digit.
 */
#include "register/ImportAmount.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool AllDigits(const QString& text)
{
    // Empty text passes, so a part that is missing is not reported as "non è un numero".
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The cents a file's words give ("#VENTICINQUE/05#" gives 05), or empty.
QString CentsOfWords(const QString& words)
{
    static const QRegularExpression form(QStringLiteral("/(\\d\\d)#\\s*$"));
    const QRegularExpressionMatch match = form.match(words);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

void ReadImportAmount(QString& euro, QString& cents, const QString& amount, const QString& words,
                      ImportRow& row)
{
    const auto problem = [&](SlipField field, const QString& text) { row.addProblem(field, text); };
    // Taken before anything is rewritten: it tells a row that brought its own parts from one whose
    // parts are to be filled from the amount.
    const bool anyParts = !euro.isEmpty() || !cents.isEmpty();
    const AmountReading reading = ReadItalianAmount(amount);
    const bool amountRead = reading.cents.has_value();
    const QString amountCents = amountRead ? CentsText(*reading.cents) : QString();
    if (!amount.isEmpty() && !amountRead)
        problem(SlipField::IMPORTO, QStringLiteral("Importo «%1» %2").arg(amount, reading.problem));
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
        // For cents "5", an amount ending in 05 makes it 05; the words, as in "/05#", are asked
        // only when no amount could be read. Without either, why stays empty and the digit counts
        // as the tens.
        QString why;
        if (amountRead && amountCents == zero)
            why = QStringLiteral(", come nell'Importo");
        else if (!amountRead && CentsOfWords(words) == zero)
            why = QStringLiteral(", come nell'importo in lettere");
        const QString taken = why.isEmpty() ? TwoCentDigits(cents) : zero;
        if (why.isEmpty()) {
            // Marks a digit read as tens with nothing in the row to confirm it. The count of
            // problems is taken before this one is added, so the two steps must keep their order;
            // it stops at 127, the most an int8_t holds.
            row.shortCents = cents.front().toLatin1();
            row.shortCentsProblem = std::int8_t(std::min<qsizetype>(row.problems.size(), 127));
            why = QStringLiteral(" (le decine)");
        }
        problem(
            SlipField::CENTES,
            QStringLiteral("Centesimi «%1» di una cifra: letti come %2%3").arg(cents, taken, why));
        cents = taken;
    }
    if (amountRead) {
        if (!anyParts) {
            euro = EuroText(*reading.cents);
            cents = amountCents;
        } else if (SlipCents(euro, cents) != *reading.cents) {
            // The message is built before the parts are overwritten, so that it still names the
            // values that lost to the amount.
            problem(SlipField::IMPORTO,
                    QStringLiteral("Importo «%1» diverso da Euro «%2» e Centesimi «%3»: preso "
                                   "l'Importo")
                        .arg(amount, euro, cents));
            euro = EuroText(*reading.cents);
            cents = amountCents;
            // The cents now come from the amount, so the mark of a digit read as tens no longer
            // applies.
            row.shortCents = 0;
        }
    }
    // A row with no parts and no readable amount is left out here.
    if ((anyParts || amountRead) && SlipCents(euro, cents) == 0)
        problem(SlipField::IMPORTO, QStringLiteral("importo 0,00: un bollettino senza importo"));
}
