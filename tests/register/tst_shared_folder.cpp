// A folder that two users share through a group (mode 2775, umask 002), as
// an office shares its register: both save slips into the register and
// events into its history, the second while the first keeps it open.
#include "register/SlipHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two users of the machine and their group, by number: no account needed.
constexpr gid_t Office = 4280;
constexpr uid_t Anna = 4281;
constexpr uid_t Bruno = 4282;

// The program `args` run as `user`, in the office group, with umask 002.
void StartAs(QProcess& process, uid_t user, const QStringList& args)
{
    process.setProgram(QStandardPaths::findExecutable(QStringLiteral("setpriv")));
    process.setArguments(
        QStringList{QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                    QStringLiteral("--groups=%1").arg(Office), QStringLiteral("sh"),
                    QStringLiteral("-c"), QStringLiteral("umask 002; exec \"$@\""),
                    QStringLiteral("sh")} +
        args);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
}

int RunAs(uid_t user, const QStringList& args)
{
    QProcess process;
    StartAs(process, user, args);
    if (!process.waitForFinished(20000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

struct stat StatOf(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void twoUsersShareRegisterAndHistory()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to act as two users");
        QTemporaryDir base;
        QVERIFY(base.isValid());
        QVERIFY(QFile::setPermissions(
            base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        // The build folder may be one that other users cannot enter: the
        // helpers go where both can run them.
        const QString registerWriter = base.filePath(QStringLiteral("register_writer"));
        const QString historyWriter = base.filePath(QStringLiteral("history_writer"));
        QVERIFY(QFile::copy(QStringLiteral(REGISTER_WRITER), registerWriter));
        QVERIFY(QFile::copy(QStringLiteral(HISTORY_WRITER), historyWriter));
        const QString folder = base.filePath(QStringLiteral("ufficio"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 0, Office), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
        const QString registerPath = folder + QStringLiteral("/salvatox1.dati");
        const QString history = SlipHistory::PathFor(registerPath);

        QCOMPARE(RunAs(Anna, {registerWriter, registerPath, QStringLiteral("2")}), 0);
        QCOMPARE(StatOf(registerPath).st_mode & 0777, mode_t(0664));

        // Anna keeps the history open, its journals there, as a window does.
        QProcess anna;
        StartAs(anna, Anna,
                {historyWriter, registerPath, QStringLiteral("0"), QStringLiteral("2"),
                 QStringLiteral("then-wait")});
        QVERIFY(anna.waitForReadyRead(20000));
        QCOMPARE(anna.readLine().trimmed(), QByteArray("ready"));
        for (const QString& file :
             {history, history + QStringLiteral("-wal"), history + QStringLiteral("-shm")}) {
            const struct stat info = StatOf(file);
            QVERIFY2(info.st_uid == Anna, qPrintable(file));
            QCOMPARE(info.st_gid, Office);
            QCOMPARE(info.st_mode & 0777, mode_t(0664));
        }

        // Bruno saves a slip and its events meanwhile.
        QCOMPARE(RunAs(Bruno, {registerWriter, registerPath, QStringLiteral("1")}), 0);
        QCOMPARE(
            RunAs(Bruno, {historyWriter, registerPath, QStringLiteral("3"), QStringLiteral("1")}),
            0);
        anna.write("\n");
        QVERIFY(anna.waitForFinished(20000));
        QCOMPARE(anna.exitCode(), 0);

        SlipHistory reader(registerPath);
        std::vector<SlipDates> dates;
        QVERIFY2(reader.loadDates(dates), qPrintable(reader.lastError()));
        QCOMPARE(dates.size(), std::size_t(4)); // Anna's 0, 1 and 2, Bruno's 3
        for (const SlipDates& d : dates)
            QVERIFY(d.hash != 0);
        QCOMPARE(QFileInfo(registerPath).size(), 3 * 334);
    }
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_shared_folder.moc"
