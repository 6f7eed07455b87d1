// Each event of the history keeps the slip's amount and names as they were,
// and the view "stampe" answers the treasurer from the sqlite3 shell.
#include "history/SlipHistory.h"
#include "history/WaitingEvents.h"
#include "register/SlipFile.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace RecordBytes;

namespace {

// What the sqlite3 shell answers, a line a row, or nothing without the shell.
QString Shell(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return QStringLiteral("(failed: %1)")
            .arg(QString::fromLocal8Bit(shell.readAllStandardError()));
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

} // namespace

class TestHistoryFigures : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString register_;
    QString history_;

    SlipRecord recordAt(qint64 index)
    {
        SlipFile file(register_);
        file.OpenSlipFile();
        file.ReadSlip(index);
        return file.CurrentSlip;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is not installed");
    }
    void init()
    {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
            QFile::remove(dir_.filePath(name));
        register_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        history_ = SlipHistory::PathFor(register_);
        WriteRecords(register_,
                     {Live("0", {{"INTEST1", "ENEL ENERGIA"},
                                 {"CCNR", "1111"},
                                 {"IMPORTO", "25"},
                                 {"CENTES", "5"},
                                 {"ESEG1", "ROSSI MARIO"}}),
                      Live("1", {{"INTEST1", "COMUNE"}, {"CCNR", "0022"}, {"IMPORTO", "100"}})});
    }

    // December's prints with one SELECT: a print that never reached the
    // paper is not among them, and the amount is the one of that day.
    void decemberFromTheShell()
    {
        {
            SlipHistory history(register_);
            const SlipRecord first = recordAt(0), second = recordAt(1);
            history.setClock([] { return QDateTime(QDate(2026, 12, 3), QTime(10, 0)); });
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, first));
            QVERIFY(
                history.recordPrint(0, &first, QStringLiteral("Ufficio"), 2, PrintKind::Stampa));
            QVERIFY(history.recordPrint(1, &second, QStringLiteral("Ufficio"), 1, PrintKind::Stampa,
                                        QStringLiteral("annullato")));
            history.setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(10, 0)); });
            QVERIFY(history.recordPrint(1, &second, QStringLiteral("PDF"), 1, PrintKind::Pdf));
        }
        QCOMPARE(Shell(history_,
                       QStringLiteral("SELECT numero, conto, intestatario, euro, stampante, copie "
                                      "FROM stampe WHERE data LIKE '2026-12%'")),
                 QStringLiteral("0|1111|ENEL ENERGIA|25.5|Ufficio|2"));
        QCOMPARE(Shell(history_, QStringLiteral("SELECT sum(euro) FROM stampe")),
                 QStringLiteral("125.5"));
        QCOMPARE(Shell(history_, QStringLiteral("SELECT payer FROM events WHERE kind = 'SALVA'")),
                 QStringLiteral("ROSSI MARIO"));
    }

    // A history of the first tables gets the new columns, filled from the
    // register where the record is still the one its event left; a copy of
    // it as it was is kept.
    void olderHistoryFilledFromTheRegister()
    {
        const qint64 known = qint64(RecordHash(recordAt(0)));
        const QString old = QStringLiteral(
            "CREATE TABLE events (id INTEGER PRIMARY KEY, slip INTEGER, at INTEGER NOT NULL,"
            " kind TEXT NOT NULL, hash_before INTEGER, hash_after INTEGER, printer TEXT,"
            " copies INTEGER, print_kind TEXT, note TEXT);"
            " CREATE INDEX events_by_slip ON events (slip, id);"
            " CREATE TABLE slip_pages (page INTEGER PRIMARY KEY, dates BLOB NOT NULL);"
            " INSERT INTO events (slip, at, kind, hash_after, printer, copies) VALUES"
            " (0, 1764756000, 'STAMPA', %1, 'Ufficio', 1), (1, 1764756000, 'STAMPA', 12345, "
            "'Ufficio', 1);"
            " PRAGMA user_version = 1;");
        QCOMPARE(Shell(history_, old.arg(known)), QString());
        {
            SlipHistory history(register_);
            std::vector<SlipDates> dates;
            QVERIFY(history.loadDates(dates));
        }
        QCOMPARE(Shell(history_, QStringLiteral(
                                     "SELECT slip, cents, account, payee FROM events ORDER BY id")),
                 QStringLiteral("0|2550|1111|ENEL ENERGIA\n1|||"));
        QVERIFY(QFileInfo::exists(history_ + QStringLiteral(".versione-1")));
        QCOMPARE(Shell(history_, QStringLiteral("SELECT count(*) FROM stampe")),
                 QStringLiteral("2"));
    }

    // Events that wait for a busy history keep their figures on the way.
    void waitingEventsKeepTheirFigures()
    {
        HistoryEvent e;
        e.slip = 4;
        e.at = 1764756000;
        e.kind = QStringLiteral("STAMPA");
        e.cents = 123405;
        e.account = QStringLiteral("0011");
        e.payee = QStringLiteral("CITTÀ DI TORINO");
        e.payer = QStringLiteral("ROSSI");
        {
            WaitingEvents waiting(history_);
            waiting.keep({e});
        }
        WaitingEvents again(history_);
        std::vector<HistoryEvent> read;
        QVERIFY(again.writeAll([&](const std::vector<HistoryEvent>& events) {
            read = events;
            return true;
        }));
        QCOMPARE(read.size(), std::size_t(1));
        QVERIFY(read[0] == e);
    }
};

QTEST_GUILESS_MAIN(TestHistoryFigures)
#include "tst_history_figures.moc"
