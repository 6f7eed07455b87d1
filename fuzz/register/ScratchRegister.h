#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

// The register file a fuzz target writes each input into: one a process, in
// the temporary folder, removed when the process ends.
inline const QString& ScratchRegister(const char* stem)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("%1_%2.dati")
                                                          .arg(QString::fromLatin1(stem))
                                                          .arg(QCoreApplication::applicationPid()));
    static const bool removedAtExit = std::atexit([] { QFile::remove(path); }) == 0;
    (void)removedAtExit;
    return path;
}
