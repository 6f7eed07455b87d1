/*
 * Checks the Italian words for euro amounts and the words field made of them, such as
 * "#CENTO/00#". Tables fix single values and the ends of each range, then long runs are compared
 * with two models kept here. The schoolbook model has its own word lists; the former composition
 * takes its words up to 100 from WordsUpTo100, so it checks how words are joined and when a text
 * is refused, not how they are spelled.
 */
#include "amount/AmountWords.h"
#include "amount/CentsRule.h"
#include "amount/NumberText.h"
#include "amount/WordsField.h"

#include <QTest>

#include <array>

// Qt Test runs each slot once for every row that the slot of the same name with _data has added,
// and the others once.
class AmountWordsTest : public QObject
{
    Q_OBJECT
private slots:
    void amountInWords_data();
    void amountInWords();
    void rangesGiveNothingOutside_data();
    void rangesGiveNothingOutside();
    void wholeTableIsItalian();
    void everyAmountTheFieldsAllow();
    void wordsFieldForEveryCentValue();
    void wordsFieldAsItWasComposedBefore();
};

void AmountWordsTest::amountInWords_data()
{
    // QFETCH finds a column by this name and type, so both must agree with the slot that reads the
    // rows.
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("words");

    // The blank after the word is part of the result, and the words field keeps it: "#ZERO /05#".
    QTest::newRow("zero keeps its blank") << qint64(0) << "Zero ";
    QTest::newRow("1") << qint64(1) << "uno";
    QTest::newRow("36") << qint64(36) << "trentasei";
    QTest::newRow("37") << qint64(37) << "trentasette";
    QTest::newRow("42") << qint64(42) << "quarantadue";
    QTest::newRow("65") << qint64(65) << "sessantacinque";
    QTest::newRow("100") << qint64(100) << "cento";
    QTest::newRow("101 not elided") << qint64(101) << "centouno";
    QTest::newRow("180 not elided") << qint64(180) << "centoottanta";
    QTest::newRow("200") << qint64(200) << "duecento";
    QTest::newRow("250") << qint64(250) << "duecentocinquanta";
    QTest::newRow("999") << qint64(999) << "novecentonovantanove";
    // Exactly one thousand has a word of its own with a capital, while 101,000 is worded as a
    // count of thousands, "centounomila". A million and a milliard follow the same pattern, so
    // 1,001,000 joins two capitals.
    QTest::newRow("1,000") << qint64(1000) << "Mille";
    QTest::newRow("1,001") << qint64(1001) << "Milleuno";
    QTest::newRow("1,180") << qint64(1180) << "Millecentoottanta";
    QTest::newRow("2,000") << qint64(2000) << "duemila";
    QTest::newRow("21,021") << qint64(21021) << "ventunomilaventuno";
    QTest::newRow("longest five digits")
        << qint64(54454) << "cinquantaquattromilaquattrocentocinquantaquattro";
    QTest::newRow("99,999") << qint64(99999) << "novantanovemilanovecentonovantanove";
    QTest::newRow("100,000") << qint64(100000) << "centomila";
    QTest::newRow("101,000") << qint64(101000) << "centounomila";
    QTest::newRow("136,042") << qint64(136042) << "centotrentaseimilaquarantadue";
    QTest::newRow("1,000,000") << qint64(1000000) << "Unmilione";
    QTest::newRow("1,001,000") << qint64(1001000) << "UnmilioneMille";
    QTest::newRow("2,500,000") << qint64(2500000) << "duemilionicinquecentomila";
    QTest::newRow("999,999,999")
        << qint64(999999999)
        << "novecentonovantanovemilioninovecentonovantanovemilanovecentonovantanove";
    QTest::newRow("1,000,000,000") << qint64(1000000000) << "Unmiliardo";
    QTest::newRow("1,000,001,000") << qint64(1000001000) << "UnmiliardoMille";
    QTest::newRow("2,000,000,000") << qint64(2000000000) << "duemiliardi";
    QTest::newRow("2,000,000,001") << qint64(2000000001) << "duemiliardiuno";
    // The count of milliards may itself pass a thousand: here it is 1000, worded "Mille" before
    // "miliardi".
    QTest::newRow("1,000,000,000,000") << qint64(1000000000000) << "Millemiliardi";
    QTest::newRow("largest") << qint64(999999999999999)
                             << "novecentonovantanovemilanovecentonovantanovemiliardi"
                                "novecentonovantanovemilioninovecentonovantanovemila"
                                "novecentonovantanove";
    // From here on the amounts lie outside 0 to 999,999,999,999,999 and must give no words at all,
    // down to the ends of qint64.
    QTest::newRow("below zero") << qint64(-1) << "";
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "";
    QTest::newRow("10^15") << qint64(1000000000000000) << "";
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << "";
}

