#include "support/AppFixture.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"

#include "app/SlipListModel.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>

#include "support/TestFiles.h"

using namespace RecordBytes;

// The program's own save, list and load paths when the disk, the register
// file or its contents go wrong.
class TestFaults : public QObject
{
    Q_OBJECT

    static QString registerPath(AppFixture& app) { return app.path("salvatox1.dati"); }

    static void save(TMainFM& w, const QString& payee)
    {
        w.INTEST1->setText(payee);
        w.CCNR->setText(QStringLiteral("123456"));
        Dialogs::queueAnswer(DialogAnswer::Ok); // "Volete salvare i dati ?"
        QTest::mouseClick(w.SalvaBtn, Qt::LeftButton);
    }

private slots:
    void init()
    {
        Dialogs::clearHistory();
        Dialogs::clearQueue();
    }

#ifndef _WIN32
    // A disk that cannot take a whole record: a notice that the disk is full,
    // no torn record left, nothing saved before changes, and once there is
    // room the next save lands at the right index with the right number.
    void fullDiskOnSave()
    {
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        save(w, QStringLiteral("PRIMO"));
        save(w, QStringLiteral("SECONDO"));
        const QByteArray before = BytesOf(registerPath(app));
        QCOMPARE(before.size(), 2 * Size);

        LoweredLimit limit(RLIMIT_FSIZE, rlim_t(before.size() + 100)); // room for a fragment only
        QVERIFY(limit.ok());
        Dialogs::queueAnswer(DialogAnswer::Ok); // the error message
        save(w, QStringLiteral("TERZO"));
        limit.lift();

        QCOMPARE(Dialogs::history().last().kind, DialogKind::Notice);
        QVERIFY(Dialogs::history().last().text.contains(QStringLiteral("il disco è pieno")));
        QCOMPARE(Dialogs::queuedAnswers(), 0);
        QCOMPARE(BytesOf(registerPath(app)), before);
        QCOMPARE(w.INTEST1->text(), QStringLiteral("TERZO")); // the slip stays on screen

        save(w, QStringLiteral("TERZO"));
        const QByteArray healed = BytesOf(registerPath(app));
        QCOMPARE(healed.size(), 3 * Size);
        QCOMPARE(healed.left(before.size()), before);
        QCOMPARE(Stored(RecordAt(healed, 2), "NUMERO"), QByteArray("2"));
        QCOMPARE(Stored(RecordAt(healed, 2), "INTEST1"), QByteArray("TERZO"));
    }
#endif

