#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Another program holding the history: the sqlite3 shell inside a
// transaction, as long as this object lives or until release().
class HeldHistory
{
public:
    static QString Shell() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

    // `begin` is "BEGIN EXCLUSIVE" or "BEGIN IMMEDIATE". False when the shell
    // did not get its lock.
    bool hold(const QString& path, const QString& begin)
    {
        shell_.setProcessChannelMode(QProcess::MergedChannels);
        shell_.start(Shell(), {QStringLiteral("-batch"), path});
        if (!shell_.waitForStarted(5000))
            return false;
        // A write, so that the lock is taken for certain in either journal mode.
        shell_.write((begin + QStringLiteral(";\nCREATE TABLE IF NOT EXISTS held_by_shell (x);\n"
                                             ".print held\n"))
                         .toUtf8());
        QByteArray said;
        while (!said.contains("held") && shell_.waitForReadyRead(5000))
            said += shell_.readAll();
        return said.contains("held") && !said.contains("Error");
    }

    // The shell's own query, on its own connection.
    static QString Ask(const QString& path, const QString& sql)
    {
        QProcess shell;
        shell.start(Shell(), {QStringLiteral("-batch"), path, sql});
        shell.waitForFinished(10000);
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    void release()
    {
        if (shell_.state() == QProcess::NotRunning)
            return;
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        shell_.waitForFinished(10000);
    }

    ~HeldHistory() { release(); }

private:
    QProcess shell_;
};
