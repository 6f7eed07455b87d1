#include "history/FolderKind.h"
#include "history/ImportHistoryWriter.h"
#include "history/SlipHistory.h"
#include "support/HeldHistory.h"
#include "support/SlipPattern.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/TestFiles.h"

namespace {

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

SlipRecord changed(SlipRecord slip, const QString& payee)
{
    slip.setText(SlipField::INTEST1, payee);
    return slip;
}

} // namespace

class TestSlipHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString register_;
    QString storico_;

private slots:
    // Histories already on disk know their slips by this hash: it may never
    // change its value.
    void recordHashKeepsItsValue_data()
    {
        QTest::addColumn<qint64>("slip"); // -1: a record of zeros
        QTest::addColumn<quint64>("hash");
        QTest::newRow("all zeros") << qint64(-1) << quint64(16947153223590085264ull);
        QTest::newRow("slip 0") << qint64(0) << quint64(14149358774387753599ull);
        QTest::newRow("slip 1149") << qint64(1149) << quint64(11594666640286447644ull);
    }
    void recordHashKeepsItsValue()
    {
        QFETCH(qint64, slip);
        QFETCH(quint64, hash);
        QCOMPARE(quint64(RecordHash(slip < 0 ? SlipRecord() : patternSlip(slip))), hash);
    }

    void init()
    {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        register_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        storico_ = dir_.filePath(QStringLiteral("salvatox1.storico"));
        WriteBytes(register_, QByteArray("register bytes"));
    }

    void historyLiesBesideTheRegister() { QCOMPARE(SlipHistory::PathFor(register_), storico_); }

    // Reading a register without a history creates none.
    void noHistoryNoFile()
    {
        SlipHistory history(register_);
        std::vector<SlipDates> dates{SlipDates{}};
        QVERIFY(history.loadDates(dates));
        QVERIFY(dates.empty());
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(0, entries));
        QVERIFY(entries.isEmpty());
        QVERIFY(!QFile::exists(storico_));
    }

    void aSlipThroughSaveChangePrintDelete()
    {
        const SlipRecord saved = patternSlip(3);
        const SlipRecord modified = changed(saved, QStringLiteral("ALTRO"));
        SlipRecord deleted = modified;
        deleted.setText(SlipField::STATO, QStringLiteral("*"));
        {
            SlipHistory history(register_);
            QDateTime now = at(1, 9);
            history.setClock([&] { return now; });
            QVERIFY(history.recordChange(HistoryKind::Salva, 3, 0, saved));
            now = at(2, 9);
            QVERIFY(history.recordChange(HistoryKind::Modifica, 3, RecordHash(saved), modified));
            now = at(3, 9);
            QVERIFY(
                history.recordPrint(3, &modified, QStringLiteral("Ufficio"), 2, PrintKind::Stampa));
            now = at(4, 9);
            QVERIFY(history.recordChange(HistoryKind::Cancella, 3, RecordHash(modified), deleted));
            QVERIFY2(history.lastError().isEmpty(), qPrintable(history.lastError()));
        }
        // a new run reads what the last one wrote
        SlipHistory history(register_);
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(3, entries));
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].kind, HistoryKind::Salva);
        QCOMPARE(entries[0].at, at(1, 9));
        QCOMPARE(entries[0].hashBefore, 0u);
        QCOMPARE(entries[1].kind, HistoryKind::Modifica);
        QCOMPARE(entries[1].hashBefore, entries[0].hashAfter);
        QCOMPARE(entries[2].kind, HistoryKind::Stampa);
        QCOMPARE(entries[2].printer, QStringLiteral("Ufficio"));
        QCOMPARE(entries[2].copies, 2);
        QCOMPARE(entries[2].printKind, PrintKind::Stampa);
        QCOMPARE(entries[3].kind, HistoryKind::Cancella);
        QCOMPARE(entries[3].hashAfter, RecordHash(deleted));

        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(4));
        QCOMPARE(dates[0].hash, 0u); // slips the history never saw
        QCOMPARE(dates[3].hash, RecordHash(deleted));
        QCOMPARE(dates[3].savedAt, at(2, 9).toSecsSinceEpoch());
        QCOMPARE(dates[3].printedAt, at(3, 9).toSecsSinceEpoch());
    }

    // A slip rewritten by a program that keeps no history no longer gives the
    // hash of its last event; a change made here afterwards starts its dates anew.
    void changedElsewhereStartsAnew()
    {
        const SlipRecord saved = patternSlip(0);
        const SlipRecord elsewhere = changed(saved, QStringLiteral("ALTROVE"));
        const SlipRecord ours = changed(saved, QStringLiteral("QUI"));
        SlipHistory history(register_);
        QDateTime now = at(1, 9);
        history.setClock([&] { return now; });
        QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, saved));
        QVERIFY(history.recordPrint(0, &saved, QStringLiteral("P"), 1, PrintKind::Pdf));
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QVERIFY(dates[0].hash != RecordHash(elsewhere));

        now = at(5, 9);
        QVERIFY(history.recordChange(HistoryKind::Modifica, 0, RecordHash(elsewhere), ours));
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates[0].hash, RecordHash(ours));
        QCOMPARE(dates[0].savedAt, at(5, 9).toSecsSinceEpoch());
        QCOMPARE(dates[0].printedAt, 0); // that print was of another text
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(0, entries));
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries[2].hashBefore != entries[1].hashAfter); // the gap shows
    }

    void importBatchAndUnsavedPrint()
    {
        SlipHistory history(register_);
        QVERIFY(history.recordImport(10, {patternSlip(10), patternSlip(11)},
                                     QStringLiteral("soci.csv")));
        QVERIFY(history.recordPrint(-1, nullptr, QStringLiteral("P"), 1, PrintKind::Stampa));
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(12));
        QCOMPARE(dates[11].hash, RecordHash(patternSlip(11)));
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(11, entries));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].kind, HistoryKind::Importa);
        QCOMPARE(entries[0].note, QStringLiteral("soci.csv"));

        // the two printed as a batch, in one go
        history.setClock([] { return at(7, 9); });
        const SlipRecord slips[] = {patternSlip(11), patternSlip(10)};
        QVERIFY(history.recordPrints(
            {11, 10}, [&](std::size_t k) { return &slips[k]; }, QStringLiteral("P"), 2,
            PrintKind::Serie));
        QVERIFY(history.loadDates(dates));
        for (qint64 slip : {10, 11}) {
            QCOMPARE(dates[std::size_t(slip)].printedAt, at(7, 9).toSecsSinceEpoch());
            QVERIFY(dates[std::size_t(slip)].savedAt > 0); // still the slip imported
        }
        QVERIFY(history.entriesOf(10, entries));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].printKind, PrintKind::Serie);
    }

    // An import's groups written on the writer's thread while more are
    // added: each slip once, in order; the history is this thread's again
    // once the writer is finished, with the dates of every slip. Where
    // another program holds the history, the events wait as any do.
    void importHistoryWrittenBeside_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("free") << false;
        QTest::newRow("held by another program") << true;
    }
    void importHistoryWrittenBeside()
    {
        QFETCH(bool, held);
        SlipHistory history(register_);
        QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        int turns = 0;
        history.setWhileWaiting([&turns] { ++turns; });
        HeldHistory other;
        if (held) {
            if (HeldHistory::Shell().isEmpty())
                QSKIP("the sqlite3 shell is not installed");
            QVERIFY(other.hold(storico_, QStringLiteral("BEGIN IMMEDIATE")));
        }
        {
            ImportHistoryWriter writer(history, QStringLiteral("soci.csv"));
            for (qint64 first = 1; first < 301; first += 100) {
                QList<SlipRecord> group;
                for (qint64 i = first; i < first + 100; ++i)
                    group.append(patternSlip(i));
                writer.add(first, group);
                writer.waitBelow(100, [] {});
            }
            QVERIFY(writer.finish());
        }
        QCOMPARE(turns, 0); // the writer's waits are its own, not the window's
        if (held) {
            QVERIFY(history.waiting());
            other.release();
            QVERIFY(history.writeWaiting());
        }
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(301));
        for (qint64 i = 1; i < 301; ++i)
            QCOMPARE(dates[std::size_t(i)].hash, RecordHash(patternSlip(i)));
        if (!HeldHistory::Shell().isEmpty())
            QCOMPARE(
                HeldHistory::Ask(storico_, QStringLiteral("SELECT count(*) FROM events WHERE "
                                                          "note = 'soci.csv' AND slip = id - 1")),
                QStringLiteral("300"));
        QVERIFY(history.recordChange(HistoryKind::Salva, 301, 0, patternSlip(301)));
    }

    // Rows of an import that share a payee, then change it or leave it
    // blank: each event keeps the payee of its own slip.
    void importedRowsKeepTheirOwnPayees()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        QList<SlipRecord> rows;
        for (const char* payee : {"Comune", "Comune", "Circolo ", "", "", "Comune"})
            rows.append(changed(patternSlip(0), QString::fromLatin1(payee)));
        {
            SlipHistory history(register_);
            QVERIFY(history.recordImport(0, rows, QStringLiteral("soci.csv")));
        }
        QCOMPARE(
            HeldHistory::Ask(storico_, QStringLiteral("SELECT group_concat(quote(payee), ' ') "
                                                      "FROM (SELECT * FROM events ORDER BY id)")),
            QStringLiteral("'Comune' 'Comune' 'Circolo' NULL NULL 'Comune'"));
    }

    // A history begun with one row of dates per slip keeps its dates, and the
    // slip's next print adds to them.
    void historyWithRowsPerSlipKeepsItsDates()
    {
        const SlipRecord slip = patternSlip(2);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("rows-per-slip"));
            db.setDatabaseName(storico_);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE events (id INTEGER PRIMARY KEY, slip INTEGER, at INTEGER NOT NULL,"
                " kind TEXT NOT NULL, hash_before INTEGER, hash_after INTEGER, printer TEXT,"
                " copies INTEGER, print_kind TEXT, note TEXT)")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE slips (slip INTEGER PRIMARY KEY, hash "
                                              "INTEGER NOT NULL, saved_at INTEGER, printed_at "
                                              "INTEGER)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO slips VALUES (2, %1, 1000, 2000)")
                                   .arg(qint64(RecordHash(slip)))));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rows-per-slip"));

        SlipHistory history(register_);
        history.setClock([] { return at(9, 9); });
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(3));
        QCOMPARE(dates[2].hash, RecordHash(slip));
        QCOMPARE(dates[2].savedAt, 1000);
        QCOMPARE(dates[2].printedAt, 2000);
        QVERIFY(history.recordPrint(2, &slip, QStringLiteral("P"), 1, PrintKind::Pdf));
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates[2].savedAt, 1000);
        QCOMPARE(dates[2].printedAt, at(9, 9).toSecsSinceEpoch());
        // The history as it was before its tables changed is kept whole.
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept-copy"));
            db.setDatabaseName(storico_ + QStringLiteral(".versione-0"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT saved_at FROM slips WHERE slip = 2")));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 1000);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kept-copy"));
    }

    // A file that is no database goes aside under a dated name, a new history
    // starts, a notice says so, and the register is not touched.
    void damagedHistoryIsSetAside()
    {
        const QByteArray garbage = QByteArray("SQLite format 3").leftJustified(4096, '\xAB');
        WriteBytes(storico_, garbage);
        SlipHistory history(register_);
        QVERIFY2(history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)),
                 qPrintable(history.lastError()));
        const QString notice = history.takeNotice();
        QVERIFY2(notice.contains(QStringLiteral("danneggiato")), qPrintable(notice));
        QVERIFY(history.takeNotice().isEmpty()); // told once

        const QStringList aside =
            QDir(dir_.path())
                .entryList({QStringLiteral("salvatox1.storico.danneggiato-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside[0].contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QCOMPARE(BytesOf(dir_.filePath(aside[0])), garbage);
        QCOMPARE(BytesOf(register_), QByteArray("register bytes"));
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(0, entries));
        QCOMPARE(entries.size(), 1);
    }

    // Another window kept the history open while this one found it damaged
    // and set it aside: its next event goes into the new history, and the
    // new history is not taken for the damaged one.
    void damagedHistorySetAsideWhileAnotherWindowHasItOpen()
    {
        QProcess other;
        other.start(
            QStringLiteral(HISTORY_WRITER),
            {register_, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("then-wait")});
        QVERIFY(other.waitForReadyRead(20000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));

        // Damaged in place while both windows run.
        for (const QString& file : {storico_, storico_ + QStringLiteral("-wal")}) {
            QFile damaged(file);
            if (!damaged.exists())
                continue;
            const qint64 size = damaged.size();
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            damaged.write(QByteArray(size, '\xAB'));
        }
        SlipHistory history(register_);
        QVERIFY2(history.recordChange(HistoryKind::Salva, 5, 0, patternSlip(5)),
                 qPrintable(history.lastError()));
        QVERIFY(history.takeNotice().contains(QStringLiteral("danneggiato")));

        other.write("go on\n");
        QVERIFY(other.waitForFinished(20000));
        QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());

        QStringList aside =
            QDir(dir_.path())
                .entryList({QStringLiteral("salvatox1.storico.danneggiato-*")}, QDir::Files);
        aside.removeIf([](const QString& name) {
            return name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm"));
        });
        QCOMPARE(aside.size(), 1);
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(6));
        QCOMPARE(dates[5].hash, RecordHash(patternSlip(5)));
        QCOMPARE(dates[1].hash, RecordHash(patternSlip(1))); // the other window's event
        QCOMPARE(dates[0].hash, std::uint64_t(0));           // that was in the damaged file
    }

    void damagedHistoryFoundWhileReading()
    {
        WriteBytes(storico_, QByteArray(8192, '\x01'));
        SlipHistory history(register_);
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QVERIFY(dates.empty());
        QVERIFY(history.takeNotice().contains(QStringLiteral("messo da parte")));
        QCOMPARE(BytesOf(register_), QByteArray("register bytes"));
    }

