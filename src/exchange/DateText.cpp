#include "exchange/DateText.h"

#include <QDateTime>

#include <ctime>
#include <mutex>

namespace {

constexpr qint64 QuarterSeconds = qint64(15) * 60;
constexpr qint64 DaySeconds = 86400;

qint64 FloorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilDate(qint64 days, qint64* year, int* month, int* day)
{
    days += 719468;
    const qint64 era = FloorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    *month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    *year = yearOfEra + era * 400 + (*month <= 2);
}

void Two(char* at, int value)
{
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
}

// The system's time-zone functions keep the zone in state of their own:
// one thread asks them at a time while the parts of an export write dates.
std::mutex& ZoneQuestions()
{
    static std::mutex asking;
    return asking;
}

// The system's offset from UTC at that moment. QDateTime has the system
// read its zone again before every answer, which costs more than the answer
// itself: here the zone read when the texts began serves.
int OffsetAt(qint64 seconds)
{
    const std::lock_guard lock(ZoneQuestions());
#ifdef Q_OS_UNIX
    const std::time_t at = std::time_t(seconds);
    std::tm local{};
    if (qint64(at) == seconds && localtime_r(&at, &local))
        return int(local.tm_gmtoff);
#endif
    return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
}

} // namespace

DateText::DateText()
{
#ifdef Q_OS_UNIX
    const std::lock_guard lock(ZoneQuestions());
    tzset(); // the zone as it is now, for every offset asked after
#endif
}

// Two questions a day instead of 96: no zone changes its offset twice in one
// day and back again.
int DateText::offsetAt(qint64 seconds)
{
    const qint64 day = FloorDiv(seconds, DaySeconds);
    Day& known = days_[std::size_t(day) % days_.size()];
    if (known.day != day) {
        const qint64 start = day * DaySeconds;
        known.day = day;
        known.offset = OffsetAt(start);
        known.changes = OffsetAt(start + DaySeconds - QuarterSeconds) != known.offset;
    }
    if (!known.changes)
        return known.offset;
    const qint64 quarter = FloorDiv(seconds, QuarterSeconds);
    if (quarter != quarter_) {
        offset_ = OffsetAt(quarter * QuarterSeconds);
        quarter_ = quarter;
    }
    return offset_;
}

QByteArrayView DateText::of(qint64 seconds)
{
    const qint64 minute = FloorDiv(seconds, 60);
    if (minute == minute_)
        return shown_;
    const qint64 local = minute * 60 + offsetAt(seconds);
    const qint64 days = FloorDiv(local, DaySeconds);
    const qint64 inDay = local - days * DaySeconds;
    if (days != localDay_) {
        qint64 year = 0;
        int month = 0;
        int day = 0;
        CivilDate(days, &year, &month, &day);
        localDay_ = days;
        wide_ = year < 1000 || year > 9999;
        Two(&digits_[0], day);
        digits_[2] = '/';
        Two(&digits_[3], month);
        digits_[5] = '/';
        Two(&digits_[6], int(year / 100 % 100));
        Two(&digits_[8], int(year % 100));
        digits_[10] = ' ';
        digits_[13] = ':';
    }
    if (wide_) {
        // Outside four digits QDateTime's own text is the one to show.
        const std::lock_guard lock(ZoneQuestions());
        text_ = QDateTime::fromSecsSinceEpoch(minute * 60)
                    .toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                    .toUtf8();
        shown_ = text_;
    } else {
        Two(&digits_[11], int(inDay / 3600));
        Two(&digits_[14], int(inDay / 60 % 60));
        shown_ = QByteArrayView(digits_.data(), qsizetype(digits_.size()));
    }
    minute_ = minute;
    return shown_;
}
