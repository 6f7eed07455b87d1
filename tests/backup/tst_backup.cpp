/*
 * Runs the backup code against real files in a temporary directory that the tests share and that
 * is emptied and refilled before each one. A test takes a copy of the register, history and
 * settings, then verifies, extracts, damages, compares or restores it, and checks the result
 * against bytes read straight from disk. Helpers in the unnamed namespace recompute the register's
 * totals, count history events through SQLite and rewrite single zip entries. Failures of the
 * backup code are expected as a BackupError, whose text is matched in part. The last tests cover
 * the automatic copies and the rule that picks old ones for removal.
 */
#include "backup/AutomaticCopies.h"
#include "backup/BackupArchive.h"
#include "backup/BackupError.h"
#include "backup/BackupRestore.h"
#include "backup/CopyRotation.h"
#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace RecordBytes;

namespace {

// The register's figures worked out here from the bytes, not by the code under test.
struct Sums
{
    qint64 live = 0;
    // Whole cents in an integer, so totals compare exactly with no rounding. Deleted slips add
    // nothing here.
    qint64 liveCents = 0;
    qint64 deleted = 0;
};

// Walks the register in steps of Size. A tail shorter than one record is not counted, and a "*" in
// STATO marks a record as deleted.
Sums sumsOf(const QByteArray& bytes)
{
    Sums sums;
    for (qsizetype at = 0; at + Size <= bytes.size(); at += Size) {
        const QByteArray record = bytes.mid(at, Size);
        if (Stored(record, "STATO") == "*") {
            ++sums.deleted;
        } else {
            ++sums.live;
            // The amount is stored in two fields: IMPORTO "1234" with CENTES "05" gives 1234 * 100
            // + 5 = 123405.
            sums.liveCents += Stored(record, "IMPORTO").toLongLong() * 100 +
                              Stored(record, "CENTES").toLongLong();
        }
    }
    return sums;
}

// Returns -1 when the database can't be opened or has no readable events table, so a broken
// history is told apart from one with no events.
qint64 eventsIn(const QString& historyPath)
{
    // Qt keeps connections by name in one global list; the argument's address keeps this name
    // apart from the default connection.
    const QString name = QStringLiteral("read-%1").arg(quintptr(&historyPath));
    qint64 count = -1;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which otherwise finds the connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(historyPath);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT count(*) FROM events"), db);
            if (query.next()) {
                count = query.value(0).toLongLong();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// Puts `bytes` in place of one entry of a zip, as a tool that knows nothing
// of the manifest would.
void replaceEntry(const QString& zipPath, const char* entry, const QByteArray& bytes)
{
    // The checks below return from this helper alone: the calling test is marked failed but still
    // runs on.
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), 0, &error);
    QVERIFY(zip);
    // With a last argument of 0 libzip neither copies nor frees the buffer, so `bytes` must stay
    // alive until zip_close has read it.
    zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    // Adding a name that is already in the archive fails unless ZIP_FL_OVERWRITE is given.
    QVERIFY(zip_file_add(zip, entry, source, ZIP_FL_OVERWRITE) >= 0);
    QCOMPARE(zip_close(zip), 0);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString registerPath() const { return dir_.filePath(QStringLiteral("salvatox1.dati")); }
    QString historyPath() const { return dir_.filePath(QStringLiteral("salvatox1.storico")); }
    QString settingsPath() const { return dir_.filePath(QStringLiteral("Allinea.ini")); }
    // Only the register and the settings are written by init(), so many tests take a copy with no
    // history on disk, and write() has to accept that.
    BackupSources sources() const { return {registerPath(), historyPath(), {settingsPath()}}; }
    QString copyPath() const { return dir_.filePath(QStringLiteral("copia.zip")); }

    // Each slip's number equals its position, which the tests use to reach bytes at number * Size.
    // The deleted one lies between two live ones and has an amount of its own, so counting it by
    // mistake would show in the totals.
    QList<QByteArray> records_ = {
        Live("0", {{"INTEST1", "ENEL ENERGIA"}, {"IMPORTO", "25"}, {"CENTES", "50"}}),
        Deleted("1", {{"INTEST1", "COMUNE"}, {"IMPORTO", "100"}}),
        Live("2", {{"INTEST1", "ACQUA"}, {"IMPORTO", "1234"}, {"CENTES", "05"}}),
    };

private slots:
    // Qt Test calls this before each test function and again before each data row, so damage done
    // by one row doesn't reach the next.
    void init()
    {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(dir_.filePath(name));
        }
        WriteRecords(registerPath(), records_);
        WriteBytes(settingsPath(), "[ALLINEA]\nEDITC=1\nEDIT1=15\nEDIT2=20\n");
    }

