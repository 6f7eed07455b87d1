// The history of a slip kept by the real main window: SALVA, MODIFICA,
// STAMPA (to a job file) and CANCELLA each leave their dated event, and a
// history that cannot be written leaves the register change standing, with
// a notice.
#include "support/AppTestCase.h"
#include "support/HeldHistory.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"
#include "support/SlipPattern.h"
#include "support/TestFiles.h"

#include "app/SlipListModel.h"
#include "history/SlipDatesIndex.h"
#include "history/SlipHistory.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ActivationWatcher.h"
#include "support/PdfWords.h"

#include <QListView>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace RecordBytes;

class TestSlipHistoryApp : public AppTestCase
{
    Q_OBJECT

    QString historyPath() const { return app().path(QStringLiteral("salvatox1.storico")); }

    void save(const QString& payee)
    {
        w().CCNR->setText(QStringLiteral("1234"));
        w().IMPORTO->setText(QStringLiteral("12"));
        w().CENTES->setText(QStringLiteral("50"));
        w().INTEST1->setText(payee);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w().SalvaBtn, Qt::LeftButton);
    }

    QList<HistoryEntry> entriesOf(qint64 slip)
    {
        SlipHistory history(registerPath());
        QList<HistoryEntry> entries;
        [&] { QVERIFY(history.entriesOf(slip, entries)); }();
        return entries;
    }

    QList<HistoryKind> kindsOf(qint64 slip)
    {
        QList<HistoryKind> kinds;
        for (const HistoryEntry& e : entriesOf(slip))
            kinds << e.kind;
        return kinds;
    }

    SlipRecord recordOnDisk(qint64 index)
    {
        return slipOf(RecordAt(BytesOf(registerPath()), int(index)));
    }

