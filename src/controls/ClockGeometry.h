#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>

// The clock's angles: clockwise from 12 o'clock, in radians.
double MinuteAngle(std::uint16_t v);
double HourAngle(std::uint16_t h, std::uint16_t m);

// The time a clock shows: shifted hours and minutes, unshifted seconds. The
// hours are not reduced to a day (23:30 an hour on is 24:30).
struct ClockReading
{
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
};
ClockReading ShiftedClockTime(int hour, int minute, int second, int difHour, int difMinute);

// Where the dial's parts lie in a clock of a given size, in its own pixels.
struct ClockGeometry
{
    QPoint Center;
    int Radius = 0; // hand radius; zero or below for clocks of 17 pixels or less
    int MarkSize = 0;

    static ClockGeometry ForSize(int width, int height);

    // The mark for minute value i (0, 5, ... 55): the quarter marks are
    // MarkSize square, the others 4 pixels.
    QRect MarkRect(int minute) const;
    // The far end of a hand of Radius times factor pointing at angle.
    QPoint HandEnd(double factor, double angle) const;
};
