// Many slips at once on the real windows: chosen in the register window with
// clicks, printed in the order shown with the copies of the main window,
// previewed, and the calibration sheet from the context menus with the
// corrections the window shows.
#include "history/SlipHistory.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/RegisterWindow.h"
#include "shell/MessageForm.h"
#include "support/NamedChild.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

using namespace RecordBytes;

// Chooses slips in the register window with simulated clicks, sends them to paper, to the preview
// or to a PDF, and checks the results in three places: the words on the pages written, the texts
// of the dialogs shown, and each slip's history. A fresh four-slip register is set up before each
// test, and r_ then points to the register window opened on it. Answers to dialogs are queued
// before the step that raises them, because that step returns only once they are answered. Tests
// that work inside the preview post a zero timer first, which runs while the preview holds the
// click that opened it.
class TestBatchPrinting : public AppTestCase
{
    Q_OBJECT

    RegisterWindow* r_ = nullptr;

    // A click on the row of a record, with the keys held.
    void clickRecord(qint64 record, Qt::KeyboardModifiers keys = {})
    {
        // The position of a record in shownRecords() is its row in the table, so a test can name a
        // slip by its record number however the table is sorted or filtered.
        const std::vector<qint64>& shown = r_->shownRecords();
        const auto at = std::find(shown.begin(), shown.end(), record);
        // The record must be among the shown ones. A failure here marks the test as failed but
        // returns only from this helper, so the test itself goes on.
        QVERIFY(at != shown.end());
        QTableView* view = r_->table();
        // The rectangle of the cell is in viewport coordinates, which is why the click goes to the
        // viewport and not to the view.
        const QModelIndex cell = view->model()->index(int(at - shown.begin()), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(cell).center());
    }

    // Gives one entry per page of the job file, in page order, so a single comparison checks the
    // number of pages, their order and whose slips they are.
    QStringList accountsPrinted()
    {
        QStringList accounts;
        for (const PdfPage& page : ReadPdfWords(jobFile())) {
            QString account;
            // An account counts as found when it stands exactly twice on the page, as it does on a
            // printed slip. A page with none of these three, such as a blank form, gives an empty
            // string and still keeps its place in the list.
            for (const char* known : {"1111", "3333", "4444"})
                if (page.matching(QString::fromLatin1(known)).size() == 2)
                    account = QString::fromLatin1(known);
            accounts << account;
        }
        return accounts;
    }

private slots:
    void init()
    {
        // Records 0, 2 and 3 are live and record 1 is deleted. The live amounts are 10, 30 and 20
        // in file order, so sorting by amount gives 0, 3, 2 and differs from the order of the
        // file.
        QVERIFY(startWith({Live("0", {{"CCNR", "1111"}, {"IMPORTO", "10"}, {"CENTES", "00"}}),
                           Deleted("1", {{"CCNR", "2222"}, {"IMPORTO", "5"}, {"CENTES", "00"}}),
                           Live("2", {{"CCNR", "3333"}, {"IMPORTO", "30"}, {"CENTES", "00"}}),
                           Live("3", {{"CCNR", "4444"}, {"IMPORTO", "20"}, {"CENTES", "00"}})},
                          Printing::ToJobFile));
        w_->RegistroBtn->click();
        r_ = w_->RegistroFM;
        // A failure in init() makes Qt Test skip the test function, so no test runs with a null r_
        // or a missing button.
        QVERIFY(r_ && w_->StampaSelBtn && w_->AnteprimaSelBtn && w_->SelezionaTuttiBtn);
    }
    void cleanup() { finish(); }

    void printsTheChosenSlipsInTheOrderShown()
    {
        QVERIFY(!w_->StampaSelBtn->isEnabled()); // nothing chosen yet
        // Sorted by amount: 10, 20, 30.
        QHeaderView* header = r_->table()->horizontalHeader();
        // The point is given in the header's viewport coordinates, five pixels inside the left
        // edge of column 2 and at half its height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        // The plain click starts a new selection and the one with Control adds to it. Slip 2 is
        // clicked before slip 0 on purpose: the pages must follow the rows and not the clicks.
        clickRecord(2);
        clickRecord(0, Qt::ControlModifier);
        QVERIFY(w_->StampaSelBtn->isEnabled());
        w_->Edit3->setText(QStringLiteral("2"));
        // Taken before the print, so that the wait further down sees a run that came after it and
        // not an earlier one.
        const int activations = w_->activation().runs();

        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().size(), 1);
        // Two slips in two copies need 2 x 2 = 4 forms, and the second line of the question shows
        // how the number is made up.
        QCOMPARE(
            Dialogs::history().first().text,
            QStringLiteral("Caricate 4 moduli CH8-BIS nella stampante\r(2 bollettini, 2 copie)"));
        // The job file holds each slip once although two copies were asked for: the copies travel
        // as the printer's copy count, checked next, and not as repeated pages.
        QCOMPARE(accountsPrinted(), QStringList({"1111", "3333"}));
        QCOMPARE(report_->printer().copyCount(), 2);
        // The activation rule as after STAMPA: the saved corrections are back.
        QTRY_VERIFY(w_->activation().runs() > activations);

