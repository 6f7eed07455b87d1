/*
 * Checks the clock's arithmetic without drawing anything: where the centre, marks and hand ends
 * fall for a given size, how minutes and hours become angles, and how offsets shift a time. The
 * geometry tests build a ClockGeometry with ForSize and then ask it for MarkRect or HandEnd, so a
 * change to the centre or radius shows in the mark and hand tests as well. Angles are radians,
 * zero at 12 and growing clockwise. ShiftedClockTime can give hours above 23, and HourAngle has to
 * accept them.
 */
#include "controls/ClockGeometry.h"

#include <QTest>

#include <numbers>

class ClockGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void marksOfTheWindowClock_data();
    void marksOfTheWindowClock();
    void everyMarkOfTheWindowClock();
    void handEnds_data();
    void handEnds();
    void angles();
    void shiftedTime_data();
    void shiftedTime();
};

// In these rows the radius is half the shorter side, rounded down, less the mark size and 2 more.
// For 65x57 that is 28 - 6 - 2 = 20, for 300x300 it is 150 - 18 - 2 = 130.
void ClockGeometryTest::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<int>("markSize");
    QTest::addColumn<int>("radius");

    QTest::newRow("window clock 65x57") << QSize(65, 57) << QPoint(32, 28) << 6 << 20;
    QTest::newRow("new clock 66x66") << QSize(66, 66) << QPoint(33, 33) << 6 << 25;
    QTest::newRow("17x17") << QSize(17, 17) << QPoint(8, 8) << 6 << 0;
    QTest::newRow("16x16") << QSize(16, 16) << QPoint(8, 8) << 6 << 0;
    // A size too small for the marks is not clamped: 5 - 6 - 2 gives -3, and handEnds relies on
    // the sign.
    QTest::newRow("10x10 negative") << QSize(10, 10) << QPoint(5, 5) << 6 << -3;
    QTest::newRow("wide 200x100") << QSize(200, 100) << QPoint(100, 50) << 6 << 42;
    QTest::newRow("large 300x300") << QSize(300, 300) << QPoint(150, 150) << 18 << 130;
    QTest::newRow("empty") << QSize(0, 0) << QPoint(0, 0) << 6 << -8;
}

void ClockGeometryTest::layout()
{
    QFETCH(QSize, size);
    const auto g = ClockGeometry::ForSize(size.width(), size.height());
    // QTEST finds the expected value by column name and needs the very type given to addColumn, so
    // a field that changes type needs its column changed too.
    QTEST(g.Center, "center");
    QTEST(g.MarkSize, "markSize");
    QTEST(g.Radius, "radius");
}

void ClockGeometryTest::marksOfTheWindowClock_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<QRect>("mark");

    // Centres 23 pixels out from (32, 28), cut toward zero.
    QTest::newRow("12 o'clock") << 0 << QRect(29, 2, 6, 6);
    // The offsets are cut before they are added to the centre: 23 * sin 30° = 11.5 becomes 11 and
    // -19.9 becomes -19, hence (43, 9). Cutting the finished coordinate would give y = 8.
    QTest::newRow("1 o'clock") << 5 << QRect(41, 7, 4, 4);   // centre (43, 9)
    QTest::newRow("3 o'clock") << 15 << QRect(52, 25, 6, 6); // centre (55, 28)
    QTest::newRow("6 o'clock") << 30 << QRect(29, 48, 6, 6); // centre (32, 51)
    QTest::newRow("7 o'clock") << 35 << QRect(19, 45, 4, 4); // centre (21, 47)
    QTest::newRow("9 o'clock") << 45 << QRect(6, 25, 6, 6);  // centre (9, 28)
}

void ClockGeometryTest::marksOfTheWindowClock()
{
    QFETCH(int, minute);
    const auto g = ClockGeometry::ForSize(65, 57);
    QTEST(g.MarkRect(minute), "mark");
}

void ClockGeometryTest::everyMarkOfTheWindowClock()
{
    const auto g = ClockGeometry::ForSize(65, 57);
    for (int i = 0; i < 60; i += 5) {
        const QRect mark = g.MarkRect(i);
        // Quarter hours have the larger mark, the other hours a smaller one.
        const int side = i % 15 == 0 ? 6 : 4;
        QCOMPARE(mark.size(), QSize(side, side));
        const QPoint centre = mark.topLeft() + QPoint(side / 2, side / 2);
        const double distance = std::hypot(centre.x() - 32, centre.y() - 28);
        // Cutting can only pull a centre inward. The worst case here is an offset of 11 by 19,
        // about 21.95 pixels out, so 21.5 leaves room for it and still catches a mark set one
        // pixel off along an axis.
        QVERIFY2(distance > 21.5 && distance <= 23.0, qPrintable(QString::number(i)));
        QVERIFY(QRect(0, 0, 65, 57).contains(mark));
    }
}