private slots:
    void cleanup() { finish(); }

    void saveChangePrintDelete()
    {
        QVERIFY(startWith({}, Printing::ToJobFile));
        QVERIFY(!QFile::exists(historyPath())); // made when first needed
        save(QStringLiteral("ROSSI"));
        save(QStringLiteral("BIANCHI"));
        QCOMPARE(kindsOf(1), QList<HistoryKind>{HistoryKind::Salva});

        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(1);
        QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        QTRY_COMPARE(kindsOf(1), (QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa}));
        const HistoryEntry print = entriesOf(1).back();
        QCOMPARE(print.printKind, PrintKind::Stampa);
        QCOMPARE(print.copies, 1);
        QVERIFY(print.printer.endsWith(QStringLiteral("job.pdf")));

        w().INTEST1->setText(QStringLiteral("BIANCHI SPA"));
        QTest::mouseClick(w().ModificaBtn, Qt::LeftButton);
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(1);
        Dialogs::queueAnswer(DialogAnswer::Yes);
        QTest::mouseClick(w().Cancellabtn, Qt::LeftButton);

        QCOMPARE(kindsOf(1), (QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa,
                                                 HistoryKind::Modifica, HistoryKind::Cancella}));
        QCOMPARE(kindsOf(0), QList<HistoryKind>{HistoryKind::Salva});
        // The last event knows the record as it is on disk: its dates hold.
        SlipHistory history(registerPath());
        SlipDatesIndex dates;
        QVERIFY(dates.load(history));
        QCOMPARE(dates.state(1, recordOnDisk(1)), SlipDatesIndex::State::Known);
        QVERIFY(dates.printedAt(1) > 0);
        QCOMPARE(dates.state(0, recordOnDisk(0)), SlipDatesIndex::State::Known);
        QCOMPARE(dates.printedAt(0), 0);
        for (const Dialogs::Shown& shown : Dialogs::history())
            QVERIFY2(shown.kind != DialogKind::Notice, qPrintable(shown.text));
    }

    // A print of fields that are no saved slip is kept, but belongs to no slip.
    // The copies asked for in the main window, printed to a file chosen in the
    // printer setup: the file holds the slip once, and so does its history.
    void printToAChosenFileIsOneCopy()
    {
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("ROSSI"));
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(0);
        const QString chosen = app().path(QStringLiteral("stampa.pdf"));
        report_->printer().setOutputFileName(chosen); // what the printer setup stores
        w().Edit3->setText(QStringLiteral("3"));
        QTest::mouseClick(w().StampaBtn, Qt::LeftButton);

        QTRY_COMPARE(kindsOf(0), (QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa}));
        const HistoryEntry print = entriesOf(0).back();
        QCOMPARE(print.copies, 1);
        QCOMPARE(print.printer, chosen);
        QCOMPARE(ReadPdfWords(chosen).size(), 1);
    }

    void printOfUnsavedFields()
    {
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("ROSSI"));
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(0);
        w().INTEST1->setText(QStringLiteral("ALTRO")); // changed, not saved
        QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        QCOMPARE(kindsOf(0), QList<HistoryKind>{HistoryKind::Salva});
    }

    // A slip looked at in the preview first, or printed again after a jam,
    // is still the slip loaded: the window's activation after the preview
    // or the print hides MODIFICA, not the slip on screen.
    void printAfterPreviewOrPrintIsOfTheSlipLoaded_data()
    {
        QTest::addColumn<bool>("previewFirst");
        QTest::newRow("after its preview") << true;
        QTest::newRow("printed again") << false;
    }
    void printAfterPreviewOrPrintIsOfTheSlipLoaded()
    {
        QFETCH(bool, previewFirst);
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("ROSSI"));
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(0);
        const int runs = w().activation().runs();
        if (previewFirst) {
            QTimer::singleShot(0, this, [&] { report_->previewWindow()->close(); });
            QTest::mouseClick(w().PreviewBtn, Qt::LeftButton);
        } else {
            QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        }
        QTRY_VERIFY(w().activation().runs() > runs); // MODIFICA hidden, the slip still shown
        QCOMPARE(w().INTEST1->text(), QStringLiteral("ROSSI"));
        QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        const QList<HistoryKind> printed =
            previewFirst
                ? QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa}
                : QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa, HistoryKind::Stampa};
        QCOMPARE(kindsOf(0), printed);
    }

    // Another program changed the slip since it was loaded: the fields on
    // screen are no longer the slip saved, and their print is no slip's.
    void printOfASlipChangedElsewhereIsNoSlips()
    {
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("ROSSI"));
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(0);
        QTimer::singleShot(0, this, [&] { report_->previewWindow()->close(); });
        QTest::mouseClick(w().PreviewBtn, Qt::LeftButton);
        WriteBytes(registerPath(), BytesOf(registerPath()).replace("ROSSI", "VERDI"));
        QTRY_VERIFY(w().ListModel->index(0).data().toString().contains(QStringLiteral("VERDI")));
        QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        QCOMPARE(kindsOf(0), QList<HistoryKind>{HistoryKind::Salva});
    }

    // The preview's print, and its PDF, are of the slip the preview shows:
    // another slip loaded in the main window meanwhile was not printed.
    void printFromThePreviewIsOfTheSlipItShows_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("Stampa") << false;
        QTest::newRow("Salva PDF") << true;
    }
    void printFromThePreviewIsOfTheSlipItShows()
    {
        QFETCH(bool, pdf);
        QVERIFY(startWith({}, Printing::ToJobFile));
        const QString pdfFile = app().path(QStringLiteral("ROSSI.pdf"));
        report_->setOutput({jobFile(), [&](QWidget*, const QString&) { return pdfFile; }});
        save(QStringLiteral("ROSSI"));
        save(QStringLiteral("BIANCHI"));
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(0);
        QString loadedMeanwhile;
        QTimer::singleShot(0, this, [&] {
            clickLine(1);
            loadedMeanwhile = w().INTEST1->text();
            SlipPreviewWindow* preview = report_->previewWindow();
            (pdf ? preview->savePdfAction : preview->printAction)->trigger();
            preview->close();
        });
        QTest::mouseClick(w().PreviewBtn, Qt::LeftButton);
        QCOMPARE(loadedMeanwhile, QStringLiteral("BIANCHI"));
        const QList<PdfPage> pages = ReadPdfWords(pdf ? pdfFile : jobFile());
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().matching(QStringLiteral("ROSSI")).size(), 2);
        QCOMPARE(kindsOf(0), (QList<HistoryKind>{HistoryKind::Salva, HistoryKind::Stampa}));
        QCOMPARE(entriesOf(0).back().printKind, pdf ? PrintKind::Pdf : PrintKind::Stampa);
        QCOMPARE(kindsOf(1), QList<HistoryKind>{HistoryKind::Salva});
    }

    // A folder where the history should be: the save stands, its date is
    // kept beside and written once the folder is gone.
    void historyThatIsAFolderLeavesTheSaveStanding()
    {
        QVERIFY(startWith({}, Printing::ToJobFile));
        QVERIFY(QDir().mkpath(historyPath()));  // a folder where the file should be
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice, after the question
        save(QStringLiteral("ROSSI"));
        QCOMPARE(BytesOf(registerPath()).size(), Size);
        QCOMPARE(Stored(BytesOf(registerPath()), "INTEST1"), QByteArray("ROSSI"));
        QCOMPARE(Dialogs::history().size(), 2); // the question, then the notice
        QCOMPARE(Dialogs::history().back().kind, DialogKind::Notice);
        QVERIFY2(Dialogs::history().back().text.contains(
                     QStringLiteral("al posto dello storico dei bollettini (salvatox1.storico) "
                                    "c'è una cartella")),
                 qPrintable(Dialogs::history().back().text));
        QCOMPARE(w().INTEST1->text(), QString()); // saved as ever: the fields emptied
        QVERIFY(QDir().rmdir(historyPath()));
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(0).size(), 1, 10000);
    }

    // Another program holds the history (the sqlite3 shell in a transaction):
    // SALVA saves, the notice says who has the history, the window goes on,
    // and the date reaches the history as soon as the shell lets go; then
    // the log is folded into the file, so that a copy of the file is whole.
    void heldHistoryKeepsTheDateUntilItIsFree_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::newRow("exclusive") << QStringLiteral("BEGIN EXCLUSIVE");
        QTest::newRow("immediate") << QStringLiteral("BEGIN IMMEDIATE");
    }
    void heldHistoryKeepsTheDateUntilItIsFree()
    {
        QFETCH(QString, begin);
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("PRIMO")); // the history exists, with one event
        QCOMPARE(entriesOf(0).size(), 1);
        auto other = std::make_unique<HeldHistory>();
        QVERIFY(other->hold(historyPath(), begin));
        Dialogs::clearHistory();
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(50);
        save(QStringLiteral("SECONDO"));
        QVERIFY(ticks > 0); // the window's timers ran while the history was waited for
        QCOMPARE(BytesOf(registerPath()).size(), 2 * Size);
        QCOMPARE(Dialogs::history().size(), 2);
        const QString notice = Dialogs::history().back().text;
        QVERIFY2(notice.contains(QStringLiteral("è in uso da un altro programma")),
                 qPrintable(notice));
        QVERIFY(!notice.contains(QStringLiteral("disco")));
        QVERIFY(!notice.contains(QStringLiteral("riavvia")));
        // A second save while it is held is told no more, and waits no more.
        save(QStringLiteral("TERZO"));
        QCOMPARE(Dialogs::history().size(), 3);
        QVERIFY(QFileInfo(historyPath() + QStringLiteral("-attesa")).size() > 0);

        other.reset(); // the shell lets go
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(1).size(), 1, 10000);
        QCOMPARE(entriesOf(2).size(), 1);
        QVERIFY(!QFile::exists(historyPath() + QStringLiteral("-attesa")));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(historyPath() + QStringLiteral("-wal")).size(), 0,
                                  10000);
        QTemporaryDir copy;
        const QString copied = copy.filePath(QStringLiteral("salvatox1.storico"));
        QVERIFY(QFile::copy(historyPath(), copied));
        QCOMPARE(HeldHistory::Ask(copied, QStringLiteral("SELECT count(*) FROM events")),
                 QStringLiteral("3"));
    }

    // Dates kept by a program that ended before the history was free are
    // written by the next one to start.
    void datesKeptByAnEndedRunAreWrittenAtTheNextStart()
    {
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        QVERIFY(startWith({}, Printing::ToJobFile));
        save(QStringLiteral("PRIMO"));
        {
            HeldHistory other;
            QVERIFY(other.hold(historyPath(), QStringLiteral("BEGIN EXCLUSIVE")));
            Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
            save(QStringLiteral("SECONDO"));
            endWindow(); // the program ends, the shell still holding
        }
        QVERIFY(QFileInfo(historyPath() + QStringLiteral("-attesa")).size() > 0);
        QCOMPARE(entriesOf(1).size(), 0);
        create(Printing::ToJobFile);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(entriesOf(1).size(), 1, 10000);
        QCOMPARE(entriesOf(1).front().kind, HistoryKind::Salva);
    }

    // A print whose history is held elsewhere is told once, as a print: a
    // batch of slips brings one notice, not one a slip.
    void heldHistoryLeavesThePrintDone_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("STAMPA") << false;
        QTest::newRow("a batch of three") << true;
    }
    void heldHistoryLeavesThePrintDone()
    {
        QFETCH(bool, batch);
        freshFolder();
        WriteRecords(registerPath(), {Live("0", {{"CCNR", "1111"}}), Live("1", {{"CCNR", "2222"}}),
                                      Live("2", {{"CCNR", "3333"}})});
        // Another program holds the history.
        HeldHistory other;
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        {
            SlipHistory history(registerPath());
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, SlipRecord()));
        }
        QVERIFY(other.hold(historyPath(), QStringLiteral("BEGIN EXCLUSIVE")));
        create(Printing::ToJobFile);
        QVERIFY(start());
        if (batch)
            Dialogs::queueAnswer(DialogAnswer::Ok); // load the forms
        Dialogs::queueAnswer(DialogAnswer::Ok);     // the notice
        if (batch) {
            w().PrintSlips({0, 1, 2});
        } else {
            QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
            clickLine(1);
            QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
        }
        QTRY_VERIFY(QFileInfo(jobFile()).size() > 0);
        const QStringList notices = TextsShown({DialogKind::Notice});
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().startsWith(QStringLiteral("La stampa è fatta, ma lo storico")),
                 qPrintable(notices.front()));
        QVERIFY(notices.front().contains(QStringLiteral("in uso da un altro programma")));
        QCOMPARE(std::exchange(watchdog_.closed, 0), 0);
    }

    // A job the printer gave up, recorded as not printed while the history
    // is held elsewhere: the notice does not call it a print done.
    void heldHistoryTellsAJobNotPrintedAsSuch()
    {
        freshFolder();
        HeldHistory other;
        if (HeldHistory::Shell().isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        {
            SlipHistory history(registerPath());
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, SlipRecord()));
        }
        QVERIFY(other.hold(historyPath(), QStringLiteral("BEGIN EXCLUSIVE")));
        HistoryRecorder recorder(registerPath());
        const SlipRecord slip;
        Dialogs::queueAnswer(DialogAnswer::Ok);
        recorder.printed(0, &slip, QStringLiteral("ufficio"), 1, PrintKind::Stampa, false,
                         QStringLiteral("annullata"));
        QCOMPARE(Dialogs::history().size(), 1);
        const QString notice = Dialogs::history().front().text;
        QVERIFY2(notice.startsWith(QStringLiteral("La stampa non è riuscita e lo storico")),
                 qPrintable(notice));
        QVERIFY(!notice.contains(QStringLiteral("è fatta")));
        QVERIFY(notice.contains(QStringLiteral("in uso da un altro programma")));
    }

    // A history this user may never write (here a link another user planted
    // in its place) is told at the first save of the run, not at every one.
    // Last: the run has been told once it ran.
    void historyRefusedForTheRunIsToldOnce()
    {
#ifdef Q_OS_UNIX
        if (::geteuid() != 0)
            QSKIP("only root can make a link that another user owns");
        QTemporaryDir home;
        const QString mine = home.filePath(QStringLiteral("mio.db"));
        WriteBytes(mine, "mio\n");
        QVERIFY(startWith({}, Printing::ToJobFile));
        QVERIFY(QFile::link(mine, historyPath()));
        QCOMPARE(::lchown(QFile::encodeName(historyPath()).constData(), 4271, 4271), 0);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        save(QStringLiteral("ROSSI"));
        save(QStringLiteral("VERDI"));
        const QStringList notices = TextsShown({DialogKind::Notice});
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().contains(QStringLiteral("salvatox1.storico è un collegamento")) &&
                     notices.front().contains(QStringLiteral("non si ripete")),
                 qPrintable(notices.front()));
        QCOMPARE(BytesOf(registerPath()).size(), 2 * Size);
        QCOMPARE(BytesOf(mine), QByteArray("mio\n"));
#endif
    }
};

QTEST_MAIN(TestSlipHistoryApp)
#include "tst_slip_history_app.moc"
