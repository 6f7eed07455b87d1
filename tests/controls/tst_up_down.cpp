/*
 * Tests a pair of arrows that changes the number in an associated line edit. A step first reads
 * the box: a whole number within the range becomes the starting value, anything else leaves the
 * control's own position in force. The increment is then added or taken away, the result is held
 * within the range, and both the position and the text receive it. The tests reach that step
 * through direct calls, mouse clicks, a held button and the box's arrow keys, and also check that
 * focus stays off the arrows.
 */
#include "controls/UpDown.h"

#include <QLineEdit>
#include <QTest>

class UpDownTest : public QObject
{
    Q_OBJECT
private slots:
    void step_data();
    void step();
    void arrowsClicked_data();
    void arrowsClicked();
    void keysInTheBox_data();
    void keysInTheBox();
    void programTextMovesNothingUntilTheNextStep();
    void heldArrowStepsOn();
    void notATabStop();

private:
    // An edit box with its arrows at its right edge, as the window lays them.
    struct Pair
    {
        QWidget window;
        QLineEdit* edit = new QLineEdit(&window);
        TUpDown* upDown = new TUpDown(&window);
        // The range is set before the position, so that the position is given within its final
        // bounds. The text goes in last, so a test starts with exactly that text even where it
        // disagrees with the position.
        Pair(int min, int max, int increment, int position, const QString& text)
        {
            edit->setGeometry(10, 10, 30, 21);
            upDown->setGeometry(40, 10, 16, 21);
            upDown->setRange(min, max);
            upDown->setIncrement(increment);
            upDown->setPosition(position);
            upDown->setAssociate(edit);
            edit->setText(text);
        }
    };
};

void UpDownTest::step_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("increment");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");

    // The vertical correction: 0 to 450 by 5, starting at 15.
    QTest::newRow("from 0 up") << 0 << 450 << 5 << 15 << "0" << true << "5";
    QTest::newRow("at max up") << 0 << 450 << 5 << 15 << "450" << true << "450";
    // 448 + 5 = 453 is held at 450. In the same way 3 - 5 = -2 is held at 0 and does not wrap to
    // the top.
    QTest::newRow("up to max, no further") << 0 << 450 << 5 << 15 << "448" << true << "450";
    QTest::newRow("from 0 down") << 0 << 450 << 5 << 15 << "0" << false << "0";
    QTest::newRow("down to min, no wrap") << 0 << 450 << 5 << 15 << "3" << false << "0";
    // With no usable number the step starts from the position: 15 + 5 = 20.
    QTest::newRow("no number: own value") << 0 << 450 << 5 << 15 << "abc" << true << "20";
    QTest::newRow("empty: own value") << 0 << 450 << 5 << 15 << "" << false << "10";
    // A number outside the range is ignored, not brought to the nearest bound, which would have
    // given 450 here.
    QTest::newRow("above max: own value") << 0 << 450 << 5 << 15 << "500" << true << "20";
    QTest::newRow("below min: own value") << 0 << 450 << 5 << 15 << "-5" << true << "20";
    QTest::newRow("blank in it: own value") << 0 << 450 << 5 << 15 << " 30" << true << "20";
    QTest::newRow("plus sign counts") << 0 << 450 << 5 << 15 << "+30" << true << "35";
    // Too large for a 32-bit int, so reading it must fail cleanly instead of overflowing into some
    // value within the range.
    QTest::newRow("huge: own value") << 0 << 450 << 5 << 15 << "99999999999" << true << "20";
    // The copies: 1 to 100 by 1.
    QTest::newRow("copies down at 1") << 1 << 100 << 1 << 1 << "1" << false << "1";
    // 0 is below the minimum of 1, so the step starts from the position 1 and gives 2.
    QTest::newRow("copies from 0 typed") << 1 << 100 << 1 << 1 << "0" << true << "2";
    QTest::newRow("copies at 100") << 1 << 100 << 1 << 1 << "100" << true << "100";
}

