#pragma once

#include "backup/BackupArchive.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The copies the program keeps by itself, in the folder "copie" beside the
// register, one at every exit after a change.
namespace AutomaticCopies {

QString folderFor(const QString& registerPath);

// Makes a copy when the files changed since the newest one (an exit with
// nothing saved makes none), then removes the copies the rotation lets go.
// Returns the new copy's path, or an empty text when none was needed.
// Throws BackupError, the register untouched.
QString keep(const BackupSources& sources, const QDateTime& now);

struct Listed
{
    QString path;
    BackupManifest manifest;
    QString problem; // why it cannot be read; empty for a good one
};
// The copies in the folder, and any other given, newest first.
std::vector<Listed> list(const QString& registerPath);

} // namespace AutomaticCopies
