#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A python3 that reads Excel workbooks with openpyxl: Debian's own, where the
// package python3-openpyxl lives, before any other. Empty where there is none.
inline QString OpenpyxlPython()
{
    for (const QString& python : {QStringLiteral("/usr/bin/python3"),
                                  QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) ==
            0)
            return python;
    }
    return QString();
}
