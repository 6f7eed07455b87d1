#include "support/AppFixture.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"

#include "app/SlipListModel.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>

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

    // The register cannot be opened: the default report with the runtime's
    // text, every later failure reported the same way, and the window still closes.
    void registerThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory in its place") << "salvatox1.dati"
                                                << "File access denied.";
        QTest::newRow("missing directory") << "nessuna/salvatox1.dati"
                                           << "Invalid filename.";
    }

    void registerThatCannotBeOpened()
    {
        QFETCH(QString, where);
        QFETCH(QString, message);
        AppFixture app;
        QDir(app.path(".")).mkdir("salvatox1.dati");
        Dialogs::queueAnswer(DialogAnswer::Ok);
        TMainFM w(app.seams(), app.path(where));
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::DefaultReport);
        QCOMPARE(Dialogs::history().first().text, message);
        QVERIFY(!w.ModificaBtn->isHidden());

        // The activation's MOSTRA fails on the closed register, reported by default.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w.show();
        QVERIFY(QTest::qWaitFor([&] { return w.activation().runs() == 1; }));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::DefaultReport);
        QCOMPARE(Dialogs::history().last().text, QStringLiteral("I/O error 103."));
        QCOMPARE(w.ListModel->rowCount(), 0);

        Dialogs::queueAnswer(DialogAnswer::Ok);
        save(w, QStringLiteral("X"));
        QCOMPARE(Dialogs::history().last().text, QStringLiteral("I/O error 103."));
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
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