    // Everything comes back byte for byte, with the figures the records give;
    // the history's events still in its -wal are in the copy too.
    void copyHoldsEverything()
    {
        // Stays open to the end of the test: closing the last connection would make SQLite fold
        // the -wal into the main file and delete it.
        SlipHistory history(registerPath());
        SlipRecord slip;
        for (int k = 0; k < 5; ++k) {
            QVERIFY(history.recordChange(HistoryKind::Salva, k, 0, slip));
        }
        // The precondition of the event count below: without a -wal, the test would say nothing
        // about events not yet in the main file.
        QVERIFY(QFileInfo::exists(historyPath() + QStringLiteral("-wal")));

        const BackupManifest made =
            BackupArchive::write(sources(), copyPath(), QDateTime::currentDateTime());
        const BackupManifest checked = BackupArchive::verify(copyPath());
        const Sums sums = sumsOf(BytesOf(registerPath()));
        QCOMPARE(checked.live, sums.live);
        QCOMPARE(checked.liveCents, sums.liveCents);
        QCOMPARE(checked.deleted, sums.deleted);
        // A figure worked out by hand, 25.50 and 1234.05 in cents, so that an error shared by
        // sumsOf and the manifest can't pass. The deleted slip's 100 is left out.
        QCOMPARE(checked.liveCents, qint64(2550 + 123405));
        QCOMPARE(checked.files.size(), made.files.size());

        QTemporaryDir out;
        BackupArchive::extract(copyPath(), QStringLiteral("salvatox1.dati"), out.filePath("r"));
        QCOMPARE(BytesOf(out.filePath("r")), BytesOf(registerPath()));
        BackupArchive::extract(copyPath(), QStringLiteral("Allinea.ini"), out.filePath("a"));
        QCOMPARE(BytesOf(out.filePath("a")), BytesOf(settingsPath()));
        BackupArchive::extract(copyPath(), QStringLiteral("salvatox1.storico"), out.filePath("h"));
        // The extracted file is opened with no -wal beside it, so all five events must be inside
        // it.
        QCOMPARE(eventsIn(out.filePath("h")), qint64(5));
        QVERIFY(!QFileInfo::exists(copyPath() + QStringLiteral(".parziale")));
    }

    // Slips saved by another program while the copy is taken: the copy holds
    // whole records only, and every one of them as it was written.
    void copyWhileAnotherProgramSaves()
    {
        QProcess writer;
        writer.start(QStringLiteral(REGISTER_WRITER), {registerPath(), QStringLiteral("3000")});
        QVERIFY(writer.waitForStarted());
        QTemporaryDir out;
        for (int round = 0; round < 5; ++round) {
            // From the second round on, a copy already stands at this path and has to be replaced.
            const BackupManifest manifest =
                BackupArchive::write(sources(), copyPath(), QDateTime::currentDateTime());
            BackupArchive::extract(copyPath(), QStringLiteral("salvatox1.dati"), out.filePath("r"));
            const QByteArray copied = BytesOf(out.filePath("r"));
            QCOMPARE(copied.size() % Size, 0);
            QCOMPARE(qint64(copied.size() / Size), manifest.records);
            // The register may have grown since the copy was taken, so equality can't be asked
            // for; the copy must be its exact beginning.
            QVERIFY(BytesOf(registerPath()).startsWith(copied));
        }
        // Destroying a QProcess that still runs kills it, so the test waits for the writer to end
        // by itself.
        QVERIFY(writer.waitForFinished(30000));
    }

