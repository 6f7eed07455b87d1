#pragma once

#include "history/SlipHistory.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

class SlipFile;

// The treasurer's question, "what did I pay in December": the live slips of
// a period, summed by month, by payee, by reason and by payer.
enum class SummaryBasis
{
    Saved,   // by the day of saving
    Printed, // by the day of printing: a slip printed in the period
};

struct SummaryPeriod
{
    QDate from; // both days included
    QDate to;

    static SummaryPeriod thisMonth(const QDate& today);
    static SummaryPeriod lastMonth(const QDate& today);
    static SummaryPeriod thisYear(const QDate& today);
    bool holds(const QDate& day) const { return day >= from && day <= to; }
    // Seconds since 1970 UTC: the first second of `from`, the first after `to`.
    std::pair<qint64, qint64> seconds() const;
    QString text() const; // "dal 01/12/2026 al 31/12/2026"
};

struct SummaryLine
{
    QString key;           // what the line groups: "2026-12", a payee...
    QString label;         // as the user reads it: "dicembre 2026"
    qint64 count = 0;      // slips
    qint64 cents = 0;      // their sum
    qint64 printed = 0;    // of them, printed at least once
    qint64 unreadable = 0; // counted, but their amount is no number
};

struct SlipSummary
{
    SummaryBasis basis = SummaryBasis::Saved;
    SummaryPeriod period;
    std::vector<SummaryLine> byMonth; // months in order
    std::vector<SummaryLine> byPayee; // the others by sum, largest first
    std::vector<SummaryLine> byReason;
    std::vector<SummaryLine> byPayer;
    SummaryLine total;
    qint64 deleted = 0; // of the period, left out of every figure
    qint64 deletedCents = 0;
    qint64 undated = 0; // live slips the history holds no date of
};

// Reads the whole register once. `dates` are the history's (indexed by slip,
// valid while the record gives their hash); `prints` the slips printed in
// the period with the time of their last print there (SlipHistory::printsBetween),
// for the basis Printed.
SlipSummary Summarise(SlipFile& file, const std::vector<SlipDates>& dates,
                      const std::vector<std::pair<qint64, qint64>>& prints, SummaryBasis basis,
                      const SummaryPeriod& period);
