// What a slip field can hold: the characters the register can store, and
// pasted text brought to one line.
#include "register/FieldText.h"

#include <QTest>

class TestFieldText : public QObject
{
    Q_OBJECT
private slots:
    void firstUnstorable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("character"); // 0: every one can be stored

        QTest::newRow("plain and accented") << QStringLiteral("Città, caffè à l'œuvre €5") << 0u;
        // A check that merely looked for a question mark put in place of a lost character would
        // wrongly report this text.
        QTest::newRow("question mark itself") << QStringLiteral("Via Roma?") << 0u;
        // The e and the combining accent count as the single character é, which can be stored,
        // though the accent is a separate code unit in the text.
        QTest::newRow("combining accent composes") << QStringLiteral("cafe\u0301") << 0u;
        QTest::newRow("Polish L") << QStringLiteral("\u0141\u00f3d\u017a") << 0x141u;
        QTest::newRow("Hungarian o") << QStringLiteral("Erd\u0151s") << 0x151u;
        // The character reported is the composed one, U+0151, not the combining mark U+030B.
        QTest::newRow("decomposed Hungarian o") << QStringLiteral("Erdo\u030bs") << 0x151u;
        // Two characters here cannot be stored, and the first is the one reported.
        QTest::newRow("CJK") << QStringLiteral("Roma \u6771\u4eac") << 0x6771u;
        // The emoji takes two UTF-16 units in a QString but must come back as one whole code
        // point.
        QTest::newRow("emoji, one character") << QStringLiteral("ok \U0001F600 ok") << 0x1F600u;
        QTest::newRow("invisible zero-width space") << QStringLiteral("12\u200b3") << 0x200Bu;
        QTest::newRow("lone surrogate, as the replacement character")
            << QString(QChar(0xD800)) << 0xFFFDu;
    }
    void firstUnstorable()
    {
        QFETCH(QString, text);
        QFETCH(uint, character);
        const std::optional<char32_t> found = FirstUnstorable(text);
        // No result is turned into 0 to match the column, and both sides are made uint because
        // QCOMPARE needs equal types.
        QCOMPARE(found ? uint(*found) : 0u, character);
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("line");

        QTest::newRow("one line") << "Via Roma 1"
                                  << "Via Roma 1";
        QTest::newRow("address from a letter") << "Via Roma 1\r\n00100 Roma"
                                               << "Via Roma 1 00100 Roma";
        // Tabs count as breaks too, and the whole run gives one blank.
        QTest::newRow("a run is one blank") << "a\n\n\t\r\nb"
                                            << "a b";
        // Only breaks are merged: the blank already there stays, and the break adds a second.
        QTest::newRow("blanks beside a break stay") << "a \nb"
                                                    << "a  b";
        QTest::newRow("breaks at the ends go") << "\n\t12345\r\n"
                                               << "12345";
        QTest::newRow("Unicode separators")
            << QStringLiteral("a\u2028b\u2029c\u0085d") << "a b c d";
        // With nothing between the ends, no blank is left over.
        QTest::newRow("only breaks") << "\n\r\n"
                                     << "";
    }
    void oneLine()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, line);
        QCOMPARE(OneLine(pasted), line);
    }
};

QTEST_MAIN(TestFieldText)
#include "tst_field_text.moc"