#ifdef __linux__
    // Last year's folder, protected: the damaged history cannot be set aside,
    // and the notice says so rather than naming a file that was never made.
    void damagedHistoryInAFolderThatCannotBeWritten()
    {
        const QByteArray garbage(8192, '\x01');
        WriteBytes(storico_, garbage);
        ReadOnlyFile folder(dir_.path());
        QVERIFY(folder.ok());
        SlipHistory history(register_);
        std::vector<SlipDates> dates;
        history.loadDates(dates);
        QVERIFY(dates.empty());
        const QString notice = history.takeNotice();
        QVERIFY2(notice.contains(QStringLiteral("non si è potuto mettere da parte")),
                 qPrintable(notice));
        QVERIFY2(!notice.contains(QStringLiteral("danneggiato-")), qPrintable(notice));
        QCOMPARE(BytesOf(storico_), garbage);
        QCOMPARE(QDir(dir_.path())
                     .entryList({QStringLiteral("salvatox1.storico.danneggiato-*")}, QDir::Files)
                     .size(),
                 0);
        QVERIFY(!history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        QVERIFY(!history.lastError().isEmpty());
    }
#endif

    // A history that cannot be written says so and leaves nothing half done.
    // Another program holds the history: each event waits a moment, then is
    // kept beside it, and reaches the history once it is free, also from a
    // program started anew.
    void heldHistoryKeepsTheEvents_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<bool>("network");
        QTest::newRow("exclusive") << QStringLiteral("BEGIN EXCLUSIVE") << false;
        QTest::newRow("immediate") << QStringLiteral("BEGIN IMMEDIATE") << false;
        QTest::newRow("exclusive, rollback journal") << QStringLiteral("BEGIN EXCLUSIVE") << true;
    }
    void heldHistoryKeepsTheEvents()
    {
        QFETCH(QString, begin);
        QFETCH(bool, network);
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const SlipRecord first = patternSlip(0);
        {
            SlipHistory history(register_);
            history.setNetworkFolder(network);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, first));
        }
        HeldHistory other;
        QVERIFY(other.hold(storico_, begin));
        {
            SlipHistory history(register_);
            history.setNetworkFolder(network);
            history.setClock([] { return at(5, 10); });
            QVERIFY(history.recordChange(HistoryKind::Modifica, 0, RecordHash(first),
                                         changed(first, QStringLiteral("ALTRO"))));
            QVERIFY(history.keptWaiting());
            QVERIFY(history.lastError().contains(QStringLiteral("locked")));
            const SlipRecord printed = changed(first, QStringLiteral("ALTRO"));
            QVERIFY(
                history.recordPrint(0, &printed, QStringLiteral("Ufficio"), 2, PrintKind::Stampa));
            QVERIFY(history.recordImport(1, {patternSlip(1), patternSlip(2)},
                                         QStringLiteral("elenco.csv")));
            QVERIFY(history.waiting());
            QVERIFY(QFileInfo(history.waitingPath()).size() > 0);
            QVERIFY(!history.writeWaiting());
            // With a rollback journal an exclusive holder keeps readers out too.
            QList<HistoryEntry> none;
            if (network && begin.contains(QStringLiteral("EXCLUSIVE"))) {
                QVERIFY(!history.entriesOf(0, none));
                QVERIFY(history.lastFailureIsHeld());
            }
        } // the program ends with its events waiting
        other.release();
        SlipHistory history(register_);
        history.setNetworkFolder(network);
        QVERIFY(history.waiting());
        QVERIFY2(history.writeWaiting(), qPrintable(history.lastError()));
        QVERIFY(!history.waiting());
        QVERIFY(!QFile::exists(storico_ + QStringLiteral("-attesa")));
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(0, entries));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[1].kind, HistoryKind::Modifica);
        QCOMPARE(entries[1].at, at(5, 10)); // dated when it happened, not when written
        QCOMPARE(entries[2].printer, QStringLiteral("Ufficio"));
        QCOMPARE(entries[2].copies, 2);
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(3));
        QCOMPARE(dates[0].printedAt, at(5, 10).toSecsSinceEpoch());
        QCOMPARE(dates[2].hash, RecordHash(patternSlip(2)));
        QVERIFY(history.entriesOf(2, entries));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].note, QStringLiteral("elenco.csv"));
        // What the history holds, read by the real client.
        QCOMPARE(HeldHistory::Ask(storico_, QStringLiteral("SELECT count(*) FROM events")),
                 QStringLiteral("5"));
        // Written together, each event keeps its own texts and NULLs.
        QCOMPARE(
            HeldHistory::Ask(storico_, QStringLiteral("SELECT group_concat(kind || ':' || "
                                                      "quote(printer) || ':' || quote(note), ' ') "
                                                      "FROM (SELECT * FROM events ORDER BY id)")),
            QStringLiteral("SALVA:NULL:NULL MODIFICA:NULL:NULL STAMPA:'Ufficio':NULL "
                           "IMPORTA:NULL:'elenco.csv' IMPORTA:NULL:'elenco.csv'"));
    }

    // Events behind waiting ones keep their order: a change kept, then a
    // save written, would give the slip the wrong last hash.
    void eventsAfterWaitingOnesWaitBehindThem()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const SlipRecord a = patternSlip(0);
        const SlipRecord b = changed(a, QStringLiteral("B"));
        SlipHistory history(register_);
        QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, a));
        {
            HeldHistory other;
            QVERIFY(other.hold(storico_, QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(history.recordChange(HistoryKind::Modifica, 0, RecordHash(a), b));
            QVERIFY(history.keptWaiting());
        }
        // Free again: the next event writes the waiting one first.
        const SlipRecord c = changed(a, QStringLiteral("C"));
        QVERIFY(history.recordChange(HistoryKind::Modifica, 0, RecordHash(b), c));
        QVERIFY(!history.keptWaiting());
        QVERIFY(!history.waiting());
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates[0].hash, RecordHash(c));
    }

    // A folder or a pipe where the history should be: nothing waits for ever
    // on the pipe, and the events wait until a history can be made.
    void historyThatIsNoFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("folder") << false;
