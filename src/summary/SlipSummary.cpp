/*
 * Adds up the slips of a period in one pass over the register. Summarise finds each record's time,
 * from the history or from the list of prints as the basis asks, and drops the records with no
 * time or a day outside the period. A live slip then goes into the four groupings and the total
 * together, a deleted one only into figures of its own. The groupings gather in Groups while the
 * scan runs and become sorted vectors after it.
 */
#include "summary/SlipSummary.h"

#include "amount/AmountTotal.h"
#include "register/SlipAmount.h"
#include "register/SlipFile.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <map>
#include <unordered_map>

SummaryPeriod SummaryPeriod::thisMonth(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    // One month on and one day back gives the last day whatever the month's length: 01/02/2024
    // goes to 01/03/2024, then to 29/02/2024.
    return {first, first.addMonths(1).addDays(-1)};
}

SummaryPeriod SummaryPeriod::lastMonth(const QDate& today)
{
    // The step back is taken from the first of the month and crosses the year by itself: any day
    // of January 2026 gives 01/12/2025.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addMonths(1).addDays(-1)};
}

SummaryPeriod SummaryPeriod::thisYear(const QDate& today)
{
    return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
}

std::pair<qint64, qint64> SummaryPeriod::seconds() const
{
    // Both ends are local midnights, matching the local days Summarise tests. The day is added to
    // the date, not as 86400 seconds, so a clock change cannot shift the end.
    return {QDateTime(from, QTime(0, 0)).toSecsSinceEpoch(),
            QDateTime(to.addDays(1), QTime(0, 0)).toSecsSinceEpoch()};
}

QString SummaryPeriod::text() const
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("dal %1 al %2").arg(from.toString(format), to.toString(format));
}

namespace {

// One grouping: lines by key, summed as the slips come.
class Groups
{
public:
    // Finds the line of a key or makes it on first use. A std::map does not move its elements, so
    // the reference stays good while other keys are added.
    SummaryLine& at(const QString& key, const QString& label)
    {
        SummaryLine& line = lines_[key];
        if (line.key.isEmpty() && line.label.isEmpty()) {
            line.key = key;
            line.label = label;
        }
        return line;
    }
    std::vector<SummaryLine> inOrderOfKey() const
    {
        std::vector<SummaryLine> out;
        for (const auto& [key, line] : lines_)
            out.push_back(line);
        return out;
    }
    std::vector<SummaryLine> bySum() const
    {
        std::vector<SummaryLine> out = inOrderOfKey();
        // The input is in key order and the sort is stable, so lines with equal sums stay in key
        // order.
        std::stable_sort(out.begin(), out.end(), [](const SummaryLine& a, const SummaryLine& b) {
            return a.cents > b.cents;
        });
        return out;
    }

private:
    std::map<QString, SummaryLine> lines_;
};

void Count(SummaryLine& line, qint64 cents, bool printed)
{
    ++line.count;
    line.printed += printed ? 1 : 0;
    // Goes through AmountTotal so that an amount that is no number raises unreadable and leaves
    // the sum alone; the slip itself is still counted.
    AmountTotal total;
    total.add(cents, false);
    line.cents += total.liveCents;
    line.unreadable += total.unreadable;
}

QString Named(const QString& text)
{
    // Names that differ only in the blanks around them share a line, and slips without a name
    // gather under one placeholder.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(senza nome)") : trimmed;
}

} // namespace

SlipSummary Summarise(SlipFile& file, const std::vector<SlipDates>& dates,
                      const std::vector<std::pair<qint64, qint64>>& prints, SummaryBasis basis,
                      const SummaryPeriod& period)
{
    SlipSummary summary;
    summary.basis = basis;
    summary.period = period;
    summary.total.label = QStringLiteral("Totale");
    const std::unordered_map<qint64, qint64> printedAt(prints.begin(), prints.end());
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    Groups months, payees, reasons, payers;

    file.ScanRecords([&](qint64 index, const SlipRecord& record) {
        // The index alone does not prove that a date belongs to the record. The hash must be set
        // and equal to the record's own, or a record changed since would take the date of its
        // former contents.
        const SlipDates* known = std::size_t(index) < dates.size() && dates[index].hash != 0 &&
                                         dates[index].hash == RecordHash(record)
                                     ? &dates[index]
                                     : nullptr;
        qint64 when = 0;
        if (basis == SummaryBasis::Printed) {
            const auto found = printedAt.find(index);
            when = found == printedAt.end() ? 0 : found->second;
        } else if (known) {
            when = known->savedAt;
        }
        if (when == 0) {
            // Having no time means undated only for the basis Saved; for Printed it means that the
            // slip was not printed in the period.
            if (basis == SummaryBasis::Saved && !record.isDeleted())
                ++summary.undated;
            return;
        }
        const QDate day = QDateTime::fromSecsSinceEpoch(when).date();
        if (!period.holds(day))
            return;
        const qint64 cents = SlipAmount::centsOf(record);
        if (record.isDeleted()) {
            AmountTotal total;
            total.add(cents, true);
            ++summary.deleted;
            summary.deletedCents += total.deletedCents;
            return;
        }
        // On the basis Printed a slip that gets this far has a print time, so it counts as printed
        // even when the history entry does not match.
        const bool printed = basis == SummaryBasis::Printed || (known && known->printedAt > 0);
        // Year first and two digits for the month, so that the text order of the keys is the order
        // of time.
        const QString month = day.toString(QStringLiteral("yyyy-MM"));
        const QString payee = Named(record.text(SlipField::INTEST1));
        const QString account = record.text(SlipField::CCNR).trimmed();
        Count(months.at(month, italian.standaloneMonthName(day.month()) + QLatin1Char(' ') +
                                   QString::number(day.year())),
              cents, printed);
        // The account is part of the key: one payee paid on two accounts gets two lines. The line
        // break keeps the two parts distinct.
        Count(payees.at(payee + QLatin1Char('\n') + account,
                        account.isEmpty() ? payee
                                          : QStringLiteral("%1 (c/c %2)").arg(payee, account)),
              cents, printed);
        const QString reason = Named(record.text(SlipField::CAUSAL1));
        Count(reasons.at(reason, reason), cents, printed);
        const QString payer = Named(record.text(SlipField::ESEG1));
        Count(payers.at(payer, payer), cents, printed);
        Count(summary.total, cents, printed);
    });
    summary.byMonth = months.inOrderOfKey();
    summary.byPayee = payees.bySum();
    summary.byReason = reasons.bySum();
    summary.byPayer = payers.bySum();
    return summary;
}
