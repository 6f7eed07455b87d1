// The folders chosen at start, with a throwaway home: a first start makes the
// slip folder and the settings folder, a register where the program starts
// is kept, and a folder or guide that cannot be used is named in Italian.
#include "app/UserFiles.h"

#include "shell/MessageDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the missing parent folders and an empty file. Called on a path where the program wants a
// folder, it puts a file in the way, so that the folder cannot be made.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Runs PrepareUserFiles once for each row in a fresh home. HOME and the current directory belong
// to the whole process, so they are saved before the first row and put back after the last.
class TestUserFiles : public QObject
{
    Q_OBJECT

    QByteArray home_;
    QString start_;

private slots:
    void initTestCase()
    {
        home_ = qgetenv("HOME");
        start_ = QDir::currentPath();
        // When set, these two take precedence over the folders under HOME, and the throwaway home
        // would not be the one used.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    void cleanupTestCase()
    {
        qputenv("HOME", home_);
        QDir::setCurrent(start_);
    }

    void foldersAtStart_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("systemInstall");
        QTest::addColumn<QString>("registerIn"); // under the home folder
        QTest::addColumn<QString>("settingsIn"); // under the home folder, or "program"
        // An empty list means that no dialog may appear; otherwise each string must occur in the
        // text of a single notice.
        QTest::addColumn<QStringList>("told");   // what the one notice says, if any
        const QString slips = QStringLiteral("Documents/Bollettini");
        const QString config = QStringLiteral(".config/ch8bis");
        QTest::newRow("first start") << "" << true << slips << config << QStringList{};
        QTest::newRow("own folder keeps the settings")
            << "" << false << slips << "program" << QStringList{};
        // The word "start" stands for the start folder, which lies beside the home and not under
        // it. Only the register stays there; the settings still go to the configuration folder.
        QTest::newRow("a register where started")
            << "register" << true << "start" << config << QStringList{};
        // The register path expected is the usual one even though its folder cannot be made: the
        // trouble is told, and no other folder is chosen.
        QTest::newRow("slip folder blocked")
            << "slips blocked" << true << slips << config
            << QStringList{QDir::toNativeSeparators(slips), "non si potranno salvare"};
        QTest::newRow("settings folder blocked")
            << "config blocked" << true << slips << config
            << QStringList{QDir::toNativeSeparators(config), "Allinea.ini", "Registro.ini"};
        QTest::newRow("slip folder on a read-only disk")
            << "slips read-only" << true << slips << config
            << QStringList{QDir::toNativeSeparators(slips), "si può solo leggere", "sola lettura"};
        // Without a register there is nothing to read, so the notice is the one about not being
        // able to save, as for a blocked folder, and not the read-only one above.
        QTest::newRow("empty slip folder on a read-only disk")
            << "empty slips read-only" << true << slips << config
            << QStringList{QDir::toNativeSeparators(slips), "non si potranno salvare"};
        QTest::newRow("guide not installed")
            << "no guide" << true << slips << config
            << QStringList{"leggimiprima_CH8_BIS.pdf", "non è installato per intero"};
    }
    void foldersAtStart()
    {
        QFETCH(QString, setUp);
        QFETCH(bool, systemInstall);
        QFETCH(QString, registerIn);
        QFETCH(QString, settingsIn);
        QFETCH(QStringList, told);
        QTemporaryDir root;
        const QDir home(root.filePath(QStringLiteral("home")));
        const QString start = root.filePath(QStringLiteral("start"));
        QVERIFY(QDir().mkpath(home.path()) && QDir().mkpath(start));
        qputenv("HOME", QFile::encodeName(home.path()));
        // Present in the other rows, so that a missing guide does not add to what their notice
        // says.
        if (setUp != QLatin1String("no guide"))
            Touch(home.filePath(QStringLiteral(".local/share/ch8bis/leggimiprima_CH8_BIS.pdf")));
        if (setUp == QLatin1String("register"))
            Touch(start + QStringLiteral("/salvatox1.dati"));
        if (setUp == QLatin1String("slips blocked"))
            Touch(home.filePath(QStringLiteral("Documents/Bollettini")));
        if (setUp == QLatin1String("config blocked"))
            Touch(home.filePath(QStringLiteral(".config/ch8bis")));
        const QString slipFolder = home.filePath(QStringLiteral("Documents/Bollettini"));
        // Matches both read-only rows, and the prefix "empty" then decides whether a register is
        // put in. The file has to be made before the write permission is taken away.
        if (setUp.endsWith(QLatin1String("slips read-only"))) {
            if (!setUp.startsWith(QLatin1String("empty")))
                Touch(slipFolder + QStringLiteral("/salvatox1.dati"));
            QDir().mkpath(slipFolder);
            QFile::setPermissions(slipFolder, QFile::ReadOwner | QFile::ExeOwner);
            // A superuser is not held back by permission bits, so the row would prove nothing
            // there.
            if (QFileInfo(slipFolder).isWritable())
                QSKIP("this user writes in read-only folders");
        }
        QVERIFY(QDir::setCurrent(start));
        // Leaves only this row's dialogs to be counted below. An answer is queued even where none
        // is expected, so an unexpected notice shows up in the history check.
        Dialogs::clearHistory();
        Dialogs::queueAnswer(DialogAnswer::Ok);

        const UserFiles files = PrepareUserFiles(systemInstall);
        // Both the directory and the permissions are put back before the first check, since a
        // failing QCOMPARE returns at once. The temporary folder could not be emptied while the
        // slip folder inside it is read-only.
        QDir::setCurrent(start_);
        QFile::setPermissions(slipFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString registerFolder =
            registerIn == QLatin1String("start") ? start : home.filePath(registerIn);
        QCOMPARE(files.registerPath, registerFolder + QStringLiteral("/salvatox1.dati"));
        // A program folder this user may not write (as run by another user)
        // sends the settings to the configuration folder all the same.
        const QString program = QCoreApplication::applicationDirPath();
        const QString settingsFolder =
            settingsIn != QLatin1String("program") ? home.filePath(settingsIn)
            : QFileInfo(program).isWritable()      ? program
                                              : home.filePath(QStringLiteral(".config/ch8bis"));
        QCOMPARE(files.settingsPath, settingsFolder + QStringLiteral("/Allinea.ini"));
        if (told.isEmpty()) {
            QVERIFY(Dialogs::history().isEmpty());
            QVERIFY(QFileInfo(registerFolder).isDir());
            QVERIFY(QFileInfo(settingsFolder).isDir());
            // The slip folder exists exactly when the register belongs in it: starting beside an
            // existing register must not leave an empty Documents/Bollettini behind.
            QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("Documents/Bollettini"))),
                     registerIn != QLatin1String("start"));
            return;
        }
        // One notice has to carry all the expected words; two separate dialogs would fail here.
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::Notice);
        for (const QString& words : told)
            QVERIFY2(Dialogs::history().first().text.contains(words),
                     qPrintable(Dialogs::history().first().text));
    }
};

QTEST_MAIN(TestUserFiles)
#include "tst_user_files.moc"
