#include "controls/CClock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Friend of the clock: reads and sets its internal state.
class TClockTest : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void offsetsKeepTheirSign_data();
    void offsetsKeepTheirSign();
    void tickEvents_data();
    void tickEvents();
    void designModeTicksDoNothing();
    void ticksPaintHandsOnlyAndKeepTheMinuteWatch();
    void offsetChangeRedrawsHandsOnly();
    void platformRepaintsLayTheFaceOutAnew();
    void renderedFace_data();
    void renderedFace();

private:
    struct Fixture
    {
        TClock clock;
        QTime now;
        explicit Fixture(QTime start) : now(start)
        {
            clock.TickTimer->stop(); // the test ticks by hand
            clock.setTimeSource([this] { return now; });
        }
    };
    static QTime& lastTick(TClock& c) { return c.LastTick; }
    static bool handsPending(TClock& c) { return c.handsPending_; }
    static const QImage& shown(TClock& c) { return c.shownImage_; }
    static QImage& face(TClock& c) { return c.FaceBitmap; }
};

void TClockTest::construction()
{
    TClock clock;
    QCOMPARE(clock.size(), QSize(66, 66));
    QCOMPARE(clock.ClkArrowColor(), QColor(Qt::black));
    QCOMPARE(clock.ClkFaceColor(), clock.palette().color(QPalette::Button));
    QCOMPARE(clock.DifHour(), 0);
    QCOMPARE(clock.DifMinute(), 0);
    QVERIFY(clock.SecArrow());
    QCOMPARE(clock.LastTick, QTime(0, 0));
    QCOMPARE(clock.FaceBitmap.size(), QSize(66, 66));
    QVERIFY(clock.TickTimer->isActive());
    QCOMPARE(clock.TickTimer->interval(), 1000);
    QCOMPARE(clock.TickTimer->parent(), &clock);
}

void TClockTest::offsetsKeepTheirSign_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("keptHours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("keptMinutes");

    QTest::newRow("in range") << 11 << 11 << 59 << 59;
    QTest::newRow("one over") << 13 << 1 << 75 << 15;
    QTest::newRow("one under") << -13 << -1 << -75 << -15;
    QTest::newRow("whole turn") << 12 << 0 << 60 << 0;
    QTest::newRow("whole turn back") << -24 << 0 << -120 << 0;
}

void TClockTest::offsetsKeepTheirSign()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    TClock clock;
    clock.setDifHour(hours);
    clock.setDifMinute(minutes);
    QTEST(clock.DifHour(), "keptHours");
    QTEST(clock.DifMinute(), "keptMinutes");
}

void TClockTest::tickEvents_data()
{
    QTest::addColumn<QTime>("last");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("difHour");
    QTest::addColumn<int>("difMinute");
    QTest::addColumn<bool>("minute");
    QTest::addColumn<bool>("hour");

    const QTime midnight(0, 0);
    QTest::newRow("first tick: midnight is no new minute")
        << midnight << QTime(10, 20, 30) << 0 << 0 << false << false;
    QTest::newRow("same time again")
        << QTime(10, 20, 30) << QTime(10, 20, 30) << 0 << 0 << false << false;
    QTest::newRow("a second on") << QTime(10, 20, 30) << QTime(10, 20, 31) << 0 << 0 << false
                                 << false;
    QTest::newRow("new minute") << QTime(10, 20, 59) << QTime(10, 21, 0) << 0 << 0 << true << false;
    QTest::newRow("new hour") << QTime(10, 59, 59) << QTime(11, 0, 0) << 0 << 0 << true << true;
    QTest::newRow("new day") << QTime(23, 59, 59) << QTime(0, 0, 0) << 0 << 0 << true << true;
    QTest::newRow("a skipped tick")
        << QTime(10, 20, 58) << QTime(10, 21, 1) << 0 << 0 << true << false;
    // Minutes are not compared: seconds that fall make a minute.
    QTest::newRow("seconds fall, same minute")
        << QTime(10, 20, 40) << QTime(10, 20, 10) << 0 << 0 << true << false;
    QTest::newRow("an hour on: new hour at the real hour")
        << QTime(10, 59, 59) << QTime(11, 0, 0) << 1 << 0 << true << true;
    QTest::newRow("half an hour on: new hour at half past")
        << QTime(10, 29, 59) << QTime(10, 30, 0) << 0 << 30 << true << true;
    QTest::newRow("half an hour on: no new hour at the real hour")
        << QTime(10, 59, 59) << QTime(11, 0, 0) << 0 << 30 << true << false;
    QTest::newRow("half an hour on, first tick, shifted minute below 30")
        << midnight << QTime(10, 50, 10) << 0 << 30 << false << true;
    QTest::newRow("half an hour on, first tick, shifted minute 30 or above")
        << midnight << QTime(10, 5, 10) << 0 << 30 << false << false;
}

