// A folder that two users share through a group (mode 2775, umask 002), as
// an office shares its register: both save slips into the register and
// events into its history, the second while the first keeps it open.
#include "history/SlipHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    std::unique_ptr<QTemporaryDir> base_;
    QString registerWriter_;
    QString historyWriter_;
    QString registerPath_;
    QString history_;

    int historyWrite(uid_t user, int first)
    {
        return RunAs(user,
                     {historyWriter_, registerPath_, QString::number(first), QStringLiteral("1")});
    }

private slots:
    // The office's folder, 2775 and of its group, and the helpers where both
    // users can run them (the build folder may be one they cannot enter).
    void init()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to act as two users");
        base_ = std::make_unique<QTemporaryDir>();
        QVERIFY(base_->isValid());
        QVERIFY(QFile::setPermissions(base_->path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
        registerWriter_ = base_->filePath(QStringLiteral("register_writer"));
        historyWriter_ = base_->filePath(QStringLiteral("history_writer"));
        QVERIFY(QFile::copy(QStringLiteral(REGISTER_WRITER), registerWriter_));
        QVERIFY(QFile::copy(QStringLiteral(HISTORY_WRITER), historyWriter_));
        const QString folder = base_->filePath(QStringLiteral("ufficio"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 0, Office), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
        registerPath_ = folder + QStringLiteral("/salvatox1.dati");
        history_ = SlipHistory::PathFor(registerPath_);
    }
    void cleanup() { base_.reset(); }

    void twoUsersShareRegisterAndHistory()
    {
        QCOMPARE(RunAs(Anna, {registerWriter_, registerPath_, QStringLiteral("2")}), 0);
        QCOMPARE(StatOf(registerPath_).st_mode & 0777, mode_t(0664));

        // Anna keeps the history open, its journals there, as a window does.
        QProcess anna;
        StartAs(anna, Anna,
                {historyWriter_, registerPath_, QStringLiteral("0"), QStringLiteral("2"),
                 QStringLiteral("then-wait")});
        QVERIFY(anna.waitForReadyRead(20000));
        QCOMPARE(anna.readLine().trimmed(), QByteArray("ready"));
        for (const QString& file :
             {history_, history_ + QStringLiteral("-wal"), history_ + QStringLiteral("-shm")}) {
            const struct stat info = StatOf(file);
            QVERIFY2(info.st_uid == Anna, qPrintable(file));
            QCOMPARE(info.st_gid, Office);
            QCOMPARE(info.st_mode & 0777, mode_t(0664));
        }

        // Bruno saves a slip and its events meanwhile.
        QCOMPARE(RunAs(Bruno, {registerWriter_, registerPath_, QStringLiteral("1")}), 0);
        QCOMPARE(
            RunAs(Bruno, {historyWriter_, registerPath_, QStringLiteral("3"), QStringLiteral("1")}),
            0);
        anna.write("\n");
        QVERIFY(anna.waitForFinished(20000));
        QCOMPARE(anna.exitCode(), 0);

        SlipHistory reader(registerPath_);
        std::vector<SlipDates> dates;
        QVERIFY2(reader.loadDates(dates), qPrintable(reader.lastError()));
        QCOMPARE(dates.size(), std::size_t(4)); // Anna's 0, 1 and 2, Bruno's 3
        for (const SlipDates& d : dates)
            QVERIFY(d.hash != 0);
        QCOMPARE(QFileInfo(registerPath_).size(), 3 * 334);
    }

    // A history an older build made 0644 refuses the second user for good
    // (told once, not at every save) until its owner opens it again: then
    // it is opened to the group as the register is.
    void historyOfAnOlderBuildIsOpenedToTheGroup()
    {
        QCOMPARE(RunAs(Anna, {registerWriter_, registerPath_, QStringLiteral("2")}), 0);
        QCOMPARE(historyWrite(Anna, 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(history_).constData(), 0644), 0);
        QCOMPARE(historyWrite(Bruno, 1), 3); // refused for want of the right to write
        QCOMPARE(StatOf(history_).st_mode & 0777, mode_t(0644));
        QCOMPARE(historyWrite(Anna, 2), 0);
        QCOMPARE(StatOf(history_).st_mode & 0777, mode_t(0664));
        QCOMPARE(historyWrite(Bruno, 1), 0);
    }
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_shared_folder.moc"
