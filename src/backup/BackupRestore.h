#pragma once

#include "backup/BackupArchive.h"

#include <QString>

// Putting a copy back in place of the register it was taken from.
namespace BackupRestore {

// What a copy would change, slip by slip, against the register now.
struct Difference
{
    qint64 added = 0;   // in the register now, not in the copy: they would go
    qint64 changed = 0; // in both, with other contents
    qint64 missing = 0; // in the copy, gone from the register: they come back
    bool none() const { return added == 0 && changed == 0 && missing == 0; }
};

// Reads the copy's register (checked first) against the one at registerPath.
Difference compare(const QString& zipPath, const QString& registerPath);

// Checks the copy, keeps the files it replaces as a copy of their own at
// keptAs, then puts the copy's register in place under the register's lock
// (every window follows it as after any new register put there), writes the
// copy's history over the one in use and puts its settings files back.
// The register in place is left as it was when anything fails before it.
void restore(const QString& zipPath, const BackupSources& into, const QString& keptAs,
             const QDateTime& now);

} // namespace BackupRestore