    void refused_data()
    {
        // `damage` selects the branch in refused() that spoils the copy; `told` is a piece of the
        // message the user must get.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("not a zip") << "text"
                                   << "non è una copia di sicurezza leggibile";
        QTest::newRow("cut short") << "truncate"
                                   << "non è una copia di sicurezza leggibile";
        QTest::newRow("a zip of something else") << "foreign"
                                                 << "non è una copia di sicurezza";
        QTest::newRow("register changed") << "register"
                                          << "è rovinata";
        QTest::newRow("from a newer version") << "newer"
                                              << "versione più recente";
    }
    void refused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        BackupArchive::write(sources(), copyPath(), QDateTime::currentDateTime());
        const QByteArray whole = BytesOf(copyPath());
        if (damage == "text") {
            WriteBytes(copyPath(), "Numero;Intestato a\n1;ENEL\n");
        } else if (damage == "truncate") {
            // A zip keeps its directory of entries at the end, so the first half alone can't be
            // opened.
            WriteBytes(copyPath(), whole.left(whole.size() / 2));
        } else if (damage == "foreign") {
            QFile::remove(copyPath());
            int error = 0;
            zip_t* zip = zip_open(QFile::encodeName(copyPath()).constData(), ZIP_CREATE, &error);
            // Must outlive zip_close, like the buffer in replaceEntry.
            const QByteArray text("ciao");
            zip_file_add(zip, "leggimi.txt", zip_source_buffer(zip, text.constData(), 4, 0), 0);
            QCOMPARE(zip_close(zip), 0);
        } else if (damage == "register") {
            // Overwrites slip 1's state mark and keeps the length. libzip writes a fresh checksum
            // for the new entry, so the zip itself is sound and only the untouched manifest can
            // give the change away.
            QByteArray other = QByteArrayList(records_).join();
            other[Size + 1] = 'X';
            replaceEntry(copyPath(), "salvatox1.dati", other);
        } else if (damage == "newer") {
            BackupManifest manifest = BackupArchive::manifestOf(copyPath());
            // Depends on the exact spacing toJson() writes. If that changed, nothing would be
            // replaced, the manifest would stay valid and this row would fail as a copy that
            // passed.
            const QByteArray json = manifest.toJson().replace("\"formato\": 1", "\"formato\": 99");
            replaceEntry(copyPath(), BackupManifest::FileName, json);
        }
        try {
            BackupArchive::verify(copyPath());
            QFAIL("a damaged copy passed");
        } catch (const BackupError& error) {
            QVERIFY2(error.text().contains(told), qPrintable(error.text()));
        }
    }

    // A disk that fills while the copy is written leaves no copy and no half
    // file under the copy's name; the register stays as it was.
    void fullDisk()
    {
        const QByteArray disks = qgetenv("CH8BIS_SMALL_DISKS");
        if (disks.isEmpty()) {
            QSKIP("run by with-small-disks.sh");
        }
        const QString target = QString::fromLocal8Bit(disks) + QStringLiteral("/full/copia.zip");
        const QByteArray before = BytesOf(registerPath());
        try {
            BackupArchive::write(sources(), target, QDateTime::currentDateTime());
            QFAIL("a copy on a full disk passed");
        } catch (const BackupError& error) {
            // Either wording will do, since the full disk may be met at different steps of the
            // writing.
            QVERIFY2(error.text().contains(QStringLiteral("disco è pieno")) ||
                         error.text().contains(QStringLiteral("non si può")),
                     qPrintable(error.text()));
        }
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".parziale")));
        QCOMPARE(BytesOf(registerPath()), before);
    }

    // The copy is put back while another window has the register open: that
    // window follows it, the register it replaced is kept as a copy, and the
    // question before it can say what would change.
    void restoreWhileAnotherWindowIsOpen()
    {
        BackupArchive::write(sources(), copyPath(), QDateTime::currentDateTime());
        const QByteArray then = BytesOf(registerPath());
        QByteArray changed = then;
        changed[2 * Size + 1 + 57] = 'X';             // slip 2's payee
        changed[Size + 1] = ' ';                      // slip 1 deleted then, live now
        changed += Live("3", {{"INTEST1", "NUOVO"}}); // saved after the copy
        changed[1] = '*';                             // slip 0 deleted since
        WriteBytes(registerPath(), changed);
        WriteBytes(settingsPath(), "[ALLINEA]\nEDITC=1\nEDIT1=3\nEDIT2=4\n");

        // Counted from the copy towards the present register and by live slips: slip 1, deleted in
        // the copy and live now, counts as added, and slip 0 as missing.
        const BackupRestore::Difference difference =
            BackupRestore::compare(copyPath(), registerPath());
        QCOMPARE(difference.added, qint64(2));   // slips 1 and 3
        QCOMPARE(difference.missing, qint64(1)); // slip 0
        QCOMPARE(difference.changed, qint64(1)); // slip 2

        SlipFile other(registerPath());
        other.OpenSlipFile();
        // Deleted slips are counted too: three from the start and the one appended.
        QCOMPARE(other.SlipCount(), qint64(4));
        const QString kept = dir_.filePath(QStringLiteral("prima.zip"));
        BackupRestore::restore(copyPath(), sources(), kept, QDateTime::currentDateTime());

        QCOMPARE(BytesOf(registerPath()), then);
        QCOMPARE(BytesOf(settingsPath()), QByteArray("[ALLINEA]\nEDITC=1\nEDIT1=15\nEDIT2=20\n"));
        // Comes before the count, which then drops from 4 to 3 as slip 3 goes away.
        QVERIFY(other.FollowPath());
        QCOMPARE(other.SlipCount(), qint64(3));
        QTemporaryDir out;
        BackupArchive::extract(kept, QStringLiteral("salvatox1.dati"), out.filePath("r"));
        // The copy kept in prima.zip has the register as it stood just before the restore, slip 3
        // included.
        QCOMPARE(BytesOf(out.filePath("r")), changed);
    }

    // A damaged copy is refused before anything is touched.
    void restoreOfADamagedCopyTouchesNothing()
    {
        BackupArchive::write(sources(), copyPath(), QDateTime::currentDateTime());
        QByteArray zip = BytesOf(copyPath());
        // XOR with a value other than zero changes the byte whatever it was; a fixed value might
        // equal the one already there.
        zip[zip.size() / 3] = char(zip[zip.size() / 3] ^ 0x55);
        WriteBytes(copyPath(), zip);
        const QByteArray before = BytesOf(registerPath());
        QVERIFY_THROWS_EXCEPTION(BackupError, BackupRestore::restore(copyPath(), sources(),
                                                                     dir_.filePath("prima.zip"),
                                                                     QDateTime::currentDateTime()));
        QCOMPARE(BytesOf(registerPath()), before);
        // Shows that the copy is checked even before the present register is saved aside.
        QVERIFY(!QFileInfo::exists(dir_.filePath("prima.zip")));
    }

    // At every exit after a change, one copy more in "copie"; none without one.
    void automaticCopies()
    {
        const QDateTime first(QDate(2027, 1, 2), QTime(9, 0));
        const QString made = AutomaticCopies::keep(sources(), first);
        QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("copia-2027-01-02-090000.zip"));
        // A minute later but with the same contents: no copy is made and the name comes back
        // empty.
        QCOMPARE(AutomaticCopies::keep(sources(), first.addSecs(60)), QString());
        WriteRecords(registerPath(), records_ + QList<QByteArray>{Live("3")});
        QVERIFY(!AutomaticCopies::keep(sources(), first.addSecs(120)).isEmpty());
        const auto listed = AutomaticCopies::list(registerPath());
        QCOMPARE(listed.size(), std::size_t(2));
        // The list runs from newest to oldest, so the copy with the added slip comes first.
        QCOMPARE(listed[0].manifest.records, qint64(4));
        QCOMPARE(listed[1].manifest.records, qint64(3));
        QVERIFY(listed[0].problem.isEmpty());
    }

    void rotation_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("removed");
        QStringList daily;
        for (int day = 1; day <= 12; ++day) {
            // Day and month are padded to two digits, 1 giving "01", so names sort in date order.
            daily
                << QStringLiteral("copia-2026-12-%1-180000.zip").arg(day, 2, 10, QLatin1Char('0'));
        }
        // Days 3 to 12 stay. The names go in oldest first and the expected removals come out
        // newest first; the comparison in rotation() is sensitive to order.
        QTest::newRow("the last ten of one month") << daily << QStringList{daily[1], daily[0]};
        QStringList monthly = daily;
        monthly << "copia-2026-03-31-090000.zip"
                << "copia-2026-03-01-090000.zip"
                << "copia-2025-12-20-090000.zip"
                << "copia-2025-11-20-090000.zip"
                << "leggimi.txt";
        // Of March 2026 only the latest copy, of the 31st, stays. The two from 2025 are more than
        // a year older than the 2 January 2027 passed in rotation(). A file not named like a copy
        // is never offered for removal.
        QTest::newRow("one a month for a year")
            << monthly
            << QStringList{daily[1], daily[0], "copia-2026-03-01-090000.zip",
                           "copia-2025-12-20-090000.zip", "copia-2025-11-20-090000.zip"};
    }
    void rotation()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, removed);
        const std::vector<QString> listed(names.begin(), names.end());
        const std::vector<QString> gone = CopyRotation::toRemove(listed, QDate(2027, 1, 2));
        QCOMPARE(QStringList(gone.begin(), gone.end()), removed);
        // The time written into a name must be read back unchanged, since rotation has nothing but
        // names to judge age by.
        QCOMPARE(
            CopyRotation::madeAt(CopyRotation::nameFor(QDateTime(QDate(2027, 1, 2), QTime(3, 15)))),
            std::optional(QDateTime(QDate(2027, 1, 2), QTime(3, 15))));
    }
};

// Starts a QCoreApplication, so these tests need no display. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
