/*
 * Turns whole cents into Italian amount text and reads such text back. Reading strips blanks and a
 * euro sign, lets a regular expression decide the form, then passes the euro digits, without
 * separators, and the cent digits to SlipCents after a size check. ReadAmountOrSpreadsheet tries
 * the spreadsheet form only when the Italian reading refuses, so good Italian text keeps its
 * meaning. SpreadsheetNumberCents stands apart and goes through a double.
 */
#include "amount/ItalianAmount.h"

#include "amount/CentsRule.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The figures of an amount text without the blanks around them and the euro
// sign before or after.
QString WithoutEuroSign(const QString& text)
{
    QString plain = text.trimmed();
    const QChar euroSign(0x20AC);
    if (plain.startsWith(euroSign))
        plain = plain.mid(1).trimmed();
    else if (plain.endsWith(euroSign))
        plain = plain.chopped(1).trimmed();
    return plain;
}

// Euro digits and cent digits as one amount, or why they are none.
void TakeAmount(AmountReading& reading, const QString& whole, const QString& cents)
{
    // The length test comes first because toLongLong gives 0 for a number out of its range, which
    // would then pass as small. MaxReadEuro itself has 13 digits and is accepted; leading zeros
    // count toward the length.
    if (whole.size() > 13 || whole.toLongLong() > MaxReadEuro) {
        reading.problem = QStringLiteral("è troppo grande");
        return;
    }
    reading.cents = SlipCents(whole, cents);
}

} // namespace

QString FormatAmount(std::int64_t cents)
{
    char buffer[32];
    const std::size_t length = FormatAmount(cents, buffer);
    return QString::fromLatin1(buffer, qsizetype(length));
}

std::size_t FormatAmount(std::int64_t cents, char* buffer)
{
    if (cents < 0)
        return 0; // NoAmount too
    char digits[24];
    int count = 0;
    // Digits come out lowest first, so 1234 euro is stored as 4, 3, 2, 1. The count == 0 test
    // makes zero euro still give one digit, as in "0,05".
    for (std::int64_t euro = cents / 100; count == 0 || euro > 0; euro /= 10)
        digits[count++] = char('0' + euro % 10);
    std::size_t length = 0;
    // Walks back from the highest digit; i is the number of euro digits still to come, so a point
    // follows where it is a multiple of three: after the 1 of 1234, i is 3.
    for (int i = count - 1; i >= 0; --i) {
        buffer[length++] = digits[i];
        if (i > 0 && i % 3 == 0)
            buffer[length++] = '.';
    }
    buffer[length++] = ',';
    buffer[length++] = char('0' + (cents % 100) / 10);
    buffer[length++] = char('0' + cents % 10);
    return length;
}

QString ShownAmount(const QString& euro, const QString& cents)
{
    if (euro.isEmpty() && cents.isEmpty())
        return QString();
    const std::int64_t amount = SlipCents(euro, cents);
    if (amount != NoAmount)
        return FormatAmount(amount);
    return euro + QLatin1Char(',') + cents;
}

AmountReading ReadItalianAmount(const QString& text)
{
    AmountReading reading;
    const QString plain = WithoutEuroSign(text);
    if (plain.isEmpty()) {
        // The figures are missing for a blank text and for a lone euro sign; only the first counts
        // as empty, the second gets a problem.
        reading.empty = text.trimmed().isEmpty();
        if (!reading.empty)
            reading.problem = QStringLiteral("ha il simbolo dell'euro ma nessuna cifra");
        return reading;
    }

    // Either groups of three after points or a run of digits without points, so "1.234" is 1234
    // euro and "12.50" matches neither.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = form.match(plain);
    // The first test that fits names the problem, so their order matters: the comma tests run once
    // the text is known to hold only digits, points and commas. "12,345" has three digits after
    // its comma and is told so, while "1,234.56" has a point there and falls through to the last
    // message.
    if (!match.hasMatch()) {
        static const QRegularExpression dotCents(QStringLiteral("^\\d+\\.\\d{1,2}$"));
        static const QRegularExpression digitsAndMarks(QStringLiteral("^[\\d.,]+$"));
        if (plain.startsWith(QLatin1Char('-')))
            reading.problem = QStringLiteral("è negativo: un bollettino porta un importo da "
                                             "versare, senza segno");
        else if (dotCents.match(plain).hasMatch())
            reading.problem = QStringLiteral("ha il punto prima dei centesimi: in italiano "
                                             "si scrive con la virgola, per esempio 12,50");
        else if (!digitsAndMarks.match(plain).hasMatch())
            reading.problem = QStringLiteral("contiene caratteri che non sono cifre, punti "
                                             "o virgola");
        else if (plain.count(QLatin1Char(',')) > 1)
            reading.problem = QStringLiteral("ha più di una virgola");
        else if (plain.startsWith(QLatin1Char(',')) || plain.startsWith(QLatin1Char('.')))
            reading.problem = QStringLiteral("non ha cifre per gli euro prima della virgola");
        else if (plain.endsWith(QLatin1Char(',')))
            reading.problem = QStringLiteral("ha la virgola ma nessun centesimo dopo di essa");
        else if (plain.contains(QLatin1Char(',')) &&
                 plain.size() - plain.indexOf(QLatin1Char(',')) - 1 > 2 &&
                 !plain.mid(plain.indexOf(QLatin1Char(','))).contains(QLatin1Char('.')))
            reading.problem = QStringLiteral("ha più di due cifre di centesimi dopo la virgola");
        else
            reading.problem = QStringLiteral("ha i punti delle migliaia fuori posto: vanno "
                                             "tra gruppi di tre cifre, come in 1.234,56");
        return reading;
    }

    TakeAmount(reading, match.captured(1).remove(QLatin1Char('.')), match.captured(2));
    return reading;
}

AmountReading ReadAmountOrSpreadsheet(const QString& text)
{
    AmountReading reading = ReadItalianAmount(text);
    if (reading.problem.isEmpty())
        return reading;
    const QString plain = WithoutEuroSign(text);
    static const QRegularExpression sheet(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d+)\\.(\\d{1,2})$"));
    static const QRegularExpression englishThousands(QStringLiteral("^\\d{1,3}(?:,\\d{3})+$"));
    const QRegularExpressionMatch match = sheet.match(plain);
    if (match.hasMatch()) {
        // A fresh reading, so the Italian refusal does not stay beside the amount; TakeAmount may
        // still set its own for a number too large. "1,234.56" gives 1234 and 56.
        AmountReading read;
        TakeAmount(read, match.captured(1).remove(QLatin1Char(',')), match.captured(2));
        return read;
    }
    if (englishThousands.match(plain).hasMatch())
        reading.problem = QStringLiteral("si legge in due modi: con la virgola tra le migliaia "
                                         "all'inglese o con tre cifre di centesimi; scrivete "
                                         "per esempio 1.234 oppure 1,23");
    return reading;
}

std::optional<std::int64_t> SpreadsheetNumberCents(QString text)
{
    text.remove(QChar(0x20AC)).remove(QChar(0xA0)).remove(QChar(0x202F));
    text = text.trimmed();
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d{1,13})(\\.\\d+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The double may miss the whole cent by a rounding error, so a tiny distance passes:
    // "0.070000000000000010002" gives 7 cents, while "1.234" gives 123.4, which is 0.4 off, and is
    // refused.
    const double cents = QLocale::c().toDouble(text.remove(QLatin1Char(',')), &ok) * 100;
    const double whole = std::round(cents);
    if (!ok || std::abs(cents - whole) > 1e-6 * std::max(1.0, cents))
        return std::nullopt;
    return std::int64_t(whole);
}
