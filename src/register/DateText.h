#pragma once

#include <QByteArray>
#include <QByteArrayView>

// "22/12/2026 09:15", local time, as QDateTime writes it, for the dates of a
// million slips: the offset from UTC is asked of the system once per quarter
// of an hour of UTC time (every time-zone change falls on one), and the text
// is built here.
class DateText
{
public:
    // The zone is the system's as it is now.
    DateText();

    // Seconds since 1970 UTC; the UTF-8 text of the minute they fall in,
    // valid until the next call.
    QByteArrayView of(qint64 seconds);

private:
    qint64 quarter_ = -1; // of the offset held
    int offset_ = 0;      // seconds east of UTC
    qint64 minute_ = -1;  // of the text held
    QByteArray text_;
};