void TClockTest::tickEvents()
{
    QFETCH(QTime, last);
    QFETCH(QTime, now);
    QFETCH(int, difHour);
    QFETCH(int, difMinute);
    QFETCH(bool, minute);
    QFETCH(bool, hour);

    Fixture f(now);
    f.clock.setDifHour(difHour);
    f.clock.setDifMinute(difMinute);
    lastTick(f.clock) = last;
    QSignalSpy seconds(&f.clock, &TClock::OnSecond);
    QSignalSpy minutes(&f.clock, &TClock::OnMinute);
    QSignalSpy hours(&f.clock, &TClock::OnHour);

    f.clock.Tick();

    QCOMPARE(seconds.count(), 1);
    QCOMPARE(seconds.first().first().value<TClock*>(), &f.clock);
    QCOMPARE(minutes.count(), minute ? 1 : 0);
    QCOMPARE(hours.count(), hour ? 1 : 0);
    if (hour)
        QCOMPARE(hours.first().first().value<TClock*>(), &f.clock);
    QCOMPARE(lastTick(f.clock), now);
}

void TClockTest::designModeTicksDoNothing()
{
    Fixture f(QTime(10, 21, 0));
    f.clock.designMode_ = true;
    lastTick(f.clock) = QTime(10, 20, 59);
    QSignalSpy seconds(&f.clock, &TClock::OnSecond);
    f.clock.Tick();
    QCOMPARE(seconds.count(), 0);
    QCOMPARE(lastTick(f.clock), QTime(10, 20, 59));
}

