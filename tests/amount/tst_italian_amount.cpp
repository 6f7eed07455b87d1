/*
 * Checks how amounts pass between text and whole cents: the two texts stored in a slip, what a
 * user types, the figures a spreadsheet writes, and the double put in a number cell. The tables
 * pair a text with the cents or the refusal it must give, and the slots for slips and for typed
 * amounts also write the cents back and read them again. One slot adds up live, deleted and
 * unreadable slips.
 */
#include "amount/AmountTotal.h"
#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"

#include <QTest>

// As in any Qt Test class, a slot with _data fills the table for the slot of the same name, and
// its columns are fetched by name.
class ItalianAmountTest : public QObject
{
    Q_OBJECT
private slots:
    void slipTexts_data();
    void slipTexts();
    void reading_data();
    void reading();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void spreadsheetForms_data();
    void spreadsheetForms();
    void totalKeepsDeletedApart();
    void euroNumberIsTheNearest_data();
    void euroNumberIsTheNearest();
};

// Euro and cents texts of a slip, as stored, and what every view shows.
void ItalianAmountTest::slipTexts_data()
{
    QTest::addColumn<QString>("euro");
    QTest::addColumn<QString>("cents");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("twoDigits");
    // The lone "5" means fifty cents: 25 times 100 and 50 make 2550.
    QTest::newRow("one digit is the tens") << "25"
                                           << "5" << qint64(2550) << "25,50"
                                           << "50";
    QTest::newRow("two digits") << "25"
                                << "05" << qint64(2505) << "25,05"
                                << "05";
    QTest::newRow("lone zero") << "100"
                               << "0" << qint64(10000) << "100,00"
                               << "00";
    QTest::newRow("thousands") << "123456"
                               << "78" << qint64(12345678) << "123.456,78"
                               << "78";
    // Without cents the amount is whole euros and is shown with ",00", yet the two-digit form of
    // the cents stays empty.
    QTest::newRow("empty cents") << "12"
                                 << "" << qint64(1200) << "12,00"
                                 << "";
    // No text at all counts as zero in a sum but is shown as nothing, not as "0,00".
    QTest::newRow("empty amount") << ""
                                  << "" << qint64(0) << ""
                                  << "";
    // A text that is no amount is shown as it was stored, its single cent digit not filled up to
    // two, so the user sees what is really there.
    QTest::newRow("letters") << "x1"
                             << "5" << qint64(NoAmount) << "x1,5"
                             << "50";
    // Stored texts are not trimmed: one blank after the digits is enough to make them no amount.
    QTest::newRow("blank in euro") << "12 "
                                   << "00" << qint64(NoAmount) << "12 ,00"
                                   << "00";
    QTest::newRow("three cent digits") << "1"
                                       << "123" << qint64(NoAmount) << "1,123"
                                       << "123";
    // U+0663 is the Arabic-Indic three, which Unicode classes as a decimal digit. Only '0' to '9'
    // may count here.
    QTest::newRow("not ASCII digit") << "1\u0663"
                                     << "00" << qint64(NoAmount) << "1\u0663,00"
                                     << "00";
}

void ItalianAmountTest::slipTexts()
{
    QFETCH(QString, euro);
    QFETCH(QString, cents);
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    QFETCH(QString, twoDigits);
    // The QString and the std::string forms must give the same cents, also for the text that is
    // not ASCII.
    QCOMPARE(SlipCents(euro, cents), value);
    QCOMPARE(SlipCents(euro.toStdString(), cents.toStdString()), value);
    QCOMPARE(ShownAmount(euro, cents), shown);
    QCOMPARE(TwoCentDigits(cents), twoDigits);
    // Left out when the value is NoAmount, which is a mark and no sum to be written as text.
    if (value != NoAmount && !euro.isEmpty())
        QCOMPARE(SlipCents(EuroText(value), CentsText(value)), value);
}

