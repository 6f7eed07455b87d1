/*
 * Drives a SlipEdit in a shown window with key events, clipboard pastes and setText, checking that
 * the typing limit binds what the user enters but not what the program sets, and that capitals
 * apply to both. Each test builds its own Box, so text, limit and case start afresh. The clipboard
 * is shared by the tests, so it is emptied before each one.
 */
#include "controls/SlipEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

class SlipEditTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void typingStopsAtTheLimit();
    void programTextIsHeldWhole_data();
    void programTextIsHeldWhole();
    void longProgramTextCanBeShortenedNotLengthened();
    void paste_data();
    void paste();
    void typedTextInCapitals();
    void upperCaseTurnedOnLater();

private:
    struct Box
    {
        QWidget window;
        // Owned by the window as its child, so Box needs no delete; window must stay declared
        // first, since members are built in that order.
        SlipEdit* edit = new SlipEdit(&window);
        Box(int limit, bool upper)
        {
            edit->setGeometry(0, 0, 300, 21);
            edit->setTypingLimit(limit);
            edit->setUpperCase(upper);
            window.show();
            edit->setFocus();
        }
    };
};

void SlipEditTest::init()
{
    QGuiApplication::clipboard()->clear();
}

void SlipEditTest::typingStopsAtTheLimit()
{
    Box b(10, false);
    QTest::keyClicks(b.edit, QStringLiteral("1234567890"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    QTest::keyClicks(b.edit, QStringLiteral("1"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    // Nor in the middle.
    QTest::keyClick(b.edit, Qt::Key_Home);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    // A replaced selection keeps the length.
    QTest::keyClick(b.edit, Qt::Key_Right, Qt::ShiftModifier);
    // The selected "1" goes as "x" comes in, so 10 - 1 + 1 stays at the limit and the key is
    // accepted.
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("x234567890"));
}

void SlipEditTest::programTextIsHeldWhole_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("held");
    // Ten characters six times make 60, ten over the limit of 50 set in the test.
    const QString sixty = QStringLiteral("Mille/00 x").repeated(6);
    QTest::newRow("upper case") << true << sixty.toUpper();
    QTest::newRow("as given") << false << sixty;
}

// The words field often holds more than its typing limit.
void SlipEditTest::programTextIsHeldWhole()
{
    QFETCH(bool, upper);
    Box b(50, upper);
    b.edit->setText(QStringLiteral("Mille/00 x").repeated(6));
    // Both are checked because capitals must be in the held text itself, not just in what is
    // drawn.
    QTEST(b.edit->text(), "held");
    QTEST(b.edit->displayText(), "held");
    QCOMPARE(b.edit->text().size(), 60);
}

void SlipEditTest::longProgramTextCanBeShortenedNotLengthened()
{
    Box b(5, true);
    b.edit->setText(QStringLiteral("abcdefgh"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFGH"));
    b.edit->end(false);
    QTest::keyClicks(b.edit, QStringLiteral("i"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFGH"));
    QTest::keyClick(b.edit, Qt::Key_Backspace);
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFG"));
    QTest::keyClick(b.edit, Qt::Key_Backspace);
    // Two deletions leave 6 characters, still above the limit of 5, so typing stays refused.
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEF"));
}

void SlipEditTest::paste_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("after");
    QTest::newRow("fits") << "456789"
                          << "123456789";
    QTest::newRow("fills exactly") << "4567890"
                                   << "1234567890";
    // 3 typed + 8 pasted = 11, one over the limit of 10: the whole paste is dropped, not cut to
    // fit.
    QTest::newRow("one too many") << "45678901"
                                  << "123";
    QTest::newRow("far too many") << QString(200, u'9') << "123";
}

void SlipEditTest::paste()
{
    QFETCH(QString, clip);
    Box b(10, false);
    QTest::keyClicks(b.edit, QStringLiteral("123"));
    QGuiApplication::clipboard()->setText(clip);
    QTest::keyClick(b.edit, Qt::Key_V, Qt::ControlModifier);
    QTEST(b.edit->text(), "after");
}

void SlipEditTest::typedTextInCapitals()
{
    Box b(10, true);
    QTest::keyClicks(b.edit, QStringLiteral("ab"));
    QTest::keyClick(b.edit, Qt::Key_Home);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("XAB"));
    // Converting to capitals must not move the cursor to the end, or the next key would land after
    // "XAB".
    QCOMPARE(b.edit->cursorPosition(), 1);
}

void SlipEditTest::upperCaseTurnedOnLater()
{
    Box b(50, false);
    b.edit->setText(QStringLiteral("Mille/00"));
    b.edit->setCursorPosition(3);
    // Text already held is converted at once, with the cursor left where it was.
    b.edit->setUpperCase(true);
    QCOMPARE(b.edit->text(), QStringLiteral("MILLE/00"));
    QCOMPARE(b.edit->cursorPosition(), 3);
}

QTEST_MAIN(SlipEditTest)
#include "SlipEditTest.moc"
