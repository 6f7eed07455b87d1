/*
 * Names the automatic copies and chooses which to drop. The time in the file name is the one
 * measure of age used here, so nameFor and madeAt must share a format. A copy survives if either
 * rule, last few or newest of its month, keeps it.
 */
#include "backup/CopyRotation.h"

#include <algorithm>
#include <set>

namespace {
const QString Format = QStringLiteral("'copia-'yyyy-MM-dd-HHmmss'.zip'");
}

QString CopyRotation::nameFor(const QDateTime& made)
{
    return made.toString(Format);
}

std::optional<QDateTime> CopyRotation::madeAt(const QString& name)
{
    // The whole name has to match, so an unfinished "copia-….zip.parziale" is ignored and never
    // listed for removal.
    const QDateTime made = QDateTime::fromString(name, Format);
    if (!made.isValid()) {
        return std::nullopt;
    }
    return made;
}

std::vector<QString> CopyRotation::toRemove(const std::vector<QString>& names, const QDate& today)
{
    std::vector<std::pair<QDateTime, QString>> copies;
    for (const QString& name : names) {
        if (const auto made = madeAt(name)) {
            copies.emplace_back(*made, name);
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::set<QString> kept;
    for (std::size_t k = 0; k < copies.size() && k < std::size_t(KeepLast); ++k) {
        kept.insert(copies[k].second);
    }
    // For a today of 2027-03-15 this is 2026-04-01: March and the eleven months before it.
    const QDate oldestMonth = QDate(today.year(), today.month(), 1).addMonths(-(KeepMonths - 1));
    std::set<std::pair<int, int>> months;
    for (const auto& [made, name] : copies) { // newest first: the newest of each month
        const QDate day = made.date();
        // insert reports true just for the first copy met in a month.
        if (day >= oldestMonth && months.insert({day.year(), day.month()}).second) {
            kept.insert(name);
        }
    }
    std::vector<QString> removed;
    for (const auto& [made, name] : copies) {
        if (!kept.count(name)) {
            removed.push_back(name);
        }
    }
    return removed;
}
