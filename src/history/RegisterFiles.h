#pragma once

#include <QString>
#include <QStringList>

// The files that hold a register's slips and their history: what the
// program writes for the user (an export, a PDF) must never take their place.
QStringList RegisterFiles(const QString& registerPath);

// True when `path` names an existing file that is one of `files`, by any of
// its names (a link to it, another spelling of the same folder).
bool IsOneOfFiles(const QString& path, const QStringList& files);

// The notice for such a file: "Il file ... è il registro dei bollettini (o il
// suo storico): <what would be written> lo sostituirebbe.", then `after`.
QString KeptFileNotice(const QString& path, const QString& writing, const QString& after);
