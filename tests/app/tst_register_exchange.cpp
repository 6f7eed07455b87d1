// The register window's spreadsheets and dates on a real register and a real
// history: export of the slips shown or chosen, import through the preview
// with a row's problem ticked in, the same file again adding nothing twice,
// the dates, their filter, "modificato altrove", and a slip's history.
#include "support/HeldHistory.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"
#include "support/RegisterWindowTestCase.h"
#include "support/SlipPattern.h"
#include "support/TestFiles.h"

#include "app/ExportFlow.h"
#include "app/ImportPreviewDialog.h"
#include "app/ImportPreviewModel.h"
#include "app/RegisterWindow.h"
#include "app/SlipHistoryDialog.h"
#include "exchange/ImportPlan.h"
#include "exchange/SlipCsvWriter.h"
#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"
#include "support/NamedChild.h"

#include <QAbstractItemModelTester>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using namespace RecordBytes;

namespace {

// A day of March 2026 at 10:00 local time. The fixed hour and minute let the cases write the
// expected cell out in full: March(5) must show as "05/03/2026 10:00".
QDateTime March(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(10, 0));
}

} // namespace

// Each case runs on its own small register, written by init() before any window exists. A case
// first prepares files and history, then calls open(), queues the answers to the dialogs it
// expects and presses a button. The checks then read the files on disk as well as the window, so
// that a right message over a wrong file does not pass.
class TestRegisterExchange : public RegisterWindowTestCase
{
    Q_OBJECT

    QString chosen_;

    // The window opened, its file dialog answering what the case chose.
    void open()
    {
        // The base class opens the window first, because the file chooser is a member of it and
        // can be replaced only once w_ exists.
        RegisterWindowTestCase::open();
        // The answer is read from chosen_ at the moment of the call, not when the window opens, so
        // a case may change chosen_ between two presses without opening the window again.
        w_->ChooseFile = [this](QWidget*, bool, const QString&) { return chosen_; };
    }