void ClockGeometryTest::handEnds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("end");

    constexpr double pi = std::numbers::pi;
    QTest::newRow("second at 12") << QSize(65, 57) << 1.0 << 0.0 << QPoint(32, 8);
    QTest::newRow("minute at 12") << QSize(65, 57) << 0.95 << 0.0 << QPoint(32, 9);
    QTest::newRow("hour at 12") << QSize(65, 57) << 0.6 << 0.0 << QPoint(32, 16);
    QTest::newRow("hour at 3") << QSize(65, 57) << 0.6 << pi / 2 << QPoint(44, 28);
    QTest::newRow("second at 6") << QSize(65, 57) << 1.0 << pi << QPoint(32, 48);
    QTest::newRow("minute at 9") << QSize(65, 57) << 0.95 << 3 * pi / 2 << QPoint(13, 28);
    // The hand is 0.95 * 20 = 19 long, its offsets 16.45 and 9.5 are cut to 16 and 9, and the end
    // is (32 + 16, 28 - 9).
    QTest::newRow("minute 10 past") << QSize(65, 57) << 0.95 << pi / 3 << QPoint(48, 19);
    QTest::newRow("new clock second at 12") << QSize(66, 66) << 1.0 << 0.0 << QPoint(33, 8);
    QTest::newRow("16x16 has no length") << QSize(16, 16) << 1.0 << pi / 2 << QPoint(8, 8);
    // With a radius of -3 the hand for 12 points down: 5 + 3 = 8.
    QTest::newRow("10x10 points away") << QSize(10, 10) << 1.0 << 0.0 << QPoint(5, 8);
}

void ClockGeometryTest::handEnds()
{
    QFETCH(QSize, size);
    QFETCH(double, factor);
    QFETCH(double, angle);
    const auto g = ClockGeometry::ForSize(size.width(), size.height());
    QTEST(g.HandEnd(factor, angle), "end");
}

void ClockGeometryTest::angles()
{
    constexpr double pi = std::numbers::pi;
    // QCOMPARE allows doubles a small relative error, which is no allowance at all against 0.0, so
    // this angle must be exactly zero.
    QCOMPARE(MinuteAngle(0), 0.0);
    QCOMPARE(MinuteAngle(15), pi / 2);
    QCOMPARE(MinuteAngle(45), 3 * pi / 2);
    QCOMPARE(HourAngle(3, 0), pi / 2);
    // The hour hand moves on with the minutes.
    QCOMPARE(HourAngle(0, 30), pi / 12);
    QCOMPARE(HourAngle(9, 30), HourAngle(21, 30));
    // Shifted hours past a day stay on the dial.
    QCOMPARE(HourAngle(34, 50), HourAngle(10, 50));
}

void ClockGeometryTest::shiftedTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("difHour");
    QTest::addColumn<int>("difMinute");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");

    QTest::newRow("no offsets") << QTime(14, 25, 36) << 0 << 0 << 14 << 25 << 36;
    // A time before midnight wraps to the day before, while one past midnight keeps counting, as
    // 23:50 and 11 hours give 34:50.
    QTest::newRow("00:10 back an hour") << QTime(0, 10, 5) << -1 << 0 << 23 << 10 << 5;
    QTest::newRow("23:50 on 11 hours") << QTime(23, 50) << 11 << 0 << 34 << 50 << 0;
    QTest::newRow("23:30 on an hour") << QTime(23, 30) << 1 << 0 << 24 << 30 << 0;
    QTest::newRow("midnight back a minute") << QTime(0, 0, 59) << 0 << -1 << 23 << 59 << 59;
    QTest::newRow("half an hour on") << QTime(12, 45, 7) << 0 << 30 << 13 << 15 << 7;
    // 5 minutes less 719 is -714, and a day of 1440 added gives 726, which is 12:06.
    QTest::newRow("furthest back") << QTime(0, 5) << -11 << -59 << 12 << 6 << 0;
    QTest::newRow("furthest on") << QTime(23, 59, 59) << 11 << 59 << 35 << 58 << 59;
    QTest::newRow("milliseconds dropped") << QTime(8, 0, 0, 999) << 0 << 0 << 8 << 0 << 0;
}

void ClockGeometryTest::shiftedTime()
{
    QFETCH(QTime, time);
    QFETCH(int, difHour);
    QFETCH(int, difMinute);
    const auto r = ShiftedClockTime(time.hour(), time.minute(), time.second(), difHour, difMinute);
    // The casts match the int columns, whatever integer type the result's fields have.
    QTEST(int(r.hours), "hours");
    QTEST(int(r.minutes), "minutes");
    QTEST(int(r.seconds), "seconds");
}

QTEST_APPLESS_MAIN(ClockGeometryTest)
#include "tst_clock_geometry.moc"