        // Each slip printed goes into its history as one of a batch.
        SlipHistory history(registerPath());
        for (qint64 slip : {0, 2}) {
            QList<HistoryEntry> entries;
            QVERIFY(history.entriesOf(slip, entries));
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().kind, HistoryKind::Stampa);
            QCOMPARE(entries.first().printKind, PrintKind::Serie);
            QCOMPARE(entries.first().copies, 2);
        }
        // Slip 3 was shown in the table but not chosen, so its history must stay empty.
        QList<HistoryEntry> none;
        QVERIFY(history.entriesOf(3, none));
        QVERIFY(none.isEmpty());
    }

    // A file chosen in the printer setup holds each slip once, whatever the
    // copies: the question and the history count what the file holds.
    void printToAChosenFileCountsTheCopiesItHolds()
    {
        const QString chosen = app().path(QStringLiteral("stampa.pdf"));
        report_->printer().setOutputFileName(chosen); // what the printer setup stores
        clickRecord(0);
        clickRecord(2, Qt::ControlModifier);
        w_->Edit3->setText(QStringLiteral("2"));

        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().size(), 1);
        // Two slips make two forms here, not four, and the line with the copies is absent although
        // Edit3 says 2.
        QCOMPARE(Dialogs::history().first().text,
                 QStringLiteral("Caricate 2 moduli CH8-BIS nella stampante"));
        QCOMPARE(ReadPdfWords(chosen).size(), 2);
        // The output went to the chosen file instead of the usual job file, which must not appear
        // at all.
        QVERIFY(!QFile::exists(jobFile()));

        SlipHistory history(registerPath());
        for (qint64 slip : {0, 2}) {
            QList<HistoryEntry> entries;
            QVERIFY(history.entriesOf(slip, entries));
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().copies, 1);
            // For a print to a file, the history keeps the path of that file where the printer's
            // name would be.
            QCOMPARE(entries.first().printer, chosen);
        }
    }

    // The register window shows the print it just sent as each slip's last.
    void printedSlipsShowTheirLastPrint()
    {
        // Looks the row up again at each call, so it still reads the right slip if the table was
        // refilled in between. Column 10 holds the last print, and the record must be among those
        // shown.
        const auto lastPrint = [this](qint64 record) {
            const std::vector<qint64>& shown = r_->shownRecords();
            const int row = int(std::find(shown.begin(), shown.end(), record) - shown.begin());
            return r_->table()->model()->index(row, 10).data().toString();
        };
        QCOMPARE(lastPrint(2), QString());
        clickRecord(2);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(accountsPrinted(), QStringList({"3333"}));
        // The table may take up the new print only once events are processed, so the check polls.
        // The slip that was not printed must still show nothing.
        QTRY_VERIFY(!lastPrint(2).isEmpty());
        QCOMPARE(lastPrint(0), QString());
    }

    void selectAllTakesWhatTheSearchShows()
    {
        QTest::keyClicks(Named<QLineEdit>(*r_, "FiltroEdit"), QStringLiteral("4444"));
        QTRY_COMPARE(r_->shownRecords().size(), std::size_t(1));
        QTest::mouseClick(w_->SelezionaTuttiBtn, Qt::LeftButton);
        // Account 4444 belongs to record 3, the one row the search leaves, so selecting all takes
        // that record alone.
        QCOMPARE(r_->selectedRecords(), std::vector<qint64>({3}));
        Named<QLineEdit>(*r_, "FiltroEdit")->clear();
        // With the search cleared three rows come back, not four, because the deleted record 1 is
        // hidden by default.
        QTRY_COMPARE(r_->shownRecords().size(), std::size_t(3));
        QTest::mouseClick(w_->SelezionaTuttiBtn, Qt::LeftButton);

        Dialogs::queueAnswer(DialogAnswer::Cancel); // not now: nothing printed
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QVERIFY(!QFile::exists(jobFile()));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        // The second print goes through the register window's context menu, so the action is shown
        // to act on the same selection as the button.
        r_->findChild<QMenu*>(QStringLiteral("RegistroMenu"))
            ->findChild<QAction*>(QStringLiteral("StampaSelAction"))
            ->trigger();
        QCOMPARE(Dialogs::history().last().text,
                 QStringLiteral("Caricate 3 moduli CH8-BIS nella stampante"));
        QCOMPARE(accountsPrinted(), QStringList({"1111", "3333", "4444"}));
    }

    // Deleted slips shown with the live ones never print, and the question
    // says how many are left out; a slip with no account and no amount
    // prints a blank form only when the user says so.
    void deletedAndBlankSlipsAreLeftOutOrAskedAbout()
    {
        // Adds a fifth record, number 4, straight to the file while the windows are open. It has a
        // payee but neither account nor amount, which makes it the blank slip of this test.
        QFile file(registerPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write(Live("4", {{"INTEST1", "VUOTO"}}));
        file.close();
        Named<QCheckBox>(*r_, "CancellatiBox")->setChecked(true);
        // Five rows are the four records from init(), now with the deleted one, plus the one just
        // added. Waiting for them matters because the selection that follows takes what is shown.
        QTRY_COMPARE(r_->shownRecords().size(), std::size_t(5));
        QTest::mouseClick(w_->SelezionaTuttiBtn, Qt::LeftButton);

        // The answers are used in the order they are queued: the question about the blank slip
        // comes first, the one about loading the forms second.
        Dialogs::queueAnswer(DialogAnswer::No); // no blank form
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().size(), 2);
        QCOMPARE(Dialogs::history()[0].kind, DialogKind::Information);
        QVERIFY(Dialogs::history()[0].text.startsWith(
            QStringLiteral("Un bollettino scelto non ha né conto né importo")));
        // Of the five slips chosen, one is deleted and one blank was refused, which leaves 5 - 1 -
        // 1 = 3 forms. With Yes in the second round the blank one counts too and the forms are 4.
        QCOMPARE(Dialogs::history()[1].text,
                 QStringLiteral("Caricate 3 moduli CH8-BIS nella stampante\r1 bollettino "
                                "scelto è cancellato e non viene stampato."));
        QCOMPARE(accountsPrinted(), QStringList({"1111", "3333", "4444"}));

        Dialogs::queueAnswer(DialogAnswer::Yes);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().last().text,
                 QStringLiteral("Caricate 4 moduli CH8-BIS nella stampante\r1 bollettino "
                                "scelto è cancellato e non viene stampato."));
        // The last page is the blank form: it carries none of the known accounts, so it reads as
        // an empty string.
        QCOMPARE(accountsPrinted(), QStringList({"1111", "3333", "4444", ""}));

        // Only deleted slips chosen: nothing to print, and said so.
        clickRecord(1);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().last().text,
                 QStringLiteral("Il bollettino scelto è cancellato: non viene stampato."));
    }

    void previewShowsAPagePerChosenSlip()
    {
        clickRecord(3);
        clickRecord(2, Qt::ControlModifier);
        int pages = 0;
        QString title;
        // The timer fires inside the preview's own event loop, when previewWindow() can be used.
        // Closing the window there is what lets the click below return, so pages and title are
        // filled in before they are compared.
        QTimer::singleShot(0, this, [&] {
            SlipPreviewWindow* preview = report_->previewWindow();
            pages = preview->view()->pageCount();
            title = preview->windowTitle();
            preview->close();
        });
        QTest::mouseClick(w_->AnteprimaSelBtn, Qt::LeftButton);
        QCOMPARE(pages, 2);
        QCOMPARE(title, QStringLiteral("Anteprima di stampa - 2 bollettini"));
        QVERIFY(Dialogs::history().isEmpty());
    }

    // The slips are chosen, then printed after the question to load the
    // forms, or after a look at the preview: a slip that another program
    // changed or deleted meanwhile is not the one chosen, and nothing goes to
    // paper.
    void slipChangedElsewhereBeforeThePrintIsNotPrinted_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted while the forms are loaded") << false << true;
        QTest::newRow("deleted while the preview is open") << true << true;
        QTest::newRow("its amount changed while the preview is open") << true << false;
    }
    void slipChangedElsewhereBeforeThePrintIsNotPrinted()
    {
        QFETCH(bool, fromPreview);
        QFETCH(bool, deleted);
        clickRecord(0);
        clickRecord(2, Qt::ControlModifier);
        clickRecord(3, Qt::ControlModifier);
        QSignalSpy jobs(report_.get(), &TQRFM::pagesSent);
        // Starts at -1 so that the check for 0 at the end also fails if the change to slip 2 was
        // never carried out.
        int exitCode = -1;
        const auto changeSlip2 = [&] {
            if (deleted) {
                // The deletion is made by a separate process, so the program under test learns of
                // it from the file alone. The wait makes sure it is on disk before the print goes
                // on.
                QProcess other;
                other.start(QStringLiteral(REGISTER_WRITER),
                            {registerPath(), QStringLiteral("--delete"), QStringLiteral("2")});
                other.waitForFinished(20000);
                exitCode = other.exitCode();
            } else {
                QFile file(registerPath());
                // Records have a fixed length, so record 2 starts at 2 * Size and is overwritten
                // in place. Its account stays 3333 and its amount goes from 30 to 3000. The file
                // closes at the end of this block, which flushes the change before the print.
                if (file.open(QIODevice::ReadWrite) && file.seek(2 * Size))
                    file.write(
                        Live("2", {{"CCNR", "3333"}, {"IMPORTO", "3000"}, {"CENTES", "00"}}));
                exitCode = 0;
            }
        };
        if (fromPreview) {
            // The change comes after the preview has opened and before its print action, so the
            // pages on view still show the slip as it was chosen.
            QTimer::singleShot(0, this, [&] {
                changeSlip2();
                Dialogs::queueAnswer(DialogAnswer::Ok); // load the forms
                Dialogs::queueAnswer(DialogAnswer::Ok); // what stopped the print
                report_->previewWindow()->printAction->trigger();
                report_->previewWindow()->close();
            });
            QTest::mouseClick(w_->AnteprimaSelBtn, Qt::LeftButton);
        } else {
            // The question stays up while the forms go into the printer.
            WhenModal<MessageForm>([&](MessageForm* question) {
                // The question is already up here and its button is clicked directly, so one
                // queued answer is enough, for the message that stops the print.
                changeSlip2();
                Dialogs::queueAnswer(DialogAnswer::Ok); // what stopped the print
                QTest::mouseClick(question->buttons().front(), Qt::LeftButton);
            });
            QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        }
        QCOMPARE(exitCode, 0);
        QCOMPARE(jobs.count(), 0);
        QVERIFY(Dialogs::history().size() >= 1);
        const QString told = Dialogs::history().last().text;
        // The message gives both the record number and the place in the batch: records 0, 2 and 3
        // were chosen, so record 2 is the second of three.
        QVERIFY2(told.startsWith(QStringLiteral("Il bollettino N. 2 (il 2° di 3) è stato cambiato "
                                                "o cancellato")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Nessuno dei 3 moduli è stato inviato")),
                 qPrintable(told));
        QList<HistoryEntry> none;
        // Slip 0 comes before the changed one and was itself untouched, yet it has no history
        // entry: one changed slip stops the whole batch before the first page.
        QVERIFY(SlipHistory(registerPath()).entriesOf(0, none));
        QVERIFY(none.isEmpty());
    }

    void slipsPrintWithTheSavedCorrections()
    {
        // Saved as 15 and 20; the arrows moved since and not saved.
        {
            // The inner block closes the file, so its contents are on disk before the print reads
            // them.
            QFile ini(app().path(QStringLiteral("Allinea.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n");
        }
        // These unsaved values would put the account at about 32.5 mm across and 16.4 mm down, far
        // outside the tolerance, so the two sources cannot be confused.
        w_->Edit1->setText(QStringLiteral("40"));
        w_->Edit2->setText(QStringLiteral("2"));
        clickRecord(0);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        const QList<PdfPage> pages = ReadPdfWords(jobFile());
        QCOMPARE(pages.size(), 1);
        const QList<PdfWord> account = pages.first().matching(QStringLiteral("1111"));
        QCOMPARE(account.size(), 2);
        // One unit is 1/96 inch, about 0.2646 mm. EDIT2 moves the print across and EDIT1 down, so
        // the account is expected at 5 + 122 x 0.2646 = 37.28 mm across and 5 + 18 x 0.2646 = 9.76
        // mm down.
        constexpr double MmPerUnit = 25.4 / 96.0;
        // QRCCNR1 at 3, 102 units from the margins' corner.
        QVERIFY2(qAbs(account.first().xMin / PointsPerMm - (5 + (20 + 102) * MmPerUnit)) < 0.1,
                 qPrintable(QString::number(account.first().xMin / PointsPerMm)));
        QVERIFY2(qAbs(account.first().yMin / PointsPerMm - (5 + (15 + 3) * MmPerUnit)) < 0.1,
                 qPrintable(QString::number(account.first().yMin / PointsPerMm)));
    }

    // A range of pages chosen in the printer setup of the batch's preview
    // (forms 2 and 3 again, after a jam) was ignored, and every form of the
    // batch went to the printer; kept for the run, it would have been
    // ignored in every later print too. It is dropped, with a notice that
    // sends the user to the register window.
    void printerSetupRangeOfPagesIsToldAndDropped()
    {
        w_->SelezionaTuttiBtn->click();
        QTimer::singleShot(0, this, [&] {
            SlipPreviewWindow* preview = report_->previewWindow();
            // Set up before the setup action is triggered, because that call does not return until
            // the modal dialog is closed.
            WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
                // Sends the output to the job file, where accountsPrinted() reads it.
                ChoosePrintToFile(dialog, jobFile());
                // These are the object names of the widgets inside Qt's own print dialog, so the
                // test depends on a platform where Qt shows that dialog.
                dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
                dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(2);
                dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(3);
                dialog->accept();
            });
            Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
            preview->setupAction->trigger();
            Dialogs::queueAnswer(DialogAnswer::Ok); // the forms are in
            preview->printAction->trigger();
            preview->close();
        });
        QTest::mouseClick(w_->AnteprimaSelBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().size(), 2);
        QVERIFY2(
            Dialogs::history().first().text.contains(QStringLiteral("sceglieteli nel Registro")),
            qPrintable(Dialogs::history().first().text));
        QCOMPARE(Dialogs::history().last().text,
                 QStringLiteral("Caricate 3 moduli CH8-BIS nella stampante"));
        // Pages 2 to 3 would have given 3333 and 4444 alone. All three accounts show that the
        // range was dropped, and the printer's range is back to all pages as well.
        QCOMPARE(accountsPrinted(), QStringList({"1111", "3333", "4444"}));
        QCOMPARE(report_->printer().printRange(), QPrinter::AllPages);
    }

    // "Reverse order" in the printer setup (a printer that stacks its
    // sheets face up) was left to a print system that does not do it: the
    // forms came out in the order it was meant to undo.
    void printerSetupReverseOrderIsKept()
    {
        w_->SelezionaTuttiBtn->click();
        QTimer::singleShot(0, this, [&] {
            SlipPreviewWindow* preview = report_->previewWindow();
            WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
                ChoosePrintToFile(dialog, jobFile());
                dialog->findChild<QCheckBox*>(QStringLiteral("reverse"))->setChecked(true);
                dialog->accept();
            });
            preview->setupAction->trigger();
            Dialogs::queueAnswer(DialogAnswer::Ok); // the forms are in
            preview->printAction->trigger();
            preview->close();
        });
        QTest::mouseClick(w_->AnteprimaSelBtn, Qt::LeftButton);
        // The reverse of the order shown, which is 1111, 3333, 4444 when the table is not sorted.
        QCOMPARE(accountsPrinted(), QStringList({"4444", "3333", "1111"}));
    }

    void batchSavedAsPdfGoesIntoEachSlipsHistory()
    {
        const QString chosen = app().path(QStringLiteral("serie.pdf"));
        // The second member is called for the name of the PDF. Here it returns a fixed path, so no
        // file dialog opens.
        report_->setOutput({jobFile(), [&](QWidget*, const QString&) { return chosen; }});
        clickRecord(3);
        clickRecord(0, Qt::ControlModifier);
        QTimer::singleShot(0, this, [&] {
            report_->previewWindow()->savePdfAction->trigger();
            report_->previewWindow()->close();
        });
        QTest::mouseClick(w_->AnteprimaSelBtn, Qt::LeftButton);
        QCOMPARE(ReadPdfWords(chosen).size(), 2);

        SlipHistory history(registerPath());
        for (qint64 slip : {0, 3}) {
            QList<HistoryEntry> entries;
            QVERIFY(history.entriesOf(slip, entries));
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().kind, HistoryKind::Stampa);
            // A batch saved as PDF is recorded with the kind Pdf, whereas the same batch sent to
            // the printer gets Serie.
            QCOMPARE(entries.first().printKind, PrintKind::Pdf);
        }
        QList<HistoryEntry> none;
        QVERIFY(history.entriesOf(2, none));
        QVERIFY(none.isEmpty());
    }

    void savePdfNeverReplacesTheRegister_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the register") << QStringLiteral("salvatox1.dati");
        QTest::newRow("the history") << QStringLiteral("salvatox1.storico");
    }
    void savePdfNeverReplacesTheRegister()
    {
        QFETCH(QString, name);
        {
            // Writes an entry so that the history file exists and has contents to compare. The
            // block ends before the bytes are read, so the history object is gone by then.
            SlipHistory history(registerPath());
            QVERIFY(
                history.recordPrint(-1, nullptr, QStringLiteral("laser"), 1, PrintKind::Stampa));
        }
        const QString chosen = app().path(name);
        const QByteArray before = BytesOf(chosen);
        report_->setOutput({jobFile(), [&](QWidget*, const QString&) { return chosen; }});
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTimer::singleShot(0, this, [&] {
            report_->previewWindow()->savePdfAction->trigger();
            report_->previewWindow()->close();
        });
        QTest::mouseClick(w_->PreviewBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::Notice);
        QVERIFY2(Dialogs::history().first().text.contains(QStringLiteral("scegliete un altro")),
                 qPrintable(Dialogs::history().first().text));
        // The file must be the same byte for byte. For the history this also means that the
        // refused save left no entry of its own.
        QCOMPARE(BytesOf(chosen), before);
    }

    void calibrationSheetUsesTheCorrectionsShownNow()
    {
        // Moved with the arrows and not saved: the sheet shows them all the same.
        w_->Edit1->setText(QStringLiteral("25"));
        w_->Edit2->setText(QStringLiteral("4"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w_->ListMenu->findChild<QAction*>(QStringLiteral("FoglioDiProvaAction"))->trigger();
        QCOMPARE(Dialogs::history().first().text,
                 QStringLiteral("Caricate un foglio di carta comune A4 nella stampante"));
        const QList<PdfPage> pages = ReadPdfWords(jobFile());
        QCOMPARE(pages.size(), 1);
        QString text;
        // The page is read as separate words, so they are joined with spaces to let a whole phrase
        // be searched for.
        for (const PdfWord& word : pages.first().words)
            text += word.text + u' ';
        // At 25.4 / 96 mm per unit, 25 units are 6.615 mm and 4 units are 1.058 mm, shown with two
        // decimals and a decimal comma as 6,61 and 1,06.
        QVERIFY2(text.contains(QStringLiteral("verticale 25 (6,61 mm), correzione orizzontale 4 "
                                              "(1,06 mm)")),
                 qPrintable(text));
        QCOMPARE(report_->printer().copyCount(), 1);

        // The same sheet in the preview, from the register window's menu.
        int pages2 = 0;
        QTimer::singleShot(0, this, [&] {
            pages2 = report_->previewWindow()->view()->pageCount();
            report_->previewWindow()->close();
        });
        w_->Edit1->setText(QStringLiteral("25"));
        r_->findChild<QMenu*>(QStringLiteral("RegistroMenu"))
            ->findChild<QAction*>(QStringLiteral("AnteprimaFoglioAction"))
            ->trigger();
        QCOMPARE(pages2, 1);
    }

    void calibrationSheetPrintedFromItsPreviewIsOneSheetAfterTheQuestion()
    {
        w_->Edit3->setText(QStringLiteral("3"));
        int copiesSent = 0;
        // The copy count is read at the moment the pages are sent, not after the preview has
        // closed. Starting from 0, copiesSent also shows whether the signal came at all.
        connect(report_.get(), &TQRFM::pagesSent, this,
                [&] { copiesSent = report_->printer().copyCount(); });
        QTimer::singleShot(0, this, [&] {
            Dialogs::queueAnswer(DialogAnswer::Ok);
            report_->previewWindow()->printAction->trigger();
            report_->previewWindow()->close();
        });
        w_->ListMenu->findChild<QAction*>(QStringLiteral("AnteprimaFoglioAction"))->trigger();
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().text,
                 QStringLiteral("Caricate un foglio di carta comune A4 nella stampante"));
        // The three copies set in the main window are meant for slips and do not apply to the
        // calibration sheet.
        QCOMPARE(copiesSent, 1);
        QCOMPARE(ReadPdfWords(jobFile()).size(), 1);
    }
};

// Supplies main() for this test program. The class is declared with Q_OBJECT in a .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(TestBatchPrinting)
#include "tst_batch_printing.moc"
