/*
 * Settles one amount for an imported row out of up to four texts that may contradict each other.
 * `euro` and `cents` come in as the columns' texts and go out as the figures to keep, or empty
 * when these do not fit the register. The Importo is read first, as it helps to settle a one-digit
 * Centesimi; then it is compared with the two parts and replaces them if it disagrees; the limits
 * are checked last, on the figures chosen. Doubts are added to `row` as problems and do not stop
 * the reading.
 */
#include "exchange/ImportAmount.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "amount/WordsField.h"
#include "register/FieldText.h"
#include "register/SlipRecord.h"

#include <algorithm>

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
    // A spreadsheet's number only confirms Euro and Centesimi. It never supplies the amount, so
    // with both of them empty it is not even tried.
    if (amountRead)
        told = *reading.cents;
    else if (anyParts)
        told = SpreadsheetNumberCents(amount).value_or(NoAmount);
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
        // With Euro 12, Centesimi 5 and an Importo of 12,05 the cents become 05; with 12,50 they
        // are taken as tens. The words are asked only when the Importo told nothing.
        if (told != NoAmount && SlipCents(euro, zero) == told)
            why = QStringLiteral(", come nell'Importo");
        else if (told == NoAmount && CentsOfWordsField(words) == zero)
            why = QStringLiteral(", come nell'importo in lettere");
        const QString taken = why.isEmpty() ? TwoCentDigits(cents) : zero;
        if (why.isEmpty()) {
            row.shortCents = cents.front().toLatin1();
            // Taken before problem() adds its message, so the count is that message's index. It is
            // held to 127, the most an int8 can store.
            row.shortCentsProblem = std::int8_t(std::min<qsizetype>(row.problems.size(), 127));
            why = QStringLiteral(" (le decine)");
        }
        problem(
            SlipField::CENTES,
            QStringLiteral("Centesimi «%1» di una cifra: letti come %2%3").arg(cents, taken, why));
        cents = taken;
    }
    const bool agrees = told != NoAmount && SlipCents(euro, cents) == told;
    // Worked out before euro and cents are overwritten; the message on a too large amount needs it
    // to name the column the figures came from.
    const bool fromAmount = amountRead && (!anyParts || !agrees);
    if (amountRead && !anyParts) {
        euro = EuroText(*reading.cents);
        cents = CentsText(*reading.cents);
    } else if (amountRead && !agrees) {
        // The message quotes the old Euro and Centesimi, so it must be built before they are
        // replaced.
        problem(SlipField::IMPORTO,
                QStringLiteral("Importo «%1» diverso da Euro «%2» e Centesimi «%3»: preso "
                               "l'Importo")
                    .arg(amount, euro, cents));
        euro = EuroText(*reading.cents);
        cents = CentsText(*reading.cents);
        // The cents now come from the Importo, so the one-digit doubt no longer applies.
        row.shortCents = 0;
    } else if (!amount.isEmpty() && !amountRead && !agrees) {
        problem(SlipField::IMPORTO, QStringLiteral("Importo «%1» %2").arg(amount, reading.problem));
    }
    // Figures the register cannot hold whole are no amount: cut to fit, they
    // would be another one.
    const int euroRoom = InfoOf(SlipField::IMPORTO).capacity;
    const bool euroTooLong = euro.size() > euroRoom && AllDigits(euro);
    const bool centsTooLong = cents.size() > InfoOf(SlipField::CENTES).capacity && AllDigits(cents);
    if (euroTooLong) {
        // The largest amount that fits, for the message: room for 3 digits would give 999,99.
        const std::int64_t most = SlipCents(QString(euroRoom, u'9'), u"99");
        problem(SlipField::IMPORTO,
                (fromAmount ? QStringLiteral("Importo «%1»").arg(amount)
                            : QStringLiteral("Euro «%1»").arg(euro)) +
                    QStringLiteral(" supera %1 euro, il massimo che il registro contiene: "
                                   "nessun importo preso")
                        .arg(FormatAmount(most)));
    } else if (centsTooLong) {
        problem(
            SlipField::CENTES,
            QStringLiteral("Centesimi «%1» ha più di due cifre: nessun importo preso").arg(cents));
    }
    if (euroTooLong || centsTooLong) {
        euro.clear();
        cents.clear();
        row.shortCents = 0;
        row.shortCentsProblem = -1;
        // Leaving here keeps the cleared amount from being marked as 0,00 too.
        return;
    }
    // A row with neither parts nor a readable Importo is not marked as a zero slip.
    if ((anyParts || amountRead) && SlipCents(euro, cents) == 0)
        problem(SlipField::IMPORTO, QStringLiteral("importo 0,00: un bollettino senza importo"));
}