void ItalianAmountTest::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("points and comma") << "1.234,56" << qint64(123456);
    QTest::newRow("no points") << "1234,56" << qint64(123456);
    // The euro sign may stand on either side, with blanks around it, and does not change the
    // value.
    QTest::newRow("euro after") << "12 \u20ac" << qint64(1200);
    QTest::newRow("euro before") << " \u20ac 12,50 " << qint64(1250);
    QTest::newRow("one decimal is tens") << "12,5" << qint64(1250);
    // Zeros in front are accepted: 7 euros and 5 cents make 705.
    QTest::newRow("leading zeros") << "007,05" << qint64(705);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("million") << "1.000.000" << qint64(100000000);
}

void ItalianAmountTest::reading()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const AmountReading reading = ReadItalianAmount(text);
    // Checked first, and with the problem as the message, so that a text wrongly refused shows its
    // reason in the test's output.
    QVERIFY2(reading.problem.isEmpty(), qPrintable(reading.problem));
    QVERIFY(!reading.empty);
    QCOMPARE(reading.cents.value_or(-1), cents);
    // The cents written by FormatAmount must read back as the same cents. The -1 stands for a
    // missing value, as the amounts of this table are zero or more.
    QCOMPARE(ReadItalianAmount(FormatAmount(cents)).cents.value_or(-1), cents);
}

// Each text that is no amount is refused with its own reason; none is
// read as some amount it might have meant.
void ItalianAmountTest::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // In the Italian form a point only parts thousands, so it is refused before one or two last
    // digits rather than taken for 1250 euros.
    QTest::newRow("dot for cents") << "12.50"
                                   << "punto prima dei centesimi";
    QTest::newRow("dot for cent") << "12.5"
                                  << "punto prima dei centesimi";
    // Three digits follow the point, so it can be a thousands mark, but four stand before it: the
    // reason speaks of the grouping.
    QTest::newRow("misplaced points") << "1234.567"
                                      << "punti delle migliaia";
    QTest::newRow("short group") << "1.23,00"
                                 << "punti delle migliaia";
    QTest::newRow("three decimals") << "12,345"
                                    << "più di due cifre";
    QTest::newRow("comma alone") << "12,"
                                 << "nessun centesimo";
    QTest::newRow("no euro") << ",50"
                             << "prima della virgola";
    QTest::newRow("two commas") << "1,2,3"
                                << "più di una virgola";
    QTest::newRow("letters") << "12a"
                             << "non sono cifre";
    QTest::newRow("blank inside") << "1 234"
                                  << "non sono cifre";
    QTest::newRow("negative") << "-5"
                              << "negativo";
    QTest::newRow("only the sign") << "\u20ac"
                                   << "nessuna cifra";
    // The limit lies below that of the type: these euros make 9,999,999,999,999,900 cents, which a
    // qint64 would hold.
    QTest::newRow("too large") << "99999999999999"
                               << "troppo grande";
}

void ItalianAmountTest::refusalsSayWhy()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const AmountReading reading = ReadItalianAmount(text);
    // A refusal has no cents and is not marked empty; the empty mark is for a text of blanks,
    // which totalKeepsDeletedApart checks.
    QVERIFY(!reading.cents);
    QVERIFY(!reading.empty);
    QVERIFY2(reading.problem.contains(reason), qPrintable(reading.problem));
}

