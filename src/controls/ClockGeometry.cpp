/*
 * Turns a time of day and a clock size into angles and pixel positions. ForSize comes first,
 * because MarkRect and HandEnd measure from the Center, Radius and MarkSize it fills in. Both use
 * sine across and minus cosine down, since angles start at 12 o'clock and y grows downwards.
 */
#include "controls/ClockGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double MinuteAngle(std::uint16_t v)
{
    return v * 2 * std::numbers::pi / 60;
}

double HourAngle(std::uint16_t h, std::uint16_t m)
{
    // The minutes carry the hour hand on between marks: 15:30 gives 180 / 12 = 15 degrees plus 3 *
    // 30, so 105.
    return MinuteAngle(m) / 12 + (h % 12) * 2 * std::numbers::pi / 12;
}

ClockReading ShiftedClockTime(int hour, int minute, int second, int difHour, int difMinute)
{
    int total = hour * 60 + minute + difHour * 60 + difMinute;
    // Offsets are at most 11:59 either way, so one day back is enough.
    if (total < 0)
        total += 1440;
    return {static_cast<std::uint16_t>(total / 60), static_cast<std::uint16_t>(total % 60),
            static_cast<std::uint16_t>(second)};
}

ClockGeometry ClockGeometry::ForSize(int width, int height)
{
    ClockGeometry g;
    g.Center = QPoint(width / 2, height / 2);
    g.Radius = std::min(g.Center.x(), g.Center.y());
    // The mark size comes from the full radius, before that shrinks: at 200 by 200, 100 gives
    // marks of 12 and a hand radius of 86.
    g.MarkSize = std::max(g.Radius / 8, 6);
    g.Radius -= g.MarkSize + 2;
    return g;
}

QRect ClockGeometry::MarkRect(int minute) const
{
    const int half = MarkSize / 2;
    const double d = Radius + half;
    const double a = MinuteAngle(static_cast<std::uint16_t>(minute));
    const QPoint p(Center.x() + static_cast<int>(std::trunc(d * std::sin(a))),
                   Center.y() + static_cast<int>(std::trunc(-d * std::cos(a))));
    const int reach = minute % 15 == 0 ? half : 2;
    // Right and bottom are exclusive, so the square is 2 * reach wide.
    return QRect(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
}

QPoint ClockGeometry::HandEnd(double factor, double angle) const
{
    const double length = Radius * factor;
    return {Center.x() + static_cast<int>(std::trunc(length * std::sin(angle))),
            Center.y() + static_cast<int>(std::trunc(-length * std::cos(angle)))};
}