// A tick's redraw is no repaint: were it one, every tick would reset the
// last tick to midnight and no minute would ever be seen to begin.
void TClockTest::ticksPaintHandsOnlyAndKeepTheMinuteWatch()
{
    QWidget window;
    window.resize(100, 100);
    auto* clock = new TClock(&window);
    clock->TickTimer->stop();
    QTime now(10, 20, 58);
    clock->setTimeSource([&now] { return now; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shown(*clock).size(), clock->size());
    QSignalSpy minutes(clock, &TClock::OnMinute);

    for (const QTime t : {QTime(10, 20, 58), QTime(10, 20, 59)}) {
        now = t;
        clock->Tick();
        QVERIFY(handsPending(*clock));
        QTRY_VERIFY(!handsPending(*clock)); // painted
        QCOMPARE(lastTick(*clock), t);
    }
    now = QTime(10, 21, 0);
    clock->Tick();
    QCOMPARE(minutes.count(), 1);
}

void TClockTest::offsetChangeRedrawsHandsOnly()
{
    QWidget window;
    window.resize(100, 100);
    auto* clock = new TClock(&window);
    clock->TickTimer->stop();
    clock->setTimeSource([] { return QTime(3, 0, 0); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shown(*clock).size(), clock->size());
    lastTick(*clock) = QTime(3, 0, 0);
    const QImage before = shown(*clock);
    const qint64 faceKey = face(*clock).cacheKey();

    clock->setDifHour(3); // the hour hand moves from 3 to 6
    QVERIFY(handsPending(*clock));
    QTRY_VERIFY(!handsPending(*clock));
    QVERIFY(shown(*clock) != before);
    QCOMPARE(lastTick(*clock), QTime(3, 0, 0));
    QCOMPARE(face(*clock).cacheKey(), faceKey); // the face was not drawn again
}

void TClockTest::platformRepaintsLayTheFaceOutAnew()
{
    QWidget window;
    window.resize(200, 200);
    auto* clock = new TClock(&window);
    clock->TickTimer->stop();
    QTime now(10, 20, 30);
    clock->setTimeSource([&now] { return now; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(shown(*clock).size(), clock->size());

    // A resize, also with a tick waiting to be shown.
    clock->Tick();
    clock->resize(80, 90);
    QTRY_COMPARE(face(*clock).size(), QSize(80, 90));
    QTRY_COMPARE(lastTick(*clock), QTime(0, 0));
    QCOMPARE(clock->Center, QPoint(40, 45));
    QCOMPARE(shown(*clock).size(), QSize(80, 90));

    // A colour change.
    clock->Tick();
    QCOMPARE(lastTick(*clock), now);
    clock->setClkFaceColor(QColor(10, 200, 30));
    QTRY_COMPARE(lastTick(*clock), QTime(0, 0));
    QCOMPARE(face(*clock).pixelColor(1, 1), QColor(10, 200, 30));

    // The window uncovered while a tick waits to be shown.
    clock->Tick();
    QVERIFY(handsPending(*clock));
    QExposeEvent expose(QRegion(0, 0, 200, 200));
    QCoreApplication::sendEvent(window.windowHandle(), &expose);
    QTRY_VERIFY(!handsPending(*clock));
    QCOMPARE(lastTick(*clock), QTime(0, 0));

    // Turning the second hand off.
    clock->Tick();
    clock->setSecArrow(false);
    QCOMPARE(lastTick(*clock), QTime(0, 0));
    QTRY_VERIFY(!handsPending(*clock));
}

void TClockTest::renderedFace_data()
{
    QTest::addColumn<bool>("secArrow");
    QTest::newRow("with second hand") << true;
    QTest::newRow("without second hand") << false;
}

// The window's clock at 03:00:15: hour hand to 3, minute hand to 12, second
// hand to 3 and past the hour hand's end.
void TClockTest::renderedFace()
{
    QFETCH(bool, secArrow);
    const QColor faceColour(128, 128, 128);
    const QColor navy(0, 0, 128);
    TClock clock;
    clock.TickTimer->stop();
    clock.setTimeSource([] { return QTime(3, 0, 15); });
    clock.resize(65, 57);
    clock.setClkFaceColor(faceColour);
    clock.setClkArrowColor(navy);
    clock.setSecArrow(secArrow);

    const QImage image = clock.grab().toImage();
    QCOMPARE(image.size(), QSize(65, 57));
    const QColor light = clock.palette().color(QPalette::Light);
    const QColor dark = clock.palette().color(QPalette::Dark);

    QCOMPARE(image.pixel(1, 1), faceColour.rgb()); // corner: flat face, no circle
    QCOMPARE(image.pixel(64, 56), faceColour.rgb());
    // The 12 o'clock mark, (29, 2) to (35, 8) exclusive: raised frame.
    QCOMPARE(image.pixel(29, 2), light.rgb());
    QCOMPARE(image.pixel(33, 2), light.rgb());
    QCOMPARE(image.pixel(29, 6), light.rgb());
    QCOMPARE(image.pixel(34, 2), dark.rgb());
    QCOMPARE(image.pixel(34, 7), dark.rgb());
    QCOMPARE(image.pixel(29, 7), dark.rgb());
    QCOMPARE(image.pixel(31, 4), faceColour.rgb());
    QCOMPARE(image.pixel(35, 4), faceColour.rgb()); // just right of it
    // The 1 o'clock mark, 4 by 4 from (41, 7).
    QCOMPARE(image.pixel(41, 7), light.rgb());
    QCOMPARE(image.pixel(44, 10), dark.rgb());
    QCOMPARE(image.pixel(45, 11), faceColour.rgb());

    QCOMPARE(image.pixel(32, 28), navy.rgb()); // centre
    QCOMPARE(image.pixel(32, 14), navy.rgb()); // minute hand, up to (32, 9)
    QCOMPARE(image.pixel(40, 28), navy.rgb()); // hour hand, out to (44, 28)
    QCOMPARE(image.pixel(40, 30), navy.rgb()); // six pixels wide
    QCOMPARE(image.pixel(32, 40), faceColour.rgb());
    QCOMPARE(image.pixel(50, 28), (secArrow ? navy : faceColour).rgb()); // second hand to (52, 28)
}

QTEST_MAIN(TClockTest)
#include "tst_clock.moc"