#ifndef _WIN32
        QTest::newRow("pipe") << true;
#endif
    }
    void historyThatIsNoFile()
    {
        QFETCH(bool, pipe);
#ifndef _WIN32
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(storico_).constData(), 0644), 0);
#endif
        if (!pipe)
            QVERIFY(QDir().mkpath(storico_));
        SlipHistory history(register_);
        QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        QVERIFY(history.keptWaiting());
        QVERIFY(history.lastError().contains(QStringLiteral("cartella o un file speciale")));
        std::vector<SlipDates> dates;
        QVERIFY(!history.loadDates(dates));
        QVERIFY(history.takeNotice().isEmpty()); // nothing set aside
        QVERIFY(!history.writeWaiting());

        QVERIFY(pipe ? QFile::remove(storico_) : QDir().rmdir(storico_));
        QVERIFY(history.writeWaiting());
        QVERIFY(history.loadDates(dates));
        QCOMPARE(dates.size(), std::size_t(1));
    }

    // A history cut to nothing has lost every date: it is set aside like a
    // damaged one and said, not quietly started over.
    void emptyHistoryIsSetAside()
    {
        WriteBytes(storico_, QByteArray());
        QFile file(storico_);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
        file.close();
        SlipHistory history(register_);
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        const QString notice = history.takeNotice();
        QVERIFY2(notice.contains(QStringLiteral("era vuoto (0 byte)")), qPrintable(notice));
        const QStringList aside =
            QDir(dir_.path())
                .entryList({QStringLiteral("salvatox1.storico.danneggiato-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside[0].contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        QVERIFY(history.takeNotice().isEmpty());
        QVERIFY(QFileInfo(storico_).size() > 0);
    }

    // Once the writes stop, the file alone is a whole history: a copy of it
    // without its log holds every event.
    void foldedJournalLeavesTheFileWhole()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        SlipHistory history(register_);
        for (int i = 0; i < 20; ++i)
            QVERIFY(history.recordChange(HistoryKind::Salva, i, 0, patternSlip(i)));
        QVERIFY(QFileInfo(storico_ + QStringLiteral("-wal")).size() > 0);
        QVERIFY(history.foldJournal());
        QCOMPARE(QFileInfo(storico_ + QStringLiteral("-wal")).size(), 0);
        QTemporaryDir copy;
        const QString copied = copy.filePath(QStringLiteral("salvatox1.storico"));
        QVERIFY(QFile::copy(storico_, copied));
        QCOMPARE(HeldHistory::Ask(copied, QStringLiteral("SELECT count(*) FROM events")),
                 QStringLiteral("20"));
    }

    void networkFileSystemTypes_data()
    {
        QTest::addColumn<qlonglong>("type");
        QTest::addColumn<bool>("network");
        QTest::newRow("NFS") << 0x6969LL << true;
        QTest::newRow("SMB") << 0x517BLL << true;
        QTest::newRow("CIFS") << 0xFF534D42LL << true;
        QTest::newRow("SMB2") << 0xFE534D42LL << true;
        QTest::newRow("CIFS as a signed word") << qlonglong(qint32(0xFF534D42)) << true;
        QTest::newRow("ext4") << 0xEF53LL << false;
        QTest::newRow("tmpfs") << 0x01021994LL << false;
        QTest::newRow("btrfs") << 0x9123683ELL << false;
    }
    void networkFileSystemTypes()
    {
        QFETCH(qlonglong, type);
        QFETCH(bool, network);
        QCOMPARE(IsNetworkFileSystemType(type), network);
    }

    // SQLite's write-ahead log needs memory shared between the programs,
    // which a network folder cannot give: there the journal is a rollback
    // one, also for a history that had a log before.
    void networkFolderKeepsARollbackJournal()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        {
            SlipHistory local(register_);
            local.setNetworkFolder(false);
            QVERIFY(local.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        }
        QCOMPARE(HeldHistory::Ask(storico_, QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
        SlipHistory history(register_);
        history.setNetworkFolder(true);
        QVERIFY(history.recordChange(HistoryKind::Salva, 1, 0, patternSlip(1)));
        QVERIFY(history.rollbackJournal());
        QVERIFY(!QFile::exists(storico_ + QStringLiteral("-wal")));
        QCOMPARE(HeldHistory::Ask(storico_, QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("delete"));
        QCOMPARE(HeldHistory::Ask(storico_, QStringLiteral("SELECT count(*) FROM events")),
                 QStringLiteral("2"));
    }

    void twoProcessesWriteAtOnce()
    {
        QProcess a, b;
        a.start(QStringLiteral(HISTORY_WRITER),
                {register_, QStringLiteral("0"), QStringLiteral("150")});
        b.start(QStringLiteral(HISTORY_WRITER),
                {register_, QStringLiteral("1000"), QStringLiteral("150")});
        // this process writes meanwhile too
        SlipHistory history(register_);
        for (int i = 500; i < 550; ++i)
            QVERIFY2(history.recordChange(HistoryKind::Salva, i, 0, patternSlip(i)),
                     qPrintable(history.lastError()));
        QVERIFY(a.waitForFinished(20000));
        QVERIFY(b.waitForFinished(20000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        std::vector<SlipDates> dates;
        QVERIFY(history.loadDates(dates));
        int known = 0;
        for (const SlipDates& d : dates)
            known += d.hash != 0 ? 1 : 0;
        QCOMPARE(known, 350);
        QCOMPARE(dates[1149].hash, RecordHash(patternSlip(1149)));
        QVERIFY(dates[1149].printedAt > 0);
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(149, entries));
        QCOMPARE(entries.size(), 2);

        // shared through the write-ahead log, as the file itself says
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("journal"));
        db.setDatabaseName(storico_);
        QVERIFY(db.open());
        {
            QSqlQuery mode(db);
            QVERIFY(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
            QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("journal"));
    }
};

QTEST_GUILESS_MAIN(TestSlipHistory)
#include "tst_slip_history.moc"
