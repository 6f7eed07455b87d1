// A folder that other users may write in, where one of them planted
// symbolic links in the place of the register and of its history, leading
// to files of the user's own: nothing of theirs is opened or written, and
// the user's own links keep working.
#include "history/SlipHistory.h"
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "register/SystemFile.h"
#include "support/SlipFileCalls.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user of the machine: a number, no account needed.
constexpr uid_t Other = 4271;

enum class Owner
{
    Me,
    Other,
    Nobody, // the link leads to no file
};

// A link as `linkOwner` would make it, to a file of `targetOwner`'s. Only
// root can give a link away, so the tests that need one skip elsewhere.
bool Plant(const QString& link, const QString& target, Owner linkOwner, Owner targetOwner)
{
    if (targetOwner != Owner::Nobody) {
        WriteBytes(target, "del proprietario\n");
        if (targetOwner == Owner::Other && ::chown(QFile::encodeName(target), Other, Other) != 0)
            return false;
    }
    if (!QFile::link(target, link))
        return false;
    return linkOwner == Owner::Me || ::lchown(QFile::encodeName(link), Other, Other) == 0;
}

} // namespace

class TestPlantedLinks : public QObject
{
    Q_OBJECT

    QTemporaryDir shared_; // the folder others write in
    QTemporaryDir home_;   // where the user's own files are

    QString registerPath() const { return shared_.filePath(QStringLiteral("salvatox1.dati")); }

private slots:
    void init()
    {
        if (::geteuid() != 0)
            QSKIP("only root can make a link that another user owns");
        for (const QString& name : QDir(shared_.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(shared_.filePath(name));
        for (const QString& name : QDir(home_.path()).entryList(QDir::Files | QDir::System))
            QFile::remove(home_.filePath(name));
    }

    void registerLinks_data()
    {
        QTest::addColumn<Owner>("linkOwner");
        QTest::addColumn<Owner>("targetOwner");
        QTest::addColumn<bool>("followed");
        QTest::newRow("planted to my file") << Owner::Other << Owner::Me << false;
        QTest::newRow("planted to nothing") << Owner::Other << Owner::Nobody << false;
        QTest::newRow("another's to their own file") << Owner::Other << Owner::Other << true;
        QTest::newRow("mine to my file") << Owner::Me << Owner::Me << true;
        QTest::newRow("mine to a file not made yet") << Owner::Me << Owner::Nobody << true;
    }
    void registerLinks()
    {
        QFETCH(Owner, linkOwner);
        QFETCH(Owner, targetOwner);
        QFETCH(bool, followed);
        const QString target = home_.filePath(QStringLiteral("mio.txt"));
        QVERIFY(Plant(registerPath(), target, linkOwner, targetOwner));
        const QByteArray before = BytesOf(target);
        QCOMPARE(IsPlantedLink(registerPath()), !followed);

        SlipFile file(registerPath());
        const int opened = ioCode([&] { file.OpenSlipFile(); });
        if (!followed) {
            QCOMPARE(opened, IoError::PlantedLink);
            QCOMPARE(ioCode([&] { file.FollowPath(); }), IoError::PlantedLink);
            QCOMPARE(QFileInfo::exists(target), targetOwner != Owner::Nobody);
            QCOMPARE(BytesOf(target), before);
            // Once the link is gone, the next save makes the register in its place.
            QVERIFY(QFile::remove(registerPath()));
            file.FollowPath();
            QVERIFY(!QFileInfo(registerPath()).isSymLink());
        } else {
            QCOMPARE(opened, 0);
        }
        file.CurrentSlip = patternSlip(0);
        file.AppendSlip();
        file.CloseSlipFile();
        if (followed)
            QCOMPARE(BytesOf(target).right(SlipRecordSize), bytesOf(patternSlip(0)));
        else
            QCOMPARE(BytesOf(registerPath()), bytesOf(patternSlip(0)));
    }

    // A history or one of its journals planted as a link to the user's own
    // database: the database stays as it was, with no table nor journal
    // added; the failure names the link.
    void historyLinks_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("history") << QString();
        QTest::newRow("-wal") << QStringLiteral("-wal");
        QTest::newRow("-shm") << QStringLiteral("-shm");
        QTest::newRow("-journal") << QStringLiteral("-journal");
    }
    void historyLinks()
    {
        QFETCH(QString, planted);
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite.isEmpty())
            QSKIP("needs the sqlite3 shell");
        const QString mine = home_.filePath(QStringLiteral("conti.db"));
        QCOMPARE(QProcess::execute(sqlite, {mine, QStringLiteral("CREATE TABLE conti (n); "
                                                                 "INSERT INTO conti VALUES (1);")}),
                 0);
        const QByteArray before = BytesOf(mine);
        const QString history = SlipHistory::PathFor(registerPath());
        if (!planted.isEmpty()) {
            SlipHistory made(registerPath()); // a real history, closed again
            QVERIFY(made.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        }
        const QString link = history + planted;
        QVERIFY(!QFileInfo::exists(link));
        QVERIFY(QFile::link(mine, link));
        QCOMPARE(::lchown(QFile::encodeName(link), Other, Other), 0);

        SlipHistory victim(registerPath());
        QVERIFY(!victim.recordChange(HistoryKind::Salva, 1, 0, patternSlip(1)));
        QVERIFY2(victim.lastError().contains(QDir::toNativeSeparators(link)),
                 qPrintable(victim.lastError()));
        QVERIFY(victim.lastFailureIsPermanent());
        std::vector<SlipDates> dates;
        QVERIFY(!victim.loadDates(dates));
        QCOMPARE(BytesOf(mine), before);
        QCOMPARE(QDir(home_.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("conti.db")});
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A history kept elsewhere through a link of the user's own works as one beside the register.
    void ownHistoryLink()
    {
        const QString elsewhere = home_.filePath(QStringLiteral("storico.db"));
        QVERIFY(QFile::link(elsewhere, SlipHistory::PathFor(registerPath())));
        SlipHistory history(registerPath());
        QVERIFY2(history.recordChange(HistoryKind::Salva, 3, 0, patternSlip(3)),
                 qPrintable(history.lastError()));
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(4));
        QCOMPARE(dates[3].hash, RecordHash(patternSlip(3)));
        QVERIFY(QFileInfo(elsewhere).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestPlantedLinks)
#include "tst_planted_links.moc"