void AmountWordsTest::amountInWords()
{
    QFETCH(qint64, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInWords(amount), words);
}

void AmountWordsTest::rangesGiveNothingOutside_data()
{
    QTest::addColumn<int>("routine");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("words");

    QTest::newRow("100 of 100") << 100 << qint64(100) << "cento";
    // The routines part ways at zero. WordsUpTo100 has a word for it, in small letters and without
    // the blank, while the wider ones give nothing.
    QTest::newRow("100 asked for 0") << 100 << qint64(0) << "zero";
    QTest::newRow("100 of 101") << 100 << qint64(101) << "";
    QTest::newRow("100 of 255") << 100 << qint64(255) << "";
    QTest::newRow("999 of 0") << 999 << qint64(0) << "";
    QTest::newRow("999 of -5") << 999 << qint64(-5) << "";
    QTest::newRow("999 of 1000") << 999 << qint64(1000) << "";
    QTest::newRow("999999 of 0") << 999999 << qint64(0) << "";
    QTest::newRow("999999 of 999") << 999999 << qint64(999) << "novecentonovantanove";
    QTest::newRow("999999 of 1,000,000") << 999999 << qint64(1000000) << "";
    QTest::newRow("999999999 of 0") << 999999999 << qint64(0) << "";
    QTest::newRow("999999999 of -1") << 999999999 << qint64(-1) << "";
    QTest::newRow("999999999 of 7") << 999999999 << qint64(7) << "sette";
    QTest::newRow("999999999 of 1,000,000,000") << 999999999 << qint64(1000000000) << "";
}

void AmountWordsTest::rangesGiveNothingOutside()
{
    QFETCH(int, routine);
    QFETCH(qint64, n);
    QFETCH(QString, words);
    switch (routine) {
    case 100:
        // The argument is one byte wide, so rows for this routine must stay within 0 to 255: 256
        // would wrap to 0 and be read as "zero".
        QCOMPARE(WordsUpTo100(static_cast<std::uint8_t>(n)), words);
        break;
    case 999:
        QCOMPARE(WordsUpTo999(static_cast<std::int32_t>(n)), words);
        break;
    case 999999:
        QCOMPARE(WordsUpTo999999(static_cast<std::int32_t>(n)), words);
        break;
    default:
        QCOMPARE(WordsUpTo999999999(static_cast<std::int32_t>(n)), words);
    }
}

// The table is printed on slips: every compound of tens and units must be
// the tens word, less its last vowel before uno and otto, and the unit word.
void AmountWordsTest::wholeTableIsItalian()
{
    const QStringList tens = {"venti",    "trenta",   "quaranta", "cinquanta",
                              "sessanta", "settanta", "ottanta",  "novanta"};
    for (int t = 2; t <= 9; ++t) {
        const QString ten = tens[t - 2];
        QCOMPARE(WordsUpTo100(static_cast<std::uint8_t>(t * 10)), ten);
        for (int u = 1; u <= 9; ++u) {
            // The unit words come from the routine under test, so this slot proves the joins and
            // not the spelling of the units; the schoolbook comparison covers that. For 28,
            // "venti" loses its last letter and takes "otto": "ventotto". For 23 it stays whole:
            // "ventitre".
            const QString unit = WordsUpTo100(static_cast<std::uint8_t>(u));
            const QString expected = (u == 1 || u == 8) ? ten.chopped(1) + unit : ten + unit;
            QCOMPARE(WordsUpTo100(static_cast<std::uint8_t>(t * 10 + u)), expected);
        }
    }
}

