#include "controls/CClock.h"
#include "controls/ClockGeometry.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

QTimer* TickTimer(TClock& clock)
{
    return clock.findChild<QTimer*>();
}

// The clock as its window last put it on screen, not painted anew for the asking.
QImage OnScreen(TClock& clock)
{
    QWidget* window = clock.window();
    const QPoint at = clock.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), clock.width(), clock.height())
        .toImage();
}

// Whether a tick at `probe` tells a new minute: it does when the last tick's
// seconds were above the probe's, never when the watch was restarted at
// midnight by a full repaint.
bool MinuteAt(TClock& clock, QTime& now, QTime probe)
{
    QSignalSpy minutes(&clock, &TClock::OnMinute);
    now = probe;
    clock.Tick();
    return minutes.count() == 1;
}

// A window with a clock on it, shown and painted once, ticking by hand.
struct ShownClock
{
    QWidget window;
    TClock* clock;
    QTime now;
    ShownClock(QSize windowSize, QTime start) : clock(new TClock(&window)), now(start)
    {
        window.resize(windowSize);
        TickTimer(*clock)->stop();
        clock->setTimeSource([this] { return now; });
        window.show();
    }
    bool painted()
    {
        const QPoint centre = ClockGeometry::ForSize(clock->width(), clock->height()).Center;
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&] {
                   return OnScreen(*clock).pixelColor(centre) == clock->ClkArrowColor();
               });
    }
};

} // namespace

// The clock through what it offers its window: properties, events and what
// it puts on screen.
class TClockTest : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void offsetsKeepTheirSign_data();
    void offsetsKeepTheirSign();
    void tickEvents_data();
    void tickEvents();
    void ticksPaintHandsOnlyAndKeepTheMinuteWatch();
    void offsetChangeRedrawsHandsOnly();
    void platformRepaintsLayTheFaceOutAnew();
    void renderedFace_data();
    void renderedFace();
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
    QCOMPARE(clock.grab().size(), QSize(66, 66));
    const QList<QTimer*> timers = clock.findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers[0]->isActive());
    QCOMPARE(timers[0]->interval(), 1000);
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

// A new clock's watch starts at midnight; any other last tick is ticked first.
void TClockTest::tickEvents()
{
    QFETCH(QTime, last);
    QFETCH(QTime, now);
    QFETCH(int, difHour);
    QFETCH(int, difMinute);
    QFETCH(bool, minute);
    QFETCH(bool, hour);

    TClock clock;
    TickTimer(clock)->stop();
    QTime time = last;
    clock.setTimeSource([&time] { return time; });
    clock.setDifHour(difHour);
    clock.setDifMinute(difMinute);
    if (last != QTime(0, 0))
        clock.Tick();
    QSignalSpy seconds(&clock, &TClock::OnSecond);
    QSignalSpy minutes(&clock, &TClock::OnMinute);
    QSignalSpy hours(&clock, &TClock::OnHour);

    time = now;
    clock.Tick();

    QCOMPARE(seconds.count(), 1);
    QCOMPARE(seconds.first().first().value<TClock*>(), &clock);
    QCOMPARE(minutes.count(), minute ? 1 : 0);
    QCOMPARE(hours.count(), hour ? 1 : 0);
    if (hour)
        QCOMPARE(hours.first().first().value<TClock*>(), &clock);
    // The tick is the watch's new start: the same time again tells nothing.
    clock.Tick();
    QCOMPARE(seconds.count(), 2);
    QCOMPARE(minutes.count(), minute ? 1 : 0);
    QCOMPARE(hours.count(), hour ? 1 : 0);
}

// A tick's redraw is no repaint: were it one, every tick would reset the
// last tick to midnight and no minute would ever be seen to begin.
void TClockTest::ticksPaintHandsOnlyAndKeepTheMinuteWatch()
{
    ShownClock shown(QSize(100, 100), QTime(10, 20, 57));
    QVERIFY(shown.painted());
    QSignalSpy minutes(shown.clock, &TClock::OnMinute);

    for (const QTime t : {QTime(10, 20, 58), QTime(10, 20, 59)}) {
        const QImage before = OnScreen(*shown.clock);
        shown.now = t;
        shown.clock->Tick();
        QTRY_VERIFY(OnScreen(*shown.clock) != before); // the second hand moved on screen
    }
    shown.now = QTime(10, 21, 0);
    shown.clock->Tick();
    QCOMPARE(minutes.count(), 1);
}

void TClockTest::offsetChangeRedrawsHandsOnly()
{
    ShownClock shown(QSize(100, 100), QTime(3, 0, 30));
    QVERIFY(shown.painted());
    shown.clock->Tick();
    const QImage before = OnScreen(*shown.clock);

    shown.clock->setDifHour(3); // the hour hand moves from 3 to 6
    QTRY_VERIFY(OnScreen(*shown.clock) != before);
    // No repaint: the watch still starts at the last tick.
    QVERIFY(MinuteAt(*shown.clock, shown.now, QTime(3, 0, 10)));
}

void TClockTest::platformRepaintsLayTheFaceOutAnew()
{
    ShownClock shown(QSize(200, 200), QTime(10, 20, 30));
    TClock& clock = *shown.clock;
    QVERIFY(shown.painted());

    // A resize, also with a tick waiting to be shown: the hands start from
    // the new centre, and the watch from midnight.
    clock.Tick();
    clock.resize(80, 90);
    QTRY_COMPARE(OnScreen(clock).pixelColor(40, 45), clock.ClkArrowColor());
    QVERIFY(!MinuteAt(clock, shown.now, QTime(10, 20, 10)));

    // A colour change.
    shown.now = QTime(10, 20, 30);
    clock.Tick();
    clock.setClkFaceColor(QColor(10, 200, 30));
    QTRY_COMPARE(OnScreen(clock).pixelColor(1, 1), QColor(10, 200, 30));
    QVERIFY(!MinuteAt(clock, shown.now, QTime(10, 20, 10)));

    // The window uncovered while a tick waits to be shown: the face comes
    // back whole, painted as the expose is handled.
    shown.now = QTime(10, 20, 30);
    clock.Tick();
    QExposeEvent expose(QRegion(0, 0, 200, 200));
    QCoreApplication::sendEvent(shown.window.windowHandle(), &expose);
    QCoreApplication::processEvents();
    QVERIFY(!MinuteAt(clock, shown.now, QTime(10, 20, 10)));

    // Turning the second hand off.
    shown.now = QTime(10, 20, 30);
    clock.Tick();
    clock.setSecArrow(false);
    QVERIFY(!MinuteAt(clock, shown.now, QTime(10, 20, 10)));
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
    TickTimer(clock)->stop();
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