    // The register cannot be opened: the report says why in Italian, the
    // runtime's text in brackets; every later operation tries it again and
    // says why it still fails; once the cause is gone the register opens.
    void registerThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("runtime");
        QTest::newRow("directory in its place") << "salvatox1.dati"
                                                << "c'è una cartella o un file speciale"
                                                << "(File access denied)";
        QTest::newRow("missing directory") << "nessuna/salvatox1.dati"
                                           << "la cartella del registro non c'è più"
                                           << "(Invalid filename)";
    }

    void registerThatCannotBeOpened()
    {
        QFETCH(QString, where);
        QFETCH(QString, cause);
        QFETCH(QString, runtime);
        AppFixture app;
        QDir(app.path(".")).mkdir("salvatox1.dati");
        Dialogs::queueAnswer(DialogAnswer::Ok);
        TMainFM w(app.seams(), app.path(where));
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::DefaultReport);
        const QString report = Dialogs::history().first().text;
        QVERIFY2(report.startsWith(QStringLiteral("Il registro dei bollettini")),
                 qPrintable(report));
        QVERIFY2(report.contains(cause, Qt::CaseInsensitive), qPrintable(report));
        QVERIFY2(report.contains(runtime), qPrintable(report));

        // The activation's MOSTRA tries again, and says why it fails.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.activation().runs() == 1; }));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Error);
        QVERIFY2(Dialogs::history().last().text.contains(cause, Qt::CaseInsensitive),
                 qPrintable(Dialogs::history().last().text));
        QCOMPARE(w.ListModel->rowCount(), 0);

        Dialogs::queueAnswer(DialogAnswer::Ok);
        save(w, QStringLiteral("X"));
        QVERIFY2(Dialogs::history().last().text.contains(cause, Qt::CaseInsensitive),
                 qPrintable(Dialogs::history().last().text));
        QVERIFY(!Dialogs::history().last().text.contains(QStringLiteral("riavvia")));
        QCOMPARE(w.INTEST1->text(), QStringLiteral("X")); // the slip stays on screen

        // The cause gone, the next SALVA opens the register and saves.
        QVERIFY(QDir(app.path(".")).rmdir("salvatox1.dati"));
        QVERIFY(QDir(app.path(".")).mkpath(QFileInfo(app.path(where)).path()));
        save(w, QStringLiteral("X"));
        QCOMPARE(QFileInfo(app.path(where)).size(), Size);
        QVERIFY(w.close());
    }

    // Files the program never writes: random bytes, lengths above capacity,
    // a torn last record. The list and the load follow the file's rules.
    void hostileRegister()
    {
        AppFixture app;
        QByteArray bytes(7 * Size + 123, '\0');
        QRandomGenerator random(20261222);
        for (char& c : bytes)
            c = char(random.bounded(256));
        // Record 0 live with every length byte at 255, record 1 deleted.
        for (const Place& place : Layout())
            bytes[place.offset] = char(255);
        bytes[1] = ' ';
        bytes[Size] = 1;
        bytes[Size + 1] = '*';
        WriteBytes(registerPath(app), bytes);

        DialogWatchdog watchdog;
        Dialogs::queueAnswer(DialogAnswer::Ok); // the torn last record set aside
        QVERIFY(app.start());
        TMainFM& w = app.window();
        QVERIFY(QTest::qWaitFor([] { return Dialogs::queuedAnswers() == 0; }));
        QCOMPARE(watchdog.closed, 0);
        QCOMPARE(BytesOf(registerPath(app)), bytes.left(7 * Size));
        // Seven whole records, one deleted for sure; every other STATO random.
        int live = 0;
        for (int i = 0; i < 7; ++i) {
            const QByteArray record = RecordAt(bytes, i);
            const QByteArray stato = record.mid(1, std::min<int>(quint8(record[0]), 1)).trimmed();
            live += stato == "*" ? 0 : 1;
        }
        QCOMPARE(w.ListModel->rowCount(), live);
        // The first line is record 0 with every field at its capacity: 339 characters.
        QCOMPARE(w.ListModel->lineText(0).size(), 339);

        // Loading a line and saving after it appends after the whole records.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w.ListBox1->setCurrentIndex(w.ListModel->index(0));
        save(w, QStringLiteral("NUOVO"));
        const QByteArray after = BytesOf(registerPath(app));
        QCOMPARE(after.size(), 8 * Size);
        QCOMPARE(after.left(7 * Size), bytes.left(7 * Size));
        QCOMPARE(Stored(RecordAt(after, 7), "NUMERO"), QByteArray("7"));
    }

    // A million records, all deleted: an empty list, quickly, and the next
    // save refused because its number would need seven digits.
    void millionDeletedRecords()
    {
        AppFixture app;
        {
            const QByteArray record = Deleted("0");
            QByteArray block;
            for (int i = 0; i < 10000; ++i)
                block += record;
            QFile file(registerPath(app));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 100; ++i)
                file.write(block);
        }
        QVERIFY(app.start());
        TMainFM& w = app.window();
        QCOMPARE(w.ListModel->rowCount(), 0);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        save(w, QStringLiteral("TROPPI"));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Notice);
        QVERIFY(Dialogs::history().last().text.contains(QStringLiteral("il registro è pieno")));
        QCOMPARE(QFileInfo(registerPath(app)).size(), qint64(1000000) * Size);
    }

    // The register taken from under the window while a slip is on screen:
    // SALVA says what happened and what to do, the slip stays, nothing
    // advises closing the program.
    void registerGoneFromUnderTheWindow_data()
    {
        QTest::addColumn<bool>("folderGone");
        QTest::addColumn<QString>("said");
        QTest::newRow("replaced by a folder") << false << QStringLiteral("c'è una cartella");
        QTest::newRow("its folder moved") << true << QStringLiteral("non c'è più");
    }
    void registerGoneFromUnderTheWindow()
    {
        QFETCH(bool, folderGone);
        QFETCH(QString, said);
        AppFixture app;
        QVERIFY(QDir().mkpath(app.path("ufficio")));
        const QString path = app.path("ufficio/salvatox1.dati");
        TMainFM w(app.seams(), path);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.activation().runs() == 1; }));
        save(w, QStringLiteral("PRIMO"));
        QCOMPARE(QFileInfo(path).size(), Size);
        if (folderGone) {
            QVERIFY(QDir().rename(app.path("ufficio"), app.path("archivio")));
        } else {
            QVERIFY(QFile::rename(path, app.path("ufficio/vecchio.dati")));
            QVERIFY(QDir().mkpath(path));
        }
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        save(w, QStringLiteral("SECONDO"));
        const Dialogs::Shown& shown = Dialogs::history().last();
        QVERIFY2(shown.text.contains(said), qPrintable(shown.text));
        QVERIFY(shown.text.contains(QStringLiteral("I dati restano sullo schermo")));
        QVERIFY(!shown.text.contains(QStringLiteral("riavvia")));
        QCOMPARE(w.INTEST1->text(), QStringLiteral("SECONDO"));
        QCOMPARE(Dialogs::queuedAnswers(), 0);
    }

    // A settings file the user made read-only is left as it is, and Salva
    // says so; so is a folder where no settings file can be made.
    void readOnlySettingsAreRespected()
    {
        AppFixture app;
        const QString ini = app.path("Allinea.ini");
        const QByteArray old("[ALLINEA]\r\nEDITC=0\r\nEDIT1=3\r\nEDIT2=4\r\n");
        WriteBytes(ini, old);
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto restore =
            qScopeGuard([&] { QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner); });
        QVERIFY(app.start());
        TMainFM& w = app.window();
        w.Edit1->setText(QStringLiteral("9"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w.Salvaallbtn, Qt::LeftButton);
        const Dialogs::Shown& shown = Dialogs::history().last();
        QVERIFY2(shown.text.contains(QStringLiteral("è di sola lettura, e resta com'è")),
                 qPrintable(shown.text));
        QVERIFY(!shown.text.startsWith(QStringLiteral("E' stato commesso")));
        QCOMPARE(BytesOf(ini), old);
        QVERIFY(!(QFile::permissions(ini) & QFile::WriteOwner));
        QCOMPARE(w.Edit1->text(), QStringLiteral("9"));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
