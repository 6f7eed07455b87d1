/*
 * Checks the conversion of text to 32-bit and 64-bit integers at the edges of each type and on
 * malformed text. Each data table feeds one test function, which compares the value of a good row
 * and expects a ConversionError for a bad one. The last test fixes the wording of the error and
 * the exception type by which it can be caught.
 */
#include "amount/NumberText.h"

#include <QTest>

class NumberTextTest : public QObject
{
    Q_OBJECT
private slots:
    void int32_data();
    void int32();
    void int64_data();
    void int64();
    void messageNamesTheText();
};

// A row that is not good must fail; its value is not looked at.
void NumberTextTest::int32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    // The value is kept as qint64 in the 32-bit table too, so that both tables have the same shape
    // and the limits can be written without overflow.
    QTest::addColumn<qint64>("value");

    QTest::newRow("0") << "0" << true << qint64(0);
    QTest::newRow("15") << "15" << true << qint64(15);
    QTest::newRow("leading zeros") << "0007" << true << qint64(7);
    // One leading sign is accepted, plus as well as minus, but it needs a digit after it and may
    // not be followed by another sign.
    QTest::newRow("plus") << "+5" << true << qint64(5);
    QTest::newRow("minus zero") << "-0" << true << qint64(0);
    QTest::newRow("negative") << "-12" << true << qint64(-12);
    QTest::newRow("int32 max") << "2147483647" << true << qint64(2147483647);
    QTest::newRow("int32 min") << "-2147483648" << true << qint64(-2147483648LL);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("leading blank") << " 1" << false << qint64(0);
    QTest::newRow("trailing blank") << "1 " << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("digits then letter") << "12a" << false << qint64(0);
    QTest::newRow("two signs") << "+-1" << false << qint64(0);
    QTest::newRow("decimal point") << "1.5" << false << qint64(0);
    QTest::newRow("hex") << "0x10" << false << qint64(0);
    // U+0661 counts as a digit for QChar::isDigit, so a check built on that would let it through.
    // The accepted digits are 0 to 9.
    QTest::newRow("Arabic-Indic digit") << QString(QChar(0x0661)) << false << qint64(0);
    // One past the limit must throw; cut down to 32 bits it would come back as -2147483648.
    QTest::newRow("over max") << "2147483648" << false << qint64(0);
    QTest::newRow("under min") << "-2147483649" << false << qint64(0);
    QTest::newRow("far over") << "99999999999" << false << qint64(0);
}

void NumberTextTest::int32()
{
    QFETCH(QString, text);
    QFETCH(bool, good);
    QFETCH(qint64, value);
    // The exception check needs the very type ConversionError or one derived from it; a different
    // exception fails the row.
    if (good)
        QCOMPARE(TextToInt32(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, TextToInt32(text));
}

void NumberTextTest::int64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    QTest::addColumn<qint64>("value");

    QTest::newRow("amount") << "54454" << true << qint64(54454);
    QTest::newRow("default amount") << "00" << true << qint64(0);
    // The text is far longer than the 19 digits of the largest qint64, so the limit has to be on
    // the value and not on the length.
    QTest::newRow("many leading zeros")
        << "000000000000000000000000000000000042" << true << qint64(42);
    QTest::newRow("beyond int32") << "2147483648" << true << qint64(2147483648LL);
    QTest::newRow("int64 max") << "9223372036854775807" << true
                               << std::numeric_limits<qint64>::max();
    // The digits of the lowest value do not fit a positive qint64, so reading them first and
    // negating afterwards would refuse or spoil this row.
    QTest::newRow("int64 min") << "-9223372036854775808" << true
                               << std::numeric_limits<qint64>::min();
    QTest::newRow("minus zero") << "-0" << true << qint64(0);
    QTest::newRow("over max") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("under min") << "-9223372036854775809" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("leading blank") << " 1" << false << qint64(0);
}

void NumberTextTest::int64()
{
    QFETCH(QString, text);
    QFETCH(bool, good);
    QFETCH(qint64, value);
    if (good)
        QCOMPARE(TextToInt64(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, TextToInt64(text));
}

void NumberTextTest::messageNamesTheText()
{
    try {
        TextToInt32(QStringLiteral("abc"));
        // Reached only when the call above has not thrown; without it a conversion that wrongly
        // succeeded would pass unnoticed.
        QFAIL("no failure");
    } catch (const ConversionError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'abc' is not a valid integer value"));
    }
    // Caught here as std::runtime_error on purpose: ConversionError has to stay derived from it. A
    // null QString is reported like an empty one, with nothing between the quotes.
    try {
        TextToInt64(QString());
        QFAIL("no failure");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'' is not a valid integer value"));
    }
}

QTEST_APPLESS_MAIN(NumberTextTest)
#include "tst_number_text.moc"
