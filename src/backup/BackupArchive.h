#pragma once

#include "backup/BackupManifest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The files a copy holds: the register, its history, the corrections and the
// register window's settings. A file that is not there is left out.
struct BackupSources
{
    QString registerPath;
    QString historyPath;
    QStringList settingsPaths; // Allinea.ini, Registro.ini, the history's waiting dates

    // Changes whenever any of the files does: sizes and times of change.
    QString signature() const;
};

// One zip file that brings everything back. Failures throw BackupError with
// the Italian text to show; no half copy is ever left under the copy's name.
namespace BackupArchive {

// The name inside the zip of each kind of file: the file's own name.
QString registerEntry();

// Writes the copy: the register copied under the lock a save takes, the
// history through SQLite's backup, the settings as they are, and the
// manifest. It goes to a temporary name beside zipPath and is put in place
// only once reopened and checked whole.
BackupManifest write(const BackupSources& sources, const QString& zipPath, const QDateTime& now);

// Reopens a copy and checks it: every file against its checksum, the
// register's figures against the manifest, the history by SQLite's check.
BackupManifest verify(const QString& zipPath);

// The manifest alone, for a list of copies: cheap, no check.
BackupManifest manifestOf(const QString& zipPath);

// One entry of a checked copy written out to `path`.
void extract(const QString& zipPath, const QString& entry, const QString& path);

} // namespace BackupArchive
