#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <limits>

// "22/12/2026 09:15", local time, as QDateTime writes it, for the dates of a
// million slips saved over years: the offset from UTC is asked of the system
// at the start and the end of each UTC day met; a day whose two answers
// differ holds a time-zone change, and there it is asked once per quarter of
// an hour (every change falls on one). The text is built here.
class DateText
{
public:
    // The zone is the system's as it is now.
    DateText();

    // Seconds since 1970 UTC; the UTF-8 text of the minute they fall in,
    // valid until the next call.
    QByteArrayView of(qint64 seconds);

private:
    int offsetAt(qint64 seconds);

    struct Day
    {
        qint64 day = std::numeric_limits<qint64>::min();
        int offset = 0;       // seconds east of UTC, all day long
        bool changes = false; // the offset changes during the day
    };
    std::array<Day, 1024> days_{}; // by day, the slips of a few years apart

    qint64 quarter_ = -1;                                  // of the offset held
    int offset_ = 0;                                       // seconds east of UTC
    qint64 minute_ = -1;                                   // of the text held
    qint64 localDay_ = std::numeric_limits<qint64>::min(); // of the date in digits_
    bool wide_ = false; // a year outside four digits: QDateTime's text in text_
    std::array<char, 16> digits_{};
    QByteArray text_;
    QByteArrayView shown_;
};