    // The lines of an exported CSV file without their line ends, the header at index 0. The slip
    // in the first exported row is therefore at index 1, and the size is the number of slips plus
    // one as long as no field holds a line break of its own. An empty file gives an empty list.
    QStringList csvLines(const QString& file) const
    {
        QString text = QString::fromUtf8(BytesOf(file));
        // A byte order mark that is still there after decoding would be part of the first column's
        // name. Cases that care about the mark look at the raw bytes instead.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // The last line ends with CR LF too, so the split leaves one empty piece after it, which
        // is no line of the file.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    // Four records, at places 0 to 3, with slip 2 deleted. The deleted slip keeps its place in the
    // file but is not listed, so rows 0, 1 and 2 of the window are slips 0, 1 and 3, and the next
    // slip added becomes number 4. The street of slip 0 holds a semicolon on purpose, since that
    // is the separator of the CSV export.
    void init()
    {
        freshRegister({Live("0", {{"INTEST1", "COMUNE DI TORINO"},
                                  {"CCNR", "1111"},
                                  {"IMPORTO", "1180"},
                                  {"CENTES", "50"},
                                  {"VIA", "VIA PO; 3"}}),
                       Live("1", {{"INTEST1", "ACEA"}, {"IMPORTO", "90"}, {"CENTES", "00"}}),
                       Deleted("2", {{"INTEST1", "ENEL"}}),
                       Live("3", {{"INTEST1", "COMUNE DI IVREA"}, {"IMPORTO", "9"}})});
        // The same test object runs all the cases, so a file chosen by one case would still be the
        // answer in the next.
        chosen_.clear();
    }
    void cleanup() { finish(); }

    void exportWritesTheSlipsShownOrChosen()
    {
        open();
        chosen_ = in(QStringLiteral("tutti")); // ".csv" is added
        // The answer has to be waiting before the press: the message is shown and answered inside
        // click(), and there is no later moment to give it.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "EsportaBtn")->click();
        const QString all = in(QStringLiteral("tutti.csv"));
        // Checked on the raw bytes, because csvLines() takes the byte order mark away. The
        // header's fields are parted by semicolons like those of the rows.
        QVERIFY(BytesOf(all).startsWith("\xEF\xBB\xBFNumero;Conto;Euro;"));
        QStringList lines = csvLines(all);
        QCOMPARE(lines.size(), 4); // the header and the three live slips
        // The street is the one field in quotes, because "VIA PO; 3" contains the separator and
        // would otherwise read as two fields. Empty fields still keep their separators, so that
        // the columns stay aligned.
        QCOMPARE(lines[1], QString::fromUtf8("0;1111;1180;50;;COMUNE DI TORINO;;;;;;\"VIA PO; "
                                             "3\";;;;"));
        QVERIFY(LastMessage().contains(QStringLiteral("Esportati 3 bollettini")));

        // One row chosen: asked, and only that one written.
        selectRow(2);
        // Row 2 of the window is slip 3, as the deleted slip 2 has no row. The name already ends
        // in ".csv", so chosen_ is also the name of the file to read back.
        chosen_ = in(QStringLiteral("scelti.csv"));
        // Yes answers the question about the chosen row, and the Ok after it closes the notice of
        // what was written. The queue is used in the order in which the dialogs appear.
        Dialogs::queueAnswer(DialogAnswer::Yes);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "EsportaBtn")->click();
        lines = csvLines(chosen_);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].startsWith(QStringLiteral("3;;9;;;COMUNE DI IVREA;")));
    }

    // Esporta Excel writes a workbook of the slips shown under a name
    // given ".xlsx"; Gnumeric, where installed, reads it with every text.
    void exportExcelWritesAWorkbook()
    {
        open();
        chosen_ = in(QStringLiteral("tutti"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "EsportaExcelBtn")->click();
        const QString book = in(QStringLiteral("tutti.xlsx"));
        // An .xlsx workbook is a ZIP archive, and these four bytes are the signature that opens a
        // ZIP file with entries in it.
        QVERIFY(BytesOf(book).startsWith("PK\x03\x04"));
        QVERIFY2(LastMessage().contains(QStringLiteral("Esportati 3 bollettini")),
                 qPrintable(LastMessage()));
        // Without the converter the case ends here as passed, not skipped: the file's name, its
        // signature and the notice have been checked already.
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            return;
        const QString csv = in(QStringLiteral("tutti.csv"));
        // execute() waits for the converter to end and returns its exit code, or a negative number
        // if it could not start or crashed, so zero is the one good result.
        QCOMPARE(QProcess::execute(QStringLiteral("ssconvert"), {book, csv}), 0);
        const QStringList lines =
            QString::fromUtf8(BytesOf(csv)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        // The converter parts fields with commas. Slip 0 gives its number, account, euros and
        // cents, then an empty field before the payee, in the same order as in the CSV export.
        QVERIFY2(lines[1].startsWith(QStringLiteral("0,1111,1180,50,,\"COMUNE DI TORINO\",")),
                 qPrintable(lines[1]));
        // The last column holds the whole amount as a number: 1180 euros and 50 cents come out as
        // 1180.5. A text cell written as "1180,50" would not pass.
        QVERIFY2(lines[1].endsWith(QStringLiteral(",1180.5")), qPrintable(lines[1]));
    }

    // A name typed without ".csv" is the name of another file once it is
    // added: last month's export there is replaced only after a question.
    void exportAsksBeforeReplacingTheFileItsNameBecomes()
    {
        const QString march = in(QStringLiteral("marzo.csv"));
        WriteBytes(march, "the accountant's copy");
        open();
        chosen_ = in(QStringLiteral("marzo"));
        Dialogs::queueAnswer(DialogAnswer::Cancel);
        Named<QPushButton>(*w_, "EsportaBtn")->click();
        // One dialog in the history means that the question was the last thing shown: after Cancel
        // there is no notice of slips written.
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().back().kind, DialogKind::Confirmation);
        QVERIFY2(LastMessage().contains(QStringLiteral("esiste già")), qPrintable(LastMessage()));
        QCOMPARE(BytesOf(march), QByteArray("the accountant's copy"));

        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok); // what was written
        Named<QPushButton>(*w_, "EsportaBtn")->click();
        // The header and three slips now stand where the old text was, so after the second answer
        // the file was replaced and not added to.
        QCOMPARE(csvLines(march).size(), 4);
    }

    // The disk fills halfway through the export, on the export's own
    // threads: its text told, and the file of that name as it was.
    void exportOnAFullDiskLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::newRow("CSV") << false;
        QTest::newRow("Excel") << true;
    }
    void exportOnAFullDiskLeavesTheFileAsItWas()
    {
#ifdef Q_OS_LINUX
        QFETCH(bool, excel);
        QList<QByteArray> records;
        // Enough rows to go well past the limit set below. Payee and reason alone take 16 + 25 =
        // 41 bytes a row in the CSV, about 123,000 bytes for 3000 rows against a limit of 4096, so
        // the writing fails partway and not at its end.
        for (int i = 0; i < 3000; ++i)
            records.append(Live(QByteArray::number(i), {{"INTEST1", "COMUNE DI TORINO"},
                                                        {"CAUSAL1", "TASSA RIFIUTI; RATA UNICA"},
                                                        { "IMPORTO",
                                                          "1180" }}));
        // Takes the place of the register written by init(). It has to be on disk before the limit
        // is set, because the register itself is larger than 4 KB.
        freshRegister(records);
        chosen_ = in(excel ? QStringLiteral("marzo.xlsx") : QStringLiteral("marzo.csv"));
        WriteBytes(chosen_, "the accountant's copy");
        open();
        // Files of this process may grow to 4 KB, as on a disk that full.
        rlimit before = {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default the system ends a process that writes past its file size limit. With the
        // signal ignored, the write fails with an error instead, and the export can report it.
        // This must come before the limit is lowered.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = before;
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again afterwards.
        full.rlim_cur = 4 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, excel ? "EsportaExcelBtn" : "EsportaBtn")->click();
        // Limit and signal are put back before any check of the result. A failed check leaves the
        // function at once, and the cases that follow would then run with files of 4 KB at most.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
        QVERIFY2(LastMessage().contains(QStringLiteral("non si è potuto scrivere")),
                 qPrintable(LastMessage()));
        QCOMPARE(BytesOf(chosen_), QByteArray("the accountant's copy"));
        // The one file whose name begins with "marzo" must be the old one: a partly written
        // temporary file left beside it under a similar name would show up here.
        QCOMPARE(QDir(in(QString())).entryList({QStringLiteral("marzo*")}, QDir::Files),
                 QStringList{QFileInfo(chosen_).fileName()});
#else
        QSKIP("the size limit of a process's files is Linux's");
#endif
    }

    // "Interrompi" in the progress of a long export: nothing is written, the
    // file of that name stays as it was, and no notice follows.
    void exportStoppedLeavesTheFileAsItWas()
    {
        QList<QByteArray> records;
        for (int i = 0; i < 20000; ++i)
            records.append(Live(QByteArray::number(i), {{"INTEST1", "COMUNE DI TORINO"},
                                                        {"CAUSAL1", "TASSA RIFIUTI"},
                                                        {"IMPORTO", QByteArray::number(i)}}));
        freshRegister(records);
        chosen_ = in(QStringLiteral("marzo.xlsx"));
        WriteBytes(chosen_, "the accountant's copy");
        open();
        // The export's thread waits for the press: a short export must not
        // end before the test's timer had its turn.
        std::atomic<bool> pressed = false;
        // The hook holds the export back until the stop button has been pressed. The flag is
        // atomic because the window's thread sets it while the export's thread reads it. After ten
        // seconds the wait ends by itself, so that a button never found makes the check of pressed
        // fail instead of hanging the test.
        ExportFlow::setBeforeRows([&] {
            QDeadlineTimer patience(10000);
            while (!pressed && !patience.hasExpired())
                QThread::msleep(1);
        });
        // The hook refers to a local variable of this case, so it is removed on every way out, a
        // failed check included. Being declared after the flag, the guard runs before the flag is
        // gone.
        const auto unhook = qScopeGuard([] { ExportFlow::setBeforeRows({}); });
        QTimer press;
        // The press on the export button does not return until the export is over, so the stop has
        // to come from a timer that fires meanwhile. The progress dialog may not be there at the
        // first ticks; the timer then simply tries again 5 ms later.
        connect(&press, &QTimer::timeout, this, [&] {
            if (auto* progress = w_->findChild<QProgressDialog*>()) {
                progress->findChild<QPushButton*>()->click();
                // Set only after the click, so the export's thread goes on to its rows when the
                // stop has already been asked for.
                pressed = true;
                press.stop();
            }
        });
        press.start(5);
        Named<QPushButton>(*w_, "EsportaExcelBtn")->click();
        QVERIFY(pressed);
        // No answer was queued and none was needed: an export stopped by the user ends without a
        // notice, an error or a question.
        QVERIFY2(Dialogs::history().isEmpty(), qPrintable(LastMessage()));
        QCOMPARE(BytesOf(chosen_), QByteArray("the accountant's copy"));
        QCOMPARE(QDir(in(QString())).entryList({QStringLiteral("marzo*")}, QDir::Files),
                 QStringList{QStringLiteral("marzo.xlsx")});
    }

    // The register, or its history, chosen as the file to export to (a slip
    // of the mouse in the program's folder): refused, and both stay whole.
    void exportNeverReplacesTheRegister_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("excel");
        QTest::newRow("the register") << QStringLiteral("salvatox1.dati") << false;
        QTest::newRow("the history") << QStringLiteral("salvatox1.storico") << false;
        QTest::newRow("the register, as Excel") << QStringLiteral("salvatox1.dati") << true;
    }
    void exportNeverReplacesTheRegister()
    {
        QFETCH(QString, name);
        QFETCH(bool, excel);
        {
            // Recording one change makes sure that there is a history file to protect. The block
            // ends the object's life before the file's bytes are read for the comparison.
            SlipHistory history(path_);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0,
                                         slipOf(RecordAt(BytesOf(path_), 0))));
        }
        // Both files are read before the window opens, so the comparison at the end covers the
        // opening of the window as well as the refused export.
        const QByteArray registerBytes = BytesOf(path_);
        const QByteArray historyBytes = BytesOf(in(QStringLiteral("salvatox1.storico")));
        open();
        chosen_ = in(name);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        (excel ? Named<QPushButton>(*w_, "EsportaExcelBtn") : Named<QPushButton>(*w_, "EsportaBtn"))
            ->click();
        // The refusal is the only dialog. Had the program first asked whether to replace the
        // existing file, there would be two.
        QCOMPARE(Dialogs::history().size(), 1);
        QVERIFY2(LastMessage().contains(QStringLiteral("scegliete un altro")),
                 qPrintable(LastMessage()));
        QCOMPARE(BytesOf(path_), registerBytes);
        QCOMPARE(BytesOf(in(QStringLiteral("salvatox1.storico"))), historyBytes);
    }

    void importThroughThePreviewThenTheSameFileAgain()
    {
        chosen_ = in(QStringLiteral("soci.csv"));
        // Each row tries another form of amount: "25,00" with both cents, "1.250,5" with a point
        // for the thousands and one decimal, "7" with no cents at all. The CAP of the second row
        // has the letter O in place of a zero, which makes it the row with a problem.
        WriteBytes(chosen_, "Intestato a 1;Importo;CAP;Causale 1\r\n"
                            "CIRCOLO ARCI;25,00;10100;QUOTA 2026\r\n"
                            "PRO LOCO;1.250,5;2O100;QUOTA 2026\r\n"
                            "BOCCIOFILA;7;;QUOTA 2026\r\n");
        open();
        // The preview is modal and runs inside the press further down, so what to do in it has to
        // be arranged before that press.
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            // The tester stays attached to the model while the row is ticked below, so wrong
            // signals or indexes during that change are reported as test failures too.
            QAbstractItemModelTester tester(preview->model(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            QAbstractItemModel* rows = Named<QTableView>(*preview, "RigheView")->model();
            QCOMPARE(rows->rowCount(), 3);
            // A row with a problem starts unticked but can still be ticked by hand. That is why
            // the summary says 2 of the 3 rows now and 3 after the key.
            QCOMPARE(rows->index(1, ImportPreviewModel::Importa).data(Qt::CheckStateRole),
                     QVariant(Qt::Unchecked));
            QVERIFY(rows->index(1, ImportPreviewModel::Problemi)
                        .data()
                        .toString()
                        .contains(QStringLiteral("CAP «2O100» non è un numero")));
            QVERIFY(Named<QLabel>(*preview, "RiepilogoLabel")
                        ->text()
                        .contains(QStringLiteral("Da importare: 2")));
            // The user ticks the row in with the keyboard.
            Named<QTableView>(*preview, "RigheView")->setFocus();
            // Space acts on the current cell, so the current cell has to be the one with the tick
            // box, not just any cell of that row.
            Named<QTableView>(*preview, "RigheView")
                ->setCurrentIndex(rows->index(1, ImportPreviewModel::Importa));
            QTest::keyClick(Named<QTableView>(*preview, "RigheView"), Qt::Key_Space);
            QVERIFY(Named<QLabel>(*preview, "RiepilogoLabel")
                        ->text()
                        .contains(QStringLiteral("Da importare: 3")));
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // "Aggiungere 3 bollettini al registro?"
        Dialogs::queueAnswer(DialogAnswer::Ok); // what was added
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        QCOMPARE(Dialogs::history().at(0).text,
                 QStringLiteral("Aggiungere 3 bollettini al registro?"));
        // Numbers go on from the places in the file, deleted slip included: places 0 to 3 are
        // taken, so three new slips become 4, 5 and 6.
        QCOMPARE(LastMessage(), QStringLiteral("Aggiunti 3 bollettini al registro, dal N. 4 al "
                                               "N. 6."));

        const QByteArray bytes = BytesOf(path_);
        // Records have a fixed size and are added at the end: 4 + 3 = 7. The deleted slip's place
        // is not used again.
        QCOMPARE(bytes.size(), 7 * Size);
        // Place 5 is the second row of the sheet. Its "1.250,5" is stored as 1250 euros and 50
        // cents, one decimal counting as tens of cents, and the amount in words is composed from
        // those two. The CAP is stored just as it was written, since the user chose to import it
        // all the same.
        const QByteArray proLoco = RecordAt(bytes, 5);
        QCOMPARE(Stored(proLoco, "NUMERO"), QByteArray("5"));
        QCOMPARE(Stored(proLoco, "IMPORTO"), QByteArray("1250"));
        QCOMPARE(Stored(proLoco, "CENTES"), QByteArray("50"));
        QCOMPARE(Stored(proLoco, "CAP"), QByteArray("2O100"));
        QCOMPARE(Stored(proLoco, "IMPLETT"), QByteArray("#MILLEDUECENTOCINQUANTA/50#"));
        // The new slips show with their saving date.
        QCOMPARE(column(0), (QStringList{"0", "1", "3", "4", "5", "6"}));
        // Row 4 is slip 5, because slip 2 has no row. Only the day is compared, as the time of
        // saving is not known to the test.
        QVERIFY(cell(4, 9).startsWith(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        QCOMPARE(cell(0, 9), QString()); // from before the history

        // The same file again: every row is already there, none is ticked.
        Dialogs::clearHistory();
        // No answer is queued this time: the preview is left with its cancel button, and any
        // message would be a failure.
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            QAbstractItemModel* rows = Named<QTableView>(*preview, "RigheView")->model();
            for (int row = 0; row < 3; ++row) {
                QCOMPARE(rows->index(row, ImportPreviewModel::Importa).data(Qt::CheckStateRole),
                         QVariant(Qt::Unchecked));
                // The three rows went in as slips 4, 5 and 6, so each row must name the slip it
                // equals: row 0 names N. 4, row 2 names N. 6. This holds for the row with the odd
                // CAP as well.
                QVERIFY(rows->index(row, ImportPreviewModel::Problemi)
                            .data()
                            .toString()
                            .startsWith(QStringLiteral("già nel registro (N. %1)").arg(4 + row)));
            }
            QVERIFY(!Named<QPushButton>(*preview, "ImportaBtn")->isEnabled());
            Named<QPushButton>(*preview, "AnnullaBtn")->click();
        });
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        QCOMPARE(BytesOf(path_).size(), 7 * Size);
        QVERIFY(Dialogs::history().isEmpty());
    }

    // Another window imports the same file while this preview is open: the
    // slips it added are not added a second time.
    // The export of a slip saved again by a spreadsheet, its zeros gone:
    // the preview shows the account, CAP and cents as the register holds
    // them, the row already there and not ticked, and the fields marked.
    // An import while another program holds the history: the history is
    // waited for once, every slip reaches the register, one notice says the
    // history is in use, and the dates reach it once it is free.
    void importWhileTheHistoryIsHeld()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        const QString storico = in(QStringLiteral("salvatox1.storico"));
        {
            // The history has to exist before another program can hold it. This one event is also
            // the odd one in the count of 1501 at the end.
            SlipHistory history(path_);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, patternSlip(0)));
        }
        chosen_ = in(QStringLiteral("elenco.csv"));
        QByteArray csv = "Intestato a 1;Importo\r\n";
        for (int i = 0; i < 1500; ++i)
            csv += "SOCIO " + QByteArray::number(i) + ";10,00\r\n";
        WriteBytes(chosen_, csv);
        open();
        HeldHistory other;
        // BEGIN IMMEDIATE takes SQLite's write lock at once. Others can still read the history but
        // not write to it, which is the state of a database in the middle of someone else's
        // change.
        QVERIFY(other.hold(storico, QStringLiteral("BEGIN IMMEDIATE")));
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // "Aggiungere 1500 bollettini al registro?"
        Dialogs::queueAnswer(DialogAnswer::Ok); // what was added
        Dialogs::queueAnswer(DialogAnswer::Ok); // the history in use
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        // 4 + 1500 = 1504 records: the slips are written to the register even though none of their
        // events can be recorded yet.
        QCOMPARE(QFileInfo(path_).size(), 1504 * Size);
        // The question, what was added, and one notice about the history. A notice for each slip
        // would make 1500 of them.
        QCOMPARE(Dialogs::history().size(), 3);
        QVERIFY2(LastMessage().contains(QStringLiteral("è in uso da un altro programma")),
                 qPrintable(LastMessage()));
        other.release();
        // The events are written some time after the lock is released, so the count is asked again
        // for up to 15 seconds while the window's events keep running. It ends at 1 + 1500 = 1501.
        QTRY_COMPARE_WITH_TIMEOUT(
            HeldHistory::Ask(storico, QStringLiteral("SELECT count(*) FROM events")),
            QStringLiteral("1501"), 15000);
        SlipHistory history(path_);
        QList<HistoryEntry> entries;
        // The last row of the sheet is slip 4 + 1499 = 1503. Its event carries the name of the
        // imported file, without the folder, as its note.
        QVERIFY(history.entriesOf(1503, entries));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].note, QStringLiteral("elenco.csv"));
    }

    // The history knows each imported slip as it went to the register, one
    // marked deleted in the sheet included.
    void importedSlipsKnownToTheHistory()
    {
        chosen_ = in(QStringLiteral("soci.csv"));
        // The bytes C3 AC are the "ì" of "sì" in UTF-8. The first row says "no" and becomes a live
        // slip, the second is stored with "*" in STATO.
        WriteBytes(chosen_, "Intestato a 1;Importo;Cancellato\r\n"
                            "VIVO;1,00;no\r\nANNULLATO;2,00;s\xc3\xac\r\n");
        open();
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        const QByteArray bytes = BytesOf(path_);
        QCOMPARE(bytes.size(), 6 * Size);
        QCOMPARE(Stored(RecordAt(bytes, 5), "STATO"), QByteArray("*"));
        SlipHistory history(path_);
        for (int index : {4, 5}) {
            QList<HistoryEntry> entries;
            QVERIFY(history.entriesOf(index, entries));
            QCOMPARE(entries.size(), 1);
            // The hash is taken from the record read back from the register, so it covers what was
            // filled in on the way there, such as the slip's number, and not just what the sheet
            // held.
            QCOMPARE(entries[0].hashAfter, RecordHash(slipOf(RecordAt(bytes, index))));
        }
    }

    void spreadsheetsLostZerosComeBackInThePreview()
    {
        // The first import puts the slip into the register with all its zeros, as N. 4. It is what
        // the second file is compared with.
        chosen_ = in(QStringLiteral("rata.csv"));
        WriteBytes(chosen_, "Intestato a 1;Conto;Euro;Centesimi;CAP\r\n"
                            "CONSORZIO;00123;25;05;00100\r\n");
        open();
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            QCOMPARE(Named<QTableView>(*preview, "RigheView")->model()->rowCount(), 1);
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        QCOMPARE(BytesOf(path_).size(), 5 * Size);

        // The same slip as a spreadsheet gives it back after treating the fields as numbers: 00123
        // has become 123, 05 has become 5 and 00100 has become 100.
        WriteBytes(chosen_, "Intestato a 1;Conto;Euro;Centesimi;CAP\r\nCONSORZIO;123;25;5;100\r\n");
        WhenModal<ImportPreviewDialog>([](ImportPreviewDialog* preview) {
            QAbstractItemModel* rows = Named<QTableView>(*preview, "RigheView")->model();
            QCOMPARE(rows->rowCount(), 1);
            // Finds a field's column by asking the model, so the case does not depend on the order
            // of the columns. A field that is not there gives an invalid index, whose data is
            // empty, and the comparison fails without a crash.
            const auto at = [&](SlipField field) {
                for (int c = ImportPreviewModel::FirstField; c < rows->columnCount(); ++c)
                    if (ImportPreviewModel::fieldOfColumn(c) == field)
                        return rows->index(0, c);
                return QModelIndex();
            };
            QCOMPARE(at(SlipField::CCNR).data().toString(), QStringLiteral("00123"));
            QCOMPARE(at(SlipField::CENTES).data().toString(), QStringLiteral("05"));
            QCOMPARE(at(SlipField::CAP).data().toString(), QStringLiteral("00100"));
            // A cell whose content was completed has a background of its own, so that the user can
            // tell it from one shown as it was in the file.
            for (SlipField field : {SlipField::CCNR, SlipField::CENTES, SlipField::CAP})
                QVERIFY(at(field).data(Qt::BackgroundRole).isValid());
            QCOMPARE(rows->index(0, ImportPreviewModel::Importa).data(Qt::CheckStateRole),
                     QVariant(Qt::Unchecked));
            // The row is recognised only because the comparison uses the completed values: 123, 5
            // and 100 as they stand in the file differ from what slip 4 holds.
            QVERIFY(rows->index(0, ImportPreviewModel::Problemi)
                        .data()
                        .toString()
                        .startsWith(QStringLiteral("già nel registro (N. 4)")));
            Named<QPushButton>(*preview, "AnnullaBtn")->click();
        });
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        QCOMPARE(BytesOf(path_).size(), 5 * Size);
    }

    void slipsAddedElsewhereWhileThePreviewIsOpen()
    {
        chosen_ = in(QStringLiteral("rate.csv"));
        WriteBytes(chosen_, "Intestato a 1;Importo;Causale 1\r\n"
                            "CIRCOLO ARCI;25,00;RATA 1\r\n"
                            "CIRCOLO ARCI;25,00;RATA 2\r\n"
                            "PRO LOCO;40;RATA 1\r\n");
        open();
        // All three rows count as new when the preview opens. The slips are added behind its back
        // only afterwards, so what the preview found out at its opening no longer holds when the
        // import is pressed.
        WhenModal<ImportPreviewDialog>([this](ImportPreviewDialog* preview) {
            QVERIFY(Named<QLabel>(*preview, "RiepilogoLabel")
                        ->text()
                        .contains(QStringLiteral("Da importare: 3")));
            SlipFile other(path_);
            other.OpenSlipFile();
            // The records are built from the same file by the same planning function, so what the
            // other window adds equals what this preview is about to add.
            const ImportPlan plan = PlanImport(BytesOf(chosen_));
            for (int row : {0, 2}) {
                other.CurrentSlip = plan.rows[row].record;
                // A space in STATO stands for a live slip; a deleted one has "*" there.
                other.CurrentSlip.setText(SlipField::STATO, QStringLiteral(" "));
                other.AppendSlip();
            }
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // "Aggiungere 3 bollettini al registro?"
        Dialogs::queueAnswer(DialogAnswer::Ok); // what happened
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        // 4 + 2 = 6: only the other window's two slips were added. RATA 2 is not in the register,
        // yet it is left out as well, because the import is all or nothing. It is not among the
        // doubles either: payee and amount equal those of RATA 1, but the reason differs.
        QCOMPARE(BytesOf(path_).size(), 6 * Size);
        QVERIFY2(LastMessage().contains(QStringLiteral("2 di questi bollettini (righe 2 e 4)")),
                 qPrintable(LastMessage()));
        QVERIFY2(LastMessage().contains(QStringLiteral("nulla è stato importato")),
                 qPrintable(LastMessage()));
    }

    // A file's amounts that are no amount: each row says what in the preview,
    // naming its line and its field, starts left out, and the slips imported
    // beside it are written whole; the amount of a row is never guessed.
    void unreadableAmountsAreToldInThePreview_data()
    {
        QTest::addColumn<QByteArray>("amount"); // Euro;Centesimi;Importo
        QTest::addColumn<QString>("told");
        QTest::newRow("three decimals")
            << QByteArray(";;12,345") << "Importo «12,345» ha più di due cifre di centesimi";
        // A point parts thousands, as in "1.250,5", and the comma begins the cents. "12.50" could
        // be meant either way, so it is refused and not read as twelve and a half or as 1250.
        QTest::newRow("point for cents")
            << QByteArray(";;12.50") << "Importo «12.50» ha il punto prima dei centesimi";
        QTest::newRow("letters") << QByteArray(";;dodici")
                                 << "Importo «dodici» contiene caratteri che non sono cifre";
        QTest::newRow("negative") << QByteArray(";;-5,00") << "Importo «-5,00» è negativo";
        QTest::newRow("only the euro sign")
            << QByteArray(";;\xE2\x82\xAC") << "ha il simbolo dell'euro ma nessuna cifra";
        QTest::newRow("letter O in the euro")
            << QByteArray("1O;00;") << "Euro «1O» non è un numero";
        QTest::newRow("letter in the cents")
            << QByteArray("10;5x;") << "Centesimi «5x» non è un numero";
        // Cents alone are not taken as an amount below one euro: the empty euro field is a problem
        // of its own.
        QTest::newRow("cents without euro")
            << QByteArray(";50;") << "Euro vuoto con Centesimi «50»";
        QTest::newRow("three cent digits")
            << QByteArray("10;123;") << "Centesimi «123» ha più di due cifre";
        // The euro part has seven digits where six are the most, 999.999. The row after the next
        // checks the same limit for an amount given in the Euro column.
        QTest::newRow("beyond the register")
            << QByteArray(";;1.234.567,00") << "Importo «1.234.567,00» supera 999.999,99 euro";
        QTest::newRow("euro beyond the register")
            << QByteArray("1234567;00;") << "Euro «1234567» supera 999.999,99 euro";
    }
    void unreadableAmountsAreToldInThePreview()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QString, told);
        chosen_ = in(QStringLiteral("soci.csv"));
        // One good row before the doubtful one: the same import shows that the problem stays with
        // its own row and that the other slip is still written.
        WriteBytes(chosen_, "Intestato a 1;Euro;Centesimi;Importo\r\n"
                            "CIRCOLO ARCI;;;25,00\r\n"
                            "PRO LOCO;" +
                                amount + "\r\n");
        open();
        // The values are collected in the preview and checked after it has closed. A check that
        // failed inside the function would leave that function before the import button is
        // pressed, and the preview would stay open.
        int rowCount = 0;
        int line = 0;
        QString problems;
        QString goodProblems;
        QVariant tick;
        QString summary;
        WhenModal<ImportPreviewDialog>([&](ImportPreviewDialog* preview) {
            QAbstractItemModel* rows = Named<QTableView>(*preview, "RigheView")->model();
            rowCount = rows->rowCount();
            line = rows->index(1, ImportPreviewModel::Riga).data().toInt();
            problems = rows->index(1, ImportPreviewModel::Problemi).data().toString();
            tick = rows->index(1, ImportPreviewModel::Importa).data(Qt::CheckStateRole);
            goodProblems = rows->index(0, ImportPreviewModel::Problemi).data().toString();
            summary = Named<QLabel>(*preview, "RiepilogoLabel")->text();
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // add one slip?
        Dialogs::queueAnswer(DialogAnswer::Ok); // added
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        QCOMPARE(rowCount, 2);
        QCOMPARE(line, 3);
        QVERIFY2(problems.contains(told), qPrintable(problems));
        QVERIFY2(!problems.contains(QStringLiteral("tagliato")), qPrintable(problems));
        QCOMPARE(tick, QVariant(Qt::Unchecked));
        QCOMPARE(goodProblems, QString());
        QVERIFY2(summary.contains(QStringLiteral("Da importare: 1")), qPrintable(summary));
        const QByteArray bytes = BytesOf(path_);
        QCOMPARE(bytes.size(), 5 * Size);
        // The new slip at place 4 is the good row. Its "25,00" came in the single amount column
        // and is stored in two fields, 25 and 00, with the words made from both.
        const QByteArray added = RecordAt(bytes, 4);
        QCOMPARE(Stored(added, "INTEST1"), QByteArray("CIRCOLO ARCI"));
        QCOMPARE(Stored(added, "IMPORTO"), QByteArray("25"));
        QCOMPARE(Stored(added, "CENTES"), QByteArray("00"));
        QCOMPARE(Stored(added, "IMPLETT"), QByteArray("#VENTICINQUE/00#"));
    }

    void filesThatCannotBeImported_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "vuoto";
        QTest::newRow("header only")
            << QByteArray("Intestato a 1;Euro\r\n") << "solo la riga d'intestazione";
        QTest::newRow("quote left open")
            << QByteArray("Intestato a 1;Euro\r\n\"ROSSI;1\r\n") << "virgolette aperte";
    }
    void filesThatCannotBeImported()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        chosen_ = in(QStringLiteral("brutto.csv"));
        WriteBytes(chosen_, file);
        open();
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        // The message is all that appears: these files are refused before any preview, and the
        // register keeps its four records.
        QCOMPARE(Dialogs::history().size(), 1);
        QVERIFY2(LastMessage().contains(message), qPrintable(LastMessage()));
        QCOMPARE(BytesOf(path_).size(), 4 * Size);
    }

    void datesTheirFilterAndSlipsChangedElsewhere()
    {
        {
            SlipHistory history(path_);
            QDateTime now = March(1);
            // The history takes its time from this function, which refers to the variable.
            // Changing now between two calls is enough to date the events on different days.
            history.setClock([&] { return now; });
            const QByteArray bytes = BytesOf(path_);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, slipOf(RecordAt(bytes, 0))));
            now = March(5);
            // The same record is used for saving and for printing, so the print belongs to the
            // slip as it was saved on the 5th.
            const SlipRecord acea = slipOf(RecordAt(bytes, 1));
            QVERIFY(history.recordChange(HistoryKind::Salva, 1, 0, acea));
            now = March(6);
            QVERIFY(history.recordPrint(1, &acea, QStringLiteral("Ufficio"), 2, PrintKind::Stampa));
        }
        open();
        QCOMPARE(model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Salvato il"));
        QCOMPARE(model()->headerData(10, Qt::Horizontal).toString(),
                 QStringLiteral("Ultima stampa"));
        QCOMPARE(cell(0, 9), QStringLiteral("01/03/2026 10:00"));
        QCOMPARE(cell(1, 9), QStringLiteral("05/03/2026 10:00"));
        QCOMPARE(cell(1, 10), QStringLiteral("06/03/2026 10:00"));

        // The day is typed without leading zeros. From the 3rd of March on, slip 0, saved on the
        // 1st, drops out, slip 1, saved on the 5th, stays, and slip 3, which has no date, drops
        // out too.
        QTest::keyClicks(Named<QLineEdit>(*w_, "SalvatiDa"), QStringLiteral("3/3/2026"));
        QCOMPARE(column(0), QStringList{"1"});
        QVERIFY(Named<QLabel>(*w_, "RiepilogoLabel")
                    ->text()
                    .startsWith(QStringLiteral("1 bollettino, totale")));
        QTest::keyClicks(Named<QLineEdit>(*w_, "SalvatiA"), QStringLiteral("x"));
        QVERIFY(Named<QLineEdit>(*w_, "SalvatiA")
                    ->toolTip()
                    .startsWith(QStringLiteral("Non è un giorno")));

        // Another program changes slip 1: its dates no longer hold.
        QByteArray bytes = BytesOf(path_);
        // Replaces the second record in place: slip 1 occupies the bytes from Size up to twice
        // Size. The history is left alone, so its latest event no longer describes this slip.
        bytes.replace(Size, Size, Live("1", {{"INTEST1", "ACEA ATO 2"}}));
        WriteBytes(path_, bytes);
        // The filter by date is still on. Once the window notices the change, slip 1 has no valid
        // date and leaves the list, which then is empty.
        QTRY_COMPARE_WITH_TIMEOUT(column(0), QStringList{}, 5000);
        Named<QLineEdit>(*w_, "SalvatiDa")->clear();
        Named<QLineEdit>(*w_, "SalvatiA")->clear();
        QCOMPARE(cell(1, 3), QStringLiteral("ACEA ATO 2"));
        // In place of the old date the column says that the slip was changed by others, and the
        // print's date goes as well, since what was printed is not what the register now holds.
        QCOMPARE(cell(1, 9), QStringLiteral("modificato altrove"));
        QCOMPARE(cell(1, 10), QString());

        // Its history says so after the print.
        selectRow(1);
        WhenModal<SlipHistoryDialog>([](SlipHistoryDialog* dialog) {
            QTableWidget* lines = Named<QTableWidget>(*dialog, "StoricoView");
            // Only two events were recorded for slip 1. The third line tells that the register's
            // record differs from the last one the history knows.
            QCOMPARE(lines->rowCount(), 3);
            QCOMPARE(lines->item(0, 1)->text(), QStringLiteral("Salvato"));
            QCOMPARE(lines->item(1, 1)->text(), QStringLiteral("Stampato"));
            QCOMPARE(lines->item(1, 2)->text(), QStringLiteral("STAMPA su Ufficio, 2 copie"));
            QCOMPARE(lines->item(2, 1)->text(), QStringLiteral("modificato altrove"));
            dialog->reject();
        });
        Named<QPushButton>(*w_, "StoricoBtn")->click();
    }