void UpDownTest::step()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, increment);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(QString, after);

    Pair p(min, max, increment, position, text);
    if (up)
        p.upDown->stepUp();
    else
        p.upDown->stepDown();
    QCOMPARE(p.edit->text(), after);
    // The position has to follow the text, even where a bound stops the step: in the "at max up"
    // row it goes from 15 to 450.
    QCOMPARE(QString::number(p.upDown->position()), after);
}

void UpDownTest::arrowsClicked_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("after");
    // The control is 21 pixels high, so 4 falls in its upper half and 16 in its lower half.
    QTest::newRow("upper arrow") << 4 << "20";
    QTest::newRow("lower arrow") << 16 << "10";
}

void UpDownTest::arrowsClicked()
{
    QFETCH(int, y);
    Pair p(0, 450, 5, 15, "15");
    p.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    QTest::mouseClick(p.upDown, Qt::LeftButton, {}, QPoint(8, y));
    QTEST(p.edit->text(), "after");
}

void UpDownTest::keysInTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("Up") << int(Qt::Key_Up) << "22";
    QTest::newRow("Down") << int(Qt::Key_Down) << "18";
}

void UpDownTest::keysInTheBox()
{
    QFETCH(int, key);
    // The horizontal correction: read-only, 0 to 50 by 2.
    Pair p(0, 50, 2, 20, "20");
    // Read-only keeps out typing, yet the Up and Down keys must still change the value.
    p.edit->setReadOnly(true);
    p.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    QTest::keyClick(p.edit, Qt::Key(key));
    QTEST(p.edit->text(), "after");
    QTest::keyClick(p.edit, Qt::Key_Left); // other keys are the box's own
    QTEST(p.edit->text(), "after");
}

void UpDownTest::programTextMovesNothingUntilTheNextStep()
{
    Pair p(0, 450, 5, 15, "15");
    p.edit->setText(QStringLiteral("100"));
    // A change of text alone is not taken over. The next step reads the 100 and makes it 105.
    QCOMPARE(p.upDown->position(), 15);
    p.upDown->stepUp();
    QCOMPARE(p.upDown->position(), 105);
    QCOMPARE(p.edit->text(), QStringLiteral("105"));
}

void UpDownTest::heldArrowStepsOn()
{
    Pair p(0, 450, 5, 0, "0");
    p.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    QTest::mousePress(p.upDown, Qt::LeftButton, {}, QPoint(8, 4));
    // The first step comes with the press itself, before any repeat.
    QCOMPARE(p.edit->text(), QStringLiteral("5"));
    // From 5, reaching 15 takes two more steps that only the held button can cause. QTRY_VERIFY
    // keeps the event loop running while it waits.
    QTRY_VERIFY(p.upDown->position() >= 15);
    QTest::mouseRelease(p.upDown, Qt::LeftButton, {}, QPoint(8, 4));
    const int released = p.upDown->position();
    // Long enough for a repeat that went on after the release to show as a changed position.
    QTest::qWait(300);
    QCOMPARE(p.upDown->position(), released);
}

void UpDownTest::notATabStop()
{
    Pair p(0, 450, 5, 15, "15");
    // Created after the arrows, so it follows them in Qt's default tab order, and Tab reaches it
    // from the box only if the arrows are skipped.
    auto* next = new QLineEdit(&p.window);
    next->setGeometry(60, 10, 30, 21);
    p.window.show();
    // Keyboard focus needs an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    p.edit->setFocus();
    QTRY_VERIFY(p.edit->hasFocus());
    QTest::keyClick(p.edit, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    // A click must step the value from 15 to 20 without taking the focus.
    QTest::mouseClick(p.upDown, Qt::LeftButton, {}, QPoint(8, 4));
    QVERIFY(next->hasFocus());
    QCOMPARE(p.edit->text(), QStringLiteral("20"));
}

QTEST_MAIN(UpDownTest)
#include "tst_up_down.moc"
