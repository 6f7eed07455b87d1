#pragma once

#include "history/SlipHistory.h"

#include <QString>

#include <memory>
#include <vector>

// The history's dates of every slip, as the register window and the export
// show them: valid only while the slip's record still gives the hash of its
// last event. A copy shares the dates read, which a new reading replaces
// rather than changes: the export takes the window's own at no cost.
class SlipDatesIndex
{
public:
    enum class State
    {
        None,      // the history knows nothing of the slip (or there is no history)
        Known,     // the dates belong to the slip as it is
        Elsewhere, // changed by a program that keeps no history
    };

    // False when the history could not be read (its text in history.lastError()).
    bool load(SlipHistory& history);
    void clear();

    bool mayKnow(qint64 index) const
    {
        return index >= 0 && std::size_t(index) < size_ && data_[std::size_t(index)].hash != 0;
    }
    State state(qint64 index, const SlipRecord& record) const;
    // Asks the processor for a slip's dates ahead of their use, for a table
    // sorted by another column that meets a million slips out of order.
    void prefetch(qint64 index) const
    {
#if defined(__GNUC__)
        if (index >= 0 && std::size_t(index) < size_)
            __builtin_prefetch(data_ + index);
#else
        (void)index;
#endif
    }
    // The same for a record whose RecordHash is `hash`.
    State stateOf(qint64 index, std::uint64_t hash) const
    {
        if (!mayKnow(index))
            return State::None;
        return hash == data_[std::size_t(index)].hash ? State::Known : State::Elsewhere;
    }
    // Zero for none; meaningful when state() is Known.
    qint64 savedAt(qint64 index) const;
    qint64 printedAt(qint64 index) const;

    // "22/12/2026 09:15", local time; empty for zero.
    static QString format(qint64 seconds);
    static QString ElsewhereText()
    {
        return QStringLiteral("modificato altrove");
    }
    // The cells of the two date columns; "modificato altrove" in the first
    // for a slip changed elsewhere.
    void cells(qint64 index, const SlipRecord& record, QString* saved, QString* printed) const;

private:
    std::shared_ptr<std::vector<SlipDates>> dates_; // never changed while shared
    const SlipDates* data_ = nullptr;               // of dates_, for the look-up of a million slips
    std::size_t size_ = 0;
};

// One line of a slip's history as the window lists it.
struct HistoryLine
{
    QString when;
    QString what;
    QString detail;
};

// The slip's events in order from its saving or import, with a "modificato
// altrove" line wherever the record changed between two events (or after the
// last) without the history knowing. `current` is the record as it is now
// (null when it is gone).
QList<HistoryLine> HistoryLines(const QList<HistoryEntry>& entries, const SlipRecord* current);