namespace {

// Italian cardinals as a schoolbook states them, to hold the slip's words
// against: the tens lose their last vowel before uno and otto, the hundreds
// and "Mille" never do, and the thousands above one end in "mila".
QString SchoolbookBelow100(int n)
{
    // The place of 0 is empty so that a round ten stands alone: 20 gives "venti" with nothing
    // after it. The function takes 0 to 99.
    static const QStringList units = {"",       "uno", "due",   "tre",  "quattro",
                                      "cinque", "sei", "sette", "otto", "nove"};
    static const QStringList teens = {"dieci",       "undici",    "dodici", "tredici",
                                      "quattordici", "quindici",  "sedici", "diciassette",
                                      "diciotto",    "diciannove"};
    static const QStringList tens = {"",          "",         "venti",    "trenta",  "quaranta",
                                     "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
    if (n < 10)
        return units[n];
    if (n < 20)
        return teens[n - 10];
    // From 20 up the word is built: 41 drops the last letter of "quaranta" and adds "uno", giving
    // "quarantuno".
    const int u = n % 10;
    const QString ten = tens[n / 10];
    return (u == 1 || u == 8 ? ten.chopped(1) : ten) + units[u];
}

QString SchoolbookBelow1000(int n)
{
    // The place of 1 is empty too, because one hundred is "cento" with no unit before it; 200
    // takes "due" and gives "duecento".
    static const QStringList units = {"",       "",    "due",   "tre",  "quattro",
                                      "cinque", "sei", "sette", "otto", "nove"};
    // For 180, h is 1 and the rest 80: "cento" and "ottanta" are joined with both vowels kept,
    // "centoottanta".
    const int h = n / 100;
    const QString hundreds = h == 0 ? QString() : units[h] + QStringLiteral("cento");
    return hundreds + SchoolbookBelow100(n % 100);
}

QString SchoolbookWords(int n)
{
    // Zero is answered first, since the parts below give an empty text for it.
    if (n == 0)
        return QStringLiteral("Zero ");
    // Good up to 999,999, as the thousands are worded by SchoolbookBelow1000. For 21,021 t is 21:
    // "ventuno", "mila" and "ventuno" again.
    const int t = n / 1000;
    const QString thousands = t == 0   ? QString()
                              : t == 1 ? QStringLiteral("Mille")
                                       : SchoolbookBelow1000(t) + QStringLiteral("mila");
    return thousands + SchoolbookBelow1000(n % 1000);
}

} // namespace

// Every amount the five-digit euro field can hold, and every thousands of
// the six digits the register holds (an imported slip) with the remainders
// that change the words' joins.
void AmountWordsTest::everyAmountTheFieldsAllow()
{
    // QVERIFY returns only from the function it stands in, so the lambda gives back a bool and the
    // caller's QVERIFY ends the slot at the first difference, once the warning has named the
    // amount.
    const auto check = [](int n) {
        const QString words = AmountInWords(n);
        if (words == SchoolbookWords(n))
            return true;
        qWarning("%d gives %s, wanted %s", n, qPrintable(words), qPrintable(SchoolbookWords(n)));
        return false;
    };
    for (int n = 0; n <= 99999; ++n)
        QVERIFY(check(n));
    // 900 thousands with 12 remainders, 10,800 amounts. The remainders take in no rest at all, the
    // units 1 and 8 alone and after tens, and hundreds before a vowel, as in 101, 108 and 180.
    for (int thousands = 100; thousands <= 999; ++thousands)
        for (int rest : {0, 1, 8, 11, 21, 28, 80, 100, 101, 108, 180, 999})
            QVERIFY(check(thousands * 1000 + rest));
}

// Two cent digits in the words, whatever the field holds: a single digit
// is the tens, as the form prints it.
void AmountWordsTest::wordsFieldForEveryCentValue()
{
    for (int c = 0; c <= 99; ++c) {
        // Padded on the left, so 7 becomes "07" and means seven cents; a bare "7" would mean
        // seventy.
        const QString two = QString::number(c).rightJustified(2, u'0');
        QCOMPARE(WordsFieldText(QStringLiteral("1180"), two),
                 QStringLiteral("#MILLECENTOOTTANTA/%1#").arg(two));
        QCOMPARE(WordsFieldText(QStringLiteral("0"), two), QStringLiteral("#ZERO /%1#").arg(two));
    }
    // The single digit stands for tens: "5" must print as 50, and "0" as 00.
    for (int c = 0; c <= 9; ++c)
        QCOMPARE(WordsFieldText(QStringLiteral("25"), QString::number(c)),
                 QStringLiteral("#VENTICINQUE/%1#").arg(c * 10, 2, 10, QLatin1Char('0')));
    QCOMPARE(WordsFieldText(QStringLiteral("100"), QStringLiteral("00")),
             QStringLiteral("#CENTO/00#"));
    // Euro "00" with cents "00" is the one zero that leaves the field empty. "00" with "0", and
    // "0" with "00" in the loop above, are worded as zero.
    QCOMPARE(WordsFieldText(QStringLiteral("00"), QStringLiteral("00")), QString());
    QCOMPARE(WordsFieldText(QStringLiteral("00"), QStringLiteral("0")),
             QStringLiteral("#ZERO /00#"));
    QCOMPARE(WordsFieldText(QStringLiteral("99999"), QStringLiteral("99")),
             QStringLiteral("#NOVANTANOVEMILANOVECENTONOVANTANOVE/99#"));
    // Letters in either text throw rather than give a field made of the digits that can be read.
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             WordsFieldText(QStringLiteral("1x"), QStringLiteral("00")));
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             WordsFieldText(QStringLiteral("12"), QStringLiteral("5a")));
    // This variant answers cents it cannot use, here three digits, with an empty text and no
    // exception.
    QCOMPARE(WordsFieldTextOrEmpty(QStringLiteral("12"), QStringLiteral("123")), QString());
}

