// Where the register, the corrections and the guide are looked for: the
// folder a register was started in wins, a first start makes the slip folder,
// and a folder that cannot be used is named in the message.
#include "register/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates an empty file, or empties one already there; the tests look only at where a file lies.
// Parent folders are not made, so they must exist first. A failed QVERIFY in here marks the test
// failed but leaves only this helper.
void Touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Folders made read-only do not hold back a user who may write anywhere.
bool ReadOnlyHolds(const QString& folder)
{
    // Asks with the rights of the user running the test, so for root this is false even on a
    // folder of mode 0500, and the callers skip.
    return !QFileInfo(folder).isWritable();
}

} // namespace

// Each test builds its own tree under a temporary folder, hands paths inside it to one function of
// ProgramFolders, and compares the answer and what is then on disk.
class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void slipFolder_data()
    {
        QTest::addColumn<QString>("startHolds"); // "", "register", "link"
        QTest::addColumn<QString>("slips");      // how the slip folder is found
        QTest::addColumn<bool>("usesStart");
        // A piece of the expected message; empty means that no problem may be reported.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a register where started") << "register"
                                                  << "missing" << true << "" << false;
        // The link's target does not exist, so a plain existence check that follows links would
        // miss it; the start folder must win all the same.
        QTest::newRow("a link to a register gone") << "link"
                                                   << "missing" << true << "" << false;
        QTest::newRow("first start") << ""
                                     << "missing" << false << "" << false;
        QTest::newRow("no documents folder yet") << ""
                                                 << "deep" << false << "" << false;
        QTest::newRow("slip folder there") << ""
                                           << "there" << false << "" << false;
        QTest::newRow("a file in its place") << ""
                                             << "file" << false << "c'è un file" << false;
        QTest::newRow("read-only disk") << ""
                                        << "readonly" << false << "si può solo leggere" << true;
        QTest::newRow("cannot be made") << ""
                                        << "locked" << false << "non si può creare" << false;
    }
    void slipFolder()
    {
        QFETCH(QString, startHolds);
        QFETCH(QString, slips);
        QFETCH(bool, usesStart);
        QFETCH(QString, problem);
        QFETCH(bool, readOnly);
        QTemporaryDir root;
        QDir base(root.path());
        QVERIFY(base.mkpath(QStringLiteral("start")));
        const QString start = base.filePath(QStringLiteral("start"));
        if (startHolds == QLatin1String("register"))
            Touch(start + QStringLiteral("/salvatox1.dati"));
        // "gone" is never created, which leaves the link dangling.
        if (startHolds == QLatin1String("link"))
            QVERIFY(QFile::link(base.filePath(QStringLiteral("gone")),
                                start + QStringLiteral("/salvatox1.dati")));
        QString folder = base.filePath(QStringLiteral("Documenti/Bollettini"));
        if (slips == QLatin1String("deep"))
            folder = base.filePath(QStringLiteral("casa/Documenti/Bollettini"));
        if (slips == QLatin1String("there") || slips == QLatin1String("readonly"))
            QVERIFY(base.mkpath(folder));
        if (slips == QLatin1String("file")) {
            QVERIFY(base.mkpath(QStringLiteral("Documenti")));
            Touch(folder);
        }
        const QString locked = base.filePath(QStringLiteral("Documenti"));
        if (slips == QLatin1String("readonly") || slips == QLatin1String("locked")) {
            base.mkpath(locked);
            // "readonly" takes the write right from the slip folder itself, which exists by now;
            // "locked" takes it from the parent, so the slip folder cannot be created in it.
            const QString target = slips == QLatin1String("readonly") ? folder : locked;
            // The execute right stays, so the folder can still be entered and looked into; only
            // adding or removing entries is refused.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
            if (!ReadOnlyHolds(target))
                QSKIP("this user writes in read-only folders");
        }

        const FolderChoice choice = ChooseSlipFolder(start, folder);
        // Write rights come back before the first check, because a failing QCOMPARE returns at
        // once and QTemporaryDir could not empty a locked folder. Where a path does not exist the
        // call merely fails, and its result is ignored.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Holds for the problem rows too: the slip folder is still the one returned, with no
        // fallback to the start folder.
        QCOMPARE(choice.folder, usesStart ? start : folder);
        QCOMPARE(choice.readOnly, readOnly);
        if (problem.isEmpty()) {
            QVERIFY2(choice.problem.isEmpty(), qPrintable(choice.problem));
            // A chosen slip folder must exist afterwards, made if need be; when the start folder
            // wins, as in "a register where started", none may have been made.
            QCOMPARE(QFileInfo(folder).isDir(), !usesStart);
        } else {
            QVERIFY2(choice.problem.contains(problem), qPrintable(choice.problem));
            // For "locked" too the message names the slip folder, though it is the parent that
            // refuses.
            QVERIFY(choice.problem.contains(QDir::toNativeSeparators(folder)));
        }
    }

    void settingsFolder_data()
    {
        QTest::addColumn<bool>("systemInstall");
        QTest::addColumn<QString>("program"); // "writable", "readonly"
        QTest::addColumn<bool>("blocked");    // a file where the settings folder goes
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("own folder") << false << "writable" << false << true;
        QTest::newRow("installed for the system") << true << "writable" << false << false;
        QTest::newRow("folder not writable") << false << "readonly" << false << false;
        QTest::newRow("settings folder blocked") << true << "writable" << true << false;
    }
    void settingsFolder()
    {
        QFETCH(bool, systemInstall);
        QFETCH(QString, program);
        QFETCH(bool, blocked);
        QFETCH(bool, besideProgram);
        QTemporaryDir root;
        QDir base(root.path());
        QVERIFY(base.mkpath(QStringLiteral("bin")));
        QVERIFY(base.mkpath(QStringLiteral("config")));
        const QString bin = base.filePath(QStringLiteral("bin"));
        // Only the parent "config" exists so far, so finding this folder later proves that
        // ChooseConfigFolder made it.
        const QString config = base.filePath(QStringLiteral("config/ch8bis"));
        // A file of the same name keeps the folder from being created.
        if (blocked)
            Touch(config);
        if (program == QLatin1String("readonly")) {
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
            if (!ReadOnlyHolds(bin))
                QSKIP("this user writes in read-only folders");
        }

        const FolderChoice choice = ChooseConfigFolder(bin, systemInstall, config);
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(choice.folder, besideProgram ? bin : config);
        // "own folder" expects false, as nothing should be made when the program's folder serves;
        // the blocked row expects false because a file sits there.
        QCOMPARE(QFileInfo(config).isDir(), !besideProgram && !blocked);
        QCOMPARE(choice.problem.isEmpty(), !blocked);
        if (blocked)
            QVERIFY(choice.problem.contains(QDir::toNativeSeparators(config)));
    }

    void guide_data()
    {
        QTest::addColumn<QStringList>("lies"); // folders under the root that hold it
        QTest::addColumn<QString>("found");
        // Two copies lie in the tree, so this row checks the order of the search and not just its
        // reach.
        QTest::newRow("current folder first") << QStringList{"slips", "usr/bin"} << "slips";
        QTest::newRow("beside the program") << QStringList{"usr/bin"} << "usr/bin";
        // The test passes only "slips" and "usr/bin", so this place has to be worked out from the
        // program's folder.
        QTest::newRow("installed program's data")
            << QStringList{"usr/share/ch8bis"} << "usr/share/ch8bis";
        QTest::newRow("nowhere") << QStringList{} << "";
    }
    void guide()
    {
        QFETCH(QStringList, lies);
        QFETCH(QString, found);
        QTemporaryDir root;
        QDir base(root.path());
        // All three folders exist in every row; "nowhere" therefore lacks only the file.
        for (const char* folder : {"slips", "usr/bin", "usr/share/ch8bis"})
            QVERIFY(base.mkpath(QLatin1String(folder)));
        // The process number keeps the name apart from any real guide on the machine, which a
        // search outside the temporary root might otherwise turn up.
        const QString name =
            QStringLiteral("guida-di-prova-%1.pdf").arg(QCoreApplication::applicationPid());
        for (const QString& folder : lies)
            Touch(base.filePath(folder + QLatin1Char('/') + name));
        const QString place = FindGuide(name, base.filePath(QStringLiteral("slips")),
                                        base.filePath(QStringLiteral("usr/bin")));
        // The empty case is split off because joining "" with "/" and the name gives an absolute
        // path, which filePath would return unchanged instead of an empty string.
        QCOMPARE(place,
                 found.isEmpty() ? QString() : base.filePath(found + QLatin1Char('/') + name));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_program_folders.moc"
