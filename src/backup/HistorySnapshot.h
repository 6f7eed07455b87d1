#pragma once

#include <QString>

// The history copied whole, page by page, through SQLite's online backup:
// what sits in its -wal is copied too, and other programs may keep writing
// while it runs (a write in between starts the copy over, as SQLite does).
namespace HistorySnapshot {

// Copies the database at `from` into a new file `to`. Throws BackupError.
void copy(const QString& from, const QString& to);

// Writes the database at `from` over the one at `to`, which other programs may
// have open: they see the copy's pages from their next read. Throws BackupError.
void restore(const QString& from, const QString& to);

// SQLite's own check of every page: true when it answers "ok".
bool isWhole(const QString& path);

} // namespace HistorySnapshot