// What a search reads besides the Italian forms: the figures a spreadsheet
// writes, where they can mean one amount only; -1 is refused, with a reason.
void ItalianAmountTest::spreadsheetForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("reason");
    QTest::newRow("point before cents") << "25.05" << qint64(2505) << "";
    QTest::newRow("one decimal is tens") << "1234.5" << qint64(123450) << "";
    // With both marks present their order settles the reading: the comma groups the thousands and
    // the last point starts the cents.
    QTest::newRow("English thousands") << "1,234.56" << qint64(123456) << "";
    QTest::newRow("with the euro sign") << "\u20ac 1,000,000.10" << qint64(100000010) << "";
    QTest::newRow("Italian still Italian") << "1.234,56" << qint64(123456) << "";
    // A valid Italian form keeps its Italian meaning, so this is 1234 euros and not 1 euro and
    // some decimals.
    QTest::newRow("Italian thousands") << "1.234" << qint64(123400) << "";
    // Could be one euro and three decimals or, in English, 1234 euros, so it is refused instead of
    // guessed.
    QTest::newRow("comma and three digits") << "1,234" << qint64(-1) << "si legge in due modi";
    QTest::newRow("English millions") << "1,234,567" << qint64(-1) << "si legge in due modi";
    QTest::newRow("three decimals") << "1234.567" << qint64(-1) << "punti delle migliaia";
    QTest::newRow("both marks wrong") << "1.234.5" << qint64(-1) << "punti delle migliaia";
    QTest::newRow("short thousands") << "1,23.45" << qint64(-1) << "";
    QTest::newRow("negative") << "-25.05" << qint64(-1) << "negativo";
    QTest::newRow("too large") << "99999999999999.00" << qint64(-1) << "troppo grande";
}

void ItalianAmountTest::spreadsheetForms()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    QFETCH(QString, reason);
    const AmountReading reading = ReadAmountOrSpreadsheet(text);
    QCOMPARE(reading.cents.value_or(-1), cents);
    // A reading gives either cents or a problem, never both and never neither, for the rows of
    // this table.
    QCOMPARE(reading.problem.isEmpty(), cents >= 0);
    QVERIFY2(reading.problem.contains(reason), qPrintable(reading.problem));
    // The import's check of a spreadsheet's number agrees on what is no
    // Italian amount.
    if (cents >= 0 && !ReadItalianAmount(text).cents)
        QCOMPARE(SpreadsheetNumberCents(text).value_or(-1), cents);
}

void ItalianAmountTest::totalKeepsDeletedApart()
{
    // Blanks alone are no refusal but a state of their own, so a caller can tell a field left
    // blank from a wrong one.
    QVERIFY(ReadItalianAmount(QStringLiteral("   ")).empty);
    // The live slips make 2550 and 105, 2655 together, and the deleted one 1000 apart. The "x"
    // yields NoAmount, which must raise the count of unreadable slips and not enter the sum as a
    // number.
    AmountTotal total;
    total.add(SlipCents(u"25", u"5"), false);
    total.add(SlipCents(u"10", u"00"), true);
    total.add(SlipCents(u"x", u"00"), false);
    total.add(SlipCents(u"1", u"05"), false);
    QCOMPARE(total.liveCents, qint64(2655));
    QCOMPARE(total.deletedCents, qint64(1000));
    QCOMPARE(total.unreadable, qint64(1));
}

// A spreadsheet's number cell holds the amount as the double nearest to its
// decimal text, so that a script reading the sheet gets 0.35, not
// 0.35000000000000003 (what multiplying by 0.01 gives).
void ItalianAmountTest::euroNumberIsTheNearest_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::newRow("one cent") << qint64(1);
    QTest::newRow("35 cents") << qint64(35);
    QTest::newRow("57 cents") << qint64(57);
    QTest::newRow("a million and cents") << qint64(100000057);
    // A double keeps any decimal of up to fifteen significant digits distinct, and this amount,
    // 9999999999999.99, uses all of them.
    QTest::newRow("fifteen digits") << qint64(999999999999999);
}

void ItalianAmountTest::euroNumberIsTheNearest()
{
    QFETCH(qint64, cents);
    bool ok = false;
    const double nearest = (EuroText(cents) + QLatin1Char('.') + CentsText(cents)).toDouble(&ok);
    QVERIFY(ok);
    QCOMPARE(EuroNumber(cents), nearest);
}

QTEST_APPLESS_MAIN(ItalianAmountTest)
#include "tst_italian_amount.moc"