namespace {

// The words field as it was composed a QString at a time, before it was
// written in one buffer: the new composition must give the same bytes.
QString FormerUpTo999(int n)
{
    const auto w = [](int k) { return WordsUpTo100(static_cast<std::uint8_t>(k)); };
    // 100 is a word of the table, so the joins start at 101: "cento" and "uno" for 101.
    if (n >= 1 && n <= 100)
        return w(n);
    if (n >= 101 && n <= 199)
        return QStringLiteral("cento") + w(n % 100);
    // The test for a round hundred is needed because WordsUpTo100 gives "zero" for 0: without it
    // 200 would become "duecentozero".
    if (n >= 200 && n <= 999)
        return w(n / 100) + QStringLiteral("cento") + (n % 100 == 0 ? QString() : w(n % 100));
    // Zero ends here and gives an empty text, which the wider functions count on when a remainder
    // is zero: 2,000 is "duemila" and nothing more.
    return {};
}

QString FormerUpTo999999(int n)
{
    if (n >= 1 && n <= 999)
        return FormerUpTo999(n);
    // 1,180 has one thousand, so "Mille" is followed by "centoottanta"; 2,000 and up put the count
    // before "mila".
    if (n >= 1000 && n <= 999'999)
        return (n / 1000 == 1 ? QStringLiteral("Mille")
                              : FormerUpTo999(n / 1000) + QStringLiteral("mila")) +
               FormerUpTo999(n % 1000);
    return {};
}

QString FormerUpTo999999999(int n)
{
    if (n >= 1 && n <= 999'999)
        return FormerUpTo999999(n);
    // The count of millions is at most 999 here, and the remainder below a million may be zero and
    // add nothing.
    if (n >= 1'000'000 && n <= 999'999'999)
        return (n / 1'000'000 == 1 ? QStringLiteral("Unmilione")
                                   : FormerUpTo999999(n / 1'000'000) + QStringLiteral("milioni")) +
               FormerUpTo999999(n % 1'000'000);
    return {};
}

QString FormerAmountInWords(qint64 amount)
{
    constexpr qint64 billion = 1'000'000'000;
    if (amount == 0)
        return QStringLiteral("Zero ");
    if (amount < 0)
        return {};
    if (amount < billion)
        return FormerUpTo999999999(static_cast<int>(amount));
    // Split at the milliard so that the remainder fits an int. 1,000,001,000 gives q 1 and r 1000,
    // hence "UnmiliardoMille".
    const qint64 q = amount / billion;
    const int r = static_cast<int>(amount % billion);
    if (q == 1)
        return QStringLiteral("Unmiliardo") + FormerUpTo999999999(r);
    // This limit on q sets the largest amount with words: 10^15 makes q 1,000,000 and falls
    // through to the empty text.
    if (q <= 999'999)
        return FormerUpTo999999(static_cast<int>(q)) + QStringLiteral("miliardi") +
               FormerUpTo999999999(r);
    return {};
}

QString FormerWordsField(const QString& euro, const QString& cents)
{
    // Tested before anything is parsed: an empty text on either side gives an empty field even
    // when the other one is no number.
    if (euro.isEmpty() || cents.isEmpty() || IsStartingAmount(euro, cents))
        return {};
    // Keeps -1 when the text cannot be parsed, so that unreadable and negative euro are refused by
    // the same test below.
    qint64 value = -1;
    try {
        value = TextToInt64(euro);
    } catch (const ConversionError&) {
    }
    // Stands for the exception the new composition throws. It cannot be mistaken for a field,
    // which begins with '#' and is in capitals.
    if (value < 0 || CentsValue(cents.toStdString()) < 0)
        return QStringLiteral("error");
    return (QLatin1Char('#') + FormerAmountInWords(value) + QLatin1Char('/') +
            TwoCentDigits(cents) + QLatin1Char('#'))
        .toUpper();
}

QString NewWordsField(const QString& euro, const QString& cents)
{
    // Turns the exception into the word FormerWordsField uses, so that refusals are compared like
    // any other result.
    try {
        return WordsFieldText(euro, cents);
    } catch (const ConversionError&) {
        return QStringLiteral("error");
    }
}

} // namespace

// Every euro figure up to 999,999 with cents that turn with it, the euro
// written plain and with leading zeros, then amounts up to the largest the
// words read, and texts that are no amount.
void AmountWordsTest::wordsFieldAsItWasComposedBefore()
{
    // One digit, two digits and zero in both its forms, since a lone digit is read as tens and
    // "00" takes part in the starting amount.
    const std::array<QString, 7> cents = {
        QStringLiteral("00"), QStringLiteral("5"),  QStringLiteral("05"), QStringLiteral("99"),
        QStringLiteral("0"),  QStringLiteral("10"), QStringLiteral("47")};
    // Compares one pair of texts and names it with both results when they differ; the caller's
    // QVERIFY then stops the slot.
    const auto same = [](const QString& euro, const QString& cent) {
        const QString now = NewWordsField(euro, cent);
        const QString before = FormerWordsField(euro, cent);
        if (now == before)
            return true;
        qWarning("%s,%s gives %s, before %s", qPrintable(euro), qPrintable(cent), qPrintable(now),
                 qPrintable(before));
        return false;
    };
    // Each thirteenth figure is padded to seven digits, as 13 to "0000013". As 13 and 7 have no
    // common factor, the padded figures meet all seven cents texts in turn.
    for (int n = 0; n <= 999'999; ++n) {
        const QString euro =
            n % 13 == 0 ? QString::number(n).rightJustified(7, u'0') : QString::number(n);
        QVERIFY(same(euro, cents[static_cast<std::size_t>(n) % cents.size()]));
    }
    // Each step about triples the amount, so some twenty figures reach from a million to just
    // under 10^15, the limit of the words. The last product still fits a qint64.
    for (qint64 n = 1'000'000; n < 1'000'000'000'000'000; n = n * 3 + 7)
        for (const QString& cent : cents)
            QVERIFY(same(QString::number(n), cent));
    // Texts at the edges: the starting amount, empty texts, a sign, a letter, the largest qint64,
    // and the first amount without words. Among the cents, "\xc3\xa9" is one character in two
    // UTF-8 bytes, so its length differs between QString and std::string.
    for (const char* euro : {"00", "", "-1", "1x", "9223372036854775807", "1000000000000000"})
        for (const char* cent : {"00", "0", "", "5a", "123", "\xc3\xa9", "9"})
            QVERIFY(same(QString::fromUtf8(euro), QString::fromUtf8(cent)));
}

// Makes a main without an application object. The moc output is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_APPLESS_MAIN(AmountWordsTest)
#include "tst_amount_words.moc"
