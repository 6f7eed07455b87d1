#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The automatic copies kept in the folder "copie" beside the register: the
// last ten, and the newest of each of the twelve months up to today's.
namespace CopyRotation {

constexpr int KeepLast = 10;
constexpr int KeepMonths = 12;

// "copia-2027-01-02-031500.zip" for a copy made at that local time.
QString nameFor(const QDateTime& made);
// The time a name of nameFor gives; nothing for any other file.
std::optional<QDateTime> madeAt(const QString& name);

// Of the names given (any order, other files ignored), those to remove.
std::vector<QString> toRemove(const std::vector<QString>& names, const QDate& today);

} // namespace CopyRotation