#ifdef __linux__
    // Last year's folder, kept where nobody may write (a protected share, a
    // CD): its history is read as it is, dates and events alike.
    void historyOfAFolderThatCannotBeWritten()
    {
        {
            SlipHistory history(path_);
            QDateTime now = March(1);
            history.setClock([&] { return now; });
            const SlipRecord acea = slipOf(RecordAt(BytesOf(path_), 1));
            QVERIFY(history.recordChange(HistoryKind::Salva, 1, 0, acea));
            now = March(6);
            QVERIFY(history.recordPrint(1, &acea, QStringLiteral("Ufficio"), 2, PrintKind::Stampa));
        }
        // Taken only after the block above has written its events and closed the history, and
        // before the window opens, so that the window meets the folder already closed to writing.
        ReadOnlyFile readOnly(folder());
        QVERIFY(readOnly.ok());
        open();
        QCOMPARE(cell(1, 9), QStringLiteral("01/03/2026 10:00"));
        QCOMPARE(cell(1, 10), QStringLiteral("06/03/2026 10:00"));
        QTest::keyClicks(Named<QLineEdit>(*w_, "SalvatiDa"), QStringLiteral("1/3/2026"));
        // The first day of the range counts: a slip saved on the 1st at 10:00 passes a filter that
        // begins on the 1st. With the other slips filtered out, slip 1 is now in row 0, the row
        // selected below.
        QCOMPARE(column(0), QStringList{"1"});

        selectRow(0);
        QStringList lines;
        WhenModal<SlipHistoryDialog>([&lines](SlipHistoryDialog* dialog) {
            QTableWidget* view = Named<QTableWidget>(*dialog, "StoricoView");
            // What was done and its details, joined by a space. A saving has no details, hence the
            // space at the end of "Salvato " in the expected list.
            for (int row = 0; row < view->rowCount(); ++row)
                lines << view->item(row, 1)->text() + QLatin1Char(' ') + view->item(row, 2)->text();
            dialog->reject();
        });
        Named<QPushButton>(*w_, "StoricoBtn")->click();
        QCOMPARE(lines, (QStringList{QStringLiteral("Salvato "),
                                     QStringLiteral("Stampato STAMPA su Ufficio, 2 copie")}));
        QVERIFY2(Dialogs::history().isEmpty(), qPrintable(LastMessage()));
        // Reading must leave nothing behind: register and history are the only files in the
        // folder, with no journal or lock file beside them.
        QCOMPARE(QDir(folder()).entryList(QDir::Files),
                 (QStringList{"salvatox1.dati", "salvatox1.storico"}));
    }
