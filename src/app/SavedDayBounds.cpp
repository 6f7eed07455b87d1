/*
 * Turns typed days into bounds and narrows a search result to the slips saved between them. The
 * cheap test on the indexed dates comes first, so that only the remaining candidates are read from
 * the register.
 */
#include "app/SavedDayBounds.h"

#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "search/RegisterCatalogue.h"

#include <QDateTime>

#include <limits>
#include <utility>
#include <vector>

// Empty text gives ok with no day; text that fits none of the formats gives ok false, also with no
// day, which KeepSavedBetween treats as no bound.
DayBound ParseDay(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    for (const char* format : {"d/M/yyyy", "d.M.yyyy", "d-M-yyyy", "yyyy-MM-dd"}) {
        const QDate day = QDate::fromString(trimmed, QString::fromLatin1(format));
        if (day.isValid())
            return {true, day};
    }
    return {false, std::nullopt};
}

void KeepSavedBetween(RegisterFound& found, const DayBound& from, const DayBound& to,
                      const SlipDatesIndex& dates, RegisterReader& reader,
                      const RegisterCatalogue& catalogue)
{
    if (!from.day && !to.day)
        return;
    const qint64 first = from.day ? QDateTime(*from.day, QTime(0, 0)).toSecsSinceEpoch() : 0;
    // The last second of the closing day: 1/3/2026 ends one second before midnight of 2/3/2026.
    // Going through the next day's midnight stays right on days of 23 or 25 hours.
    const qint64 last = to.day ? QDateTime(to.day->addDays(1), QTime(0, 0)).toSecsSinceEpoch() - 1
                               : std::numeric_limits<qint64>::max();
    std::vector<qint64> candidates;
    for (qint64 record : found.records) {
        const qint64 saved = dates.savedAt(record);
        // A saved time of 0 means no date, so such slips drop out even when only the closing day
        // is given.
        if (saved != 0 && saved >= first && saved <= last)
            candidates.push_back(record);
    }
    RegisterFound kept;
    // Only a date that still belongs to the slip counts.
    reader.scanSome(candidates, [&](qint64 index, const SlipRecord& record) {
        if (dates.state(index, record) != SlipDatesIndex::State::Known)
            return;
        kept.records.push_back(index);
        const bool deleted = catalogue.isDeleted(index);
        kept.deleted += deleted;
        kept.total.add(catalogue.cents(index), deleted);
    });
    found = std::move(kept);
}