#endif

    // A slip saved and printed by another program while the window is open
    // shows its dates, as its saving alone would not tell: a print changes
    // only the history.
    void datesFollowAnotherProgram()
    {
        WriteBytes(path_, Pattern(0) + Pattern(1));
        open();
        QCOMPARE(cell(1, 9), QString());
        QProcess other;
        // A separate program writes to the history, so the window can learn of it only from the
        // disk. It is given the register's path and the number of the slip: here slip 1, further
        // down slip 0.
        other.start(QStringLiteral(HISTORY_WRITER),
                    {path_, QStringLiteral("1"), QStringLiteral("1")});
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!cell(1, 10).isEmpty(), 5000);
        QVERIFY(!cell(1, 9).isEmpty());
        QCOMPARE(cell(0, 9), QString());

        // Hidden meanwhile, it shows the print when it shows again.
        w_->hide();
        QProcess again;
        again.start(QStringLiteral(HISTORY_WRITER),
                    {path_, QStringLiteral("0"), QStringLiteral("1")});
        QVERIFY(again.waitForFinished(20000));
        QCOMPARE(again.exitCode(), 0);
        w_->show();
        // There is no waiting here, unlike above: the dates must already be up to date when show()
        // returns, and not only at the window's next look at the history.
        QVERIFY(!cell(0, 10).isEmpty());
    }

    // Last year's register was moved away and a new one begun beside the
    // same history: slip 1 of the new register is not the one printed then.
    void historyOfASlipBeginsWithItsSaving()
    {
        {
            SlipHistory history(path_);
            QDateTime now = March(1);
            history.setClock([&] { return now; });
            // A slip with the same number but another payee, as the earlier register held it. Its
            // saving and its print come before the saving of the slip that the register holds now.
            const SlipRecord lastYear = slipOf(Live("1", {{"INTEST1", "ENEL 2025"}}));
            QVERIFY(history.recordChange(HistoryKind::Salva, 1, 0, lastYear));
            now = March(2);
            QVERIFY(
                history.recordPrint(1, &lastYear, QStringLiteral("Ufficio"), 1, PrintKind::Stampa));
            now = March(10);
            QVERIFY(history.recordChange(HistoryKind::Salva, 1, 0,
                                         slipOf(RecordAt(BytesOf(path_), 1))));
        }
        open();
        QCOMPARE(cell(1, 9), QStringLiteral("10/03/2026 10:00"));
        // The print of the 2nd of March belongs to last year's slip, so the new slip shows none
        // although both carry number 1.
        QCOMPARE(cell(1, 10), QString());
        selectRow(1);
        QStringList lines;
        WhenModal<SlipHistoryDialog>([&lines](SlipHistoryDialog* dialog) {
            QTableWidget* view = Named<QTableWidget>(*dialog, "StoricoView");
            for (int row = 0; row < view->rowCount(); ++row)
                lines << view->item(row, 0)->text() + QLatin1Char(' ') + view->item(row, 1)->text();
            dialog->reject();
        });
        Named<QPushButton>(*w_, "StoricoBtn")->click();
        // Of the three events recorded under number 1 only the last is listed: the slip's history
        // starts at the saving of the record that the register holds.
        QCOMPARE(lines, QStringList{QStringLiteral("10/03/2026 10:00 Salvato")});
    }

    // With no documents folder (a desktop without one, a fresh account) the
    // file dialogs open on the home folder: the import's had "Documents"
    // typed as the file to open, which Enter answered with "file not found".
    void fileDialogsStartInAFolderThatExists()
    {
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const QString account = in(QStringLiteral("casa"));
        QVERIFY(QDir().mkpath(account));
        // On Linux, Qt looks for the documents folder in the user's configuration and otherwise
        // takes "Documents" in the home folder. With both variables pointing to a new empty
        // folder, neither of them exists. They are set before the window opens, so that it sees
        // nothing of the real account.
        qputenv("HOME", account.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (account + QStringLiteral("/.config")).toLocal8Bit());
        open();
        QStringList proposed;
        // Replaces the chooser set by open(). It notes where each dialog would start and returns
        // an empty name, as a cancelled dialog does, so neither button goes on to read or write a
        // file.
        w_->ChooseFile = [&](QWidget*, bool, const QString& start) {
            proposed << start;
            return QString();
        };
        Named<QPushButton>(*w_, "ImportaBtn")->click();
        Named<QPushButton>(*w_, "EsportaBtn")->click();
        // The variables are put back before the checks, because a failed one leaves the function
        // at once and the later cases would run with the made-up account.
        qputenv("HOME", home);
        // A null value means that the variable was not set at all, which is not the same as set
        // but empty, so it is removed again instead of being set to nothing.
        if (config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
        QCOMPARE(proposed.size(), 2);
        // The import is offered the folder itself, while the export is offered a file name inside
        // it, which is why only the second is checked by its parent folder and its ending.
        QCOMPARE(QFileInfo(proposed[0]).absoluteFilePath(), account);
        QVERIFY(QFileInfo(proposed[0]).isDir());
        QCOMPARE(QFileInfo(proposed[1]).absolutePath(), account);
        QVERIFY(proposed[1].endsWith(QStringLiteral(".csv")));
    }

    void sortByDate()
    {
        {
            SlipHistory history(path_);
            // The dates run against the numbers: slip 0 is saved on the 9th and slip 3 on the 2nd.
            // An order by number, or by the sequence of recording, would therefore not pass for an
            // order by date.
            QDateTime now = March(9);
            history.setClock([&] { return now; });
            const QByteArray bytes = BytesOf(path_);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, slipOf(RecordAt(bytes, 0))));
            now = March(2);
            QVERIFY(history.recordChange(HistoryKind::Salva, 3, 0, slipOf(RecordAt(bytes, 3))));
        }
        open();
        model()->sort(9, Qt::AscendingOrder);
        QCOMPARE(column(0), (QStringList{"1", "3", "0"})); // no date first
        model()->sort(9, Qt::DescendingOrder);
        // Exactly the ascending order turned round: the slip without a date counts as the
        // earliest, so it goes to the end here and is not kept at the top.
        QCOMPARE(column(0), (QStringList{"0", "3", "1"}));
    }
};

// Makes the main function with an application object, which the windows need. The class is
// declared in this source file and not in a header, so the code that moc generates for its slots
// has to be included after it.
QTEST_MAIN(TestRegisterExchange)
#include "tst_register_exchange.moc"
