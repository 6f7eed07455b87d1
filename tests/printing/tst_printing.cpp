// STAMPA, PREVIEW, Reset and Salva on the real main window: the labels come
// from the fields and the corrections, the job from the copies, and the
// saved corrections come back with every activation.
#include "controls/SlipEdit.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ActivationWatcher.h"
#include "support/AppTestCase.h"
#include "support/MessageTexts.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The fields are placed in units of 1/96 inch, about 0.265 mm each; the PDF checks below work in
// millimetres.
constexpr double MmPerUnit = 25.4 / 96.0;

// Counts only errors with one of the two general failure texts. An error that names its cause,
// such as a full disk, is left out, so a 0 here can go with an error in the history.
int ErrorsShown()
{
    int errors = 0;
    for (const Dialogs::Shown& shown : Dialogs::history()) {
        if (shown.kind == DialogKind::Error &&
            (shown.text == MessageTexts::Failure || shown.text == MessageTexts::FailureSlipKept))
            ++errors;
    }
    return errors;
}

} // namespace

// A main window with its report form, jobs going to a PDF file.
class TestPrinting : public AppTestCase
{
    Q_OBJECT

    int jobsSent_ = 0;

    QString settings() const { return app().path(QStringLiteral("Allinea.ini")); }
    // Makes a new window and report form, then starts them. The connection belongs to that one
    // report form, so it is made again on each call, and before start() so that no job is missed.
    // A case that restarts the program calls this a second time, and the count begins again at 0.
    bool startPrinting()
    {
        create(Printing::ToJobFile);
        jobsSent_ = 0;
        connect(report_.get(), &TQRFM::jobSent, this, [this] { ++jobsSent_; });
        return start();
    }
    // A slip with account, amount and payee, enough to be printed without the question about a
    // blank form. The corrections are left alone, so a case may set them before or after.
    void fill()
    {
        w().CCNR->setText(QStringLiteral("1234567890"));
        w().IMPORTO->setText(QStringLiteral("12345"));
        w().CENTES->setText(QStringLiteral("67"));
        w().INTEST1->setText(QStringLiteral("ROSSI"));
    }

private slots:
    // The cases answer the printer setup themselves.
    void initTestCase() { watchdog_.stop(); }
    // Qt Test runs this after each case and each data row, also when a check has failed and left
    // the function early.
    void cleanup() { finish(); }
    void activationLoadsTheSavedCorrections_data();
    void activationLoadsTheSavedCorrections();
    void resetThenSalvaOutlastsARestart();
    void failedSalvaShowsTheErrorAndKeepsTheFile();
    void stampaPrintsTheFieldsWithCopiesAndCorrections();
    void stampaPrintsTwoCentDigitsAndAsksBeforeABlankForm();
    void badCorrectionStopsPrintAndPreview_data();
    void badCorrectionStopsPrintAndPreview();
    void previewIsNotModalAndPrintsTheLabelsAsFilled();
    void noPrinterIsToldFirst_data();
    void noPrinterIsToldFirst();
    void printerSetupNeverPrintsOverTheRegister_data();
    void printerSetupNeverPrintsOverTheRegister();
};

void TestPrinting::activationLoadsTheSavedCorrections_data()
{
    // An empty array means that no settings file is written at all, not that an empty one is.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QString>("editC");
    QTest::newRow("no file") << QByteArray() << "0"
                             << "0"
                             << "0";
    // Section and key names are found in either case and in any order. EDITC is missing from the
    // file and so comes up as 0.
    QTest::newRow("hand-written") << QByteArray("[allinea]\r\nEDIT2=80\r\nedit1=-10\r\n") << "-10"
                                  << "80"
                                  << "0";
    // A key that is there with no value gives an empty field, not the 0 of a missing key. Words
    // are loaded as they stand; they are refused only when something is printed or previewed.
    QTest::newRow("empty value and word")
        << QByteArray("[ALLINEA]\nEDIT1=\nEDIT2=venti\nEDITC=x\n") << ""
        << "venti"
        << "x";
}

void TestPrinting::activationLoadsTheSavedCorrections()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(QString, editC);
    // The file has to be in the folder before the window starts, since the corrections are read
    // during activation.
    freshFolder();
    if (!file.isEmpty())
        WriteBytes(settings(), file);
    QVERIFY(startPrinting());
    QCOMPARE(w().Edit1->text(), edit1);
    QCOMPARE(w().Edit2->text(), edit2);
    QCOMPARE(w().EditC->text(), editC);
}

// Reset changes only the fields and Salva writes them, so the values must be seen in a second
// window to prove that they were saved.
void TestPrinting::resetThenSalvaOutlastsARestart()
{
    freshFolder();
    QVERIFY(startPrinting());
    QTest::mouseClick(w().ResetBtn, Qt::LeftButton);
    QCOMPARE(w().Edit1->text(), QStringLiteral("15"));
    QCOMPARE(w().Edit2->text(), QStringLiteral("20"));
    QCOMPARE(w().EditC->text(), QStringLiteral("0"));
    QVERIFY(!QFile::exists(settings())); // Reset writes nothing
    // Saved twice on purpose: the second time must replace the values and not add a second set of
    // lines, which the comparison of the whole file would show.
    QTest::mouseClick(w().Salvaallbtn, Qt::LeftButton);
    QTest::mouseClick(w().Salvaallbtn, Qt::LeftButton);
    QCOMPARE(BytesOf(settings()), QByteArray("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n"));
    QVERIFY(Dialogs::history().isEmpty());

    // The first window has to be gone, so that the values seen next can come only from the file.
    endWindow();
    QVERIFY(startPrinting());
    QCOMPARE(w().Edit1->text(), QStringLiteral("15"));
    QCOMPARE(w().Edit2->text(), QStringLiteral("20"));
}

// A save that fails halfway must cost neither the old file nor what the user has typed.
void TestPrinting::failedSalvaShowsTheErrorAndKeepsTheFile()
{
    freshFolder();
    const QByteArray old("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n");
    WriteBytes(settings(), old);
    QVERIFY(startPrinting());
    // Differs from the 15 in the file, so the checks can tell the old value from the new one.
    w().Edit1->setText(QStringLiteral("450"));
    Dialogs::queueAnswer(DialogAnswer::Ok);
#ifndef Q_OS_UNIX
    // Leaves the function here on other systems, as the limit on file size used below is a POSIX
    // one.
    QSKIP("needs POSIX resource limits");
#else
    {
        // A disk with room for a few bytes only; it holds for root too.
        LoweredLimit limit(RLIMIT_FSIZE, 8);
        // The limit is 8 bytes and the section line alone takes 11, so the write cannot complete.
        // The block keeps the limit to this one click.
        QVERIFY(limit.ok());
        QTest::mouseClick(w().Salvaallbtn, Qt::LeftButton);
    }
#endif
    // The user gets the message that names the full disk, not one of the general failure texts.
    QCOMPARE(ErrorsShown(), 0);
    QCOMPARE(Dialogs::history().last().kind, DialogKind::Error);
    QVERIFY2(Dialogs::history().last().text.contains(QStringLiteral("il disco è pieno")),
             qPrintable(Dialogs::history().last().text));
    // Byte for byte the old file: the failed save has neither emptied nor shortened it.
    QCOMPARE(BytesOf(settings()), old);
    // The correction stays in its field, so the user can free some space and press Salva again.
    QCOMPARE(w().Edit1->text(), QStringLiteral("450"));
}

void TestPrinting::stampaPrintsTheFieldsWithCopiesAndCorrections()
{
    freshFolder();
    QVERIFY(startPrinting());
    // Taken before printing, so that the wait further down sees only an activation that comes
    // after it.
    const int runs = w().activation().runs();
    fill();
    // Moved with the arrows and not saved: used by this print, gone after it.
    w().Edit1->setText(QStringLiteral("-10"));
    w().Edit2->setText(QStringLiteral("80"));
    // Edit3 is the number of copies. It reaches the printer as a setting, so the PDF still has one
    // page.
    w().Edit3->setText(QStringLiteral("3"));
    QTest::mouseClick(w().StampaBtn, Qt::LeftButton);

    QCOMPARE(jobsSent_, 1);
    QCOMPARE(report_->printer().copyCount(), 3);
    QCOMPARE(report_->printer().pageLayout().orientation(), QPageLayout::Landscape);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    const QList<PdfWord> account = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(account.size(), 2); // receipt and slip halves
    // Edit2 moves the print sideways: 102 units plus 80 are 182, about 48.15 mm, and with the 5 mm
    // added the account starts at about 53.15 mm from the left edge.
    QVERIFY(qAbs(account.first().xMin / PointsPerMm - (5 + (102 + 80) * MmPerUnit)) < 0.1);
    // Edit1 moves it up or down, and a negative value moves it up: 3 units minus 10 are -7, about
    // -1.85 mm, which leaves the account about 3.15 mm from the top.
    QVERIFY(qAbs(account.first().yMin / PointsPerMm - (5 + (3 - 10) * MmPerUnit)) < 0.1);
    QCOMPARE(pages.first().matching(QStringLiteral("ROSSI")).size(), 2);

    // The progress window's closing runs the activation sequence.
    QVERIFY(QTest::qWaitFor([&] { return w().activation().runs() > runs; }));
    // No settings file was ever written here, so the activation puts back 0 and not the -10 typed
    // above.
    QCOMPARE(w().Edit1->text(), QStringLiteral("0"));
    QCOMPARE(w().Edit2->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), w().CCNR);
    QVERIFY(Dialogs::history().isEmpty());
}

// A cent digit typed alone is the tens on paper, in figures and in words;
// a form with no account and no amount is printed only when asked for.
void TestPrinting::stampaPrintsTwoCentDigitsAndAsksBeforeABlankForm()
{
    freshFolder();
    QVERIFY(startPrinting());
    // The No answers the question about the blank form, and nothing may be printed after it.
    Dialogs::queueAnswer(DialogAnswer::No);
    QTest::mouseClick(w().StampaBtn, Qt::LeftButton); // the form as it starts: 00,00
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Information);
    QCOMPARE(jobsSent_, 0);
    QVERIFY(!QFile::exists(jobFile()));

    w().IMPORTO->setText(QStringLiteral("25"));
    w().CENTES->setText(QStringLiteral("5"));
    // The missing digit is added when the field is left, so the field needs the focus first and
    // then a Tab. The 5 becomes 50, not 05.
    w().CENTES->setFocus();
    QTest::keyClick(w().CENTES, Qt::Key_Tab);
    QCOMPARE(w().CENTES->text(), QStringLiteral("50"));
    QTest::mouseClick(w().StampaBtn, Qt::LeftButton); // an amount, no account: no question
    // Still the one question from the blank form: an amount alone is enough to print without
    // asking.
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(jobsSent_, 1);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().matching(QStringLiteral("50")).size(), 2);
    QCOMPARE(pages.first().matching(QStringLiteral("#VENTICINQUE/50#")).size(), 2);
    // Words are matched whole, so a 50 does not count as a 5; a lone 5 would mean that the digit
    // was printed as typed.
    QVERIFY(pages.first().matching(QStringLiteral("5")).isEmpty());
}

void TestPrinting::badCorrectionStopsPrintAndPreview_data()
{
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    // Each row has one bad correction and one good one, so either field by itself must be enough
    // to stop the print.
    QTest::newRow("word as vertical") << "dieci"
                                      << "0";
    // An empty correction is an error and is not taken as 0.
    QTest::newRow("empty horizontal") << "0"
                                      << "";
}

void TestPrinting::badCorrectionStopsPrintAndPreview()
{
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    freshFolder();
    QVERIFY(startPrinting());
    fill();
    w().Edit1->setText(edit1);
    w().Edit2->setText(edit2);
    // One answer for each button, as STAMPA and PREVIEW each show their own error.
    Dialogs::queueAnswer(DialogAnswer::Ok);
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
    QTest::mouseClick(w().PreviewBtn, Qt::LeftButton); // returns at once: no preview
    QCOMPARE(ErrorsShown(), 2);
    QCOMPARE(jobsSent_, 0);
    QVERIFY(!QFile::exists(jobFile()));
    QVERIFY(!report_->previewWindow());
}

// The preview is open beside a main window that still works, so its labels must be fixed when it
// opens and not read again from the fields when it prints.
void TestPrinting::previewIsNotModalAndPrintsTheLabelsAsFilled()
{
    freshFolder();
    QVERIFY(startPrinting());
    fill();
    w().Edit2->setText(QStringLiteral("30"));
    bool checked = false;
    int runsBeforeClose = 0;
    // Clicking PREVIEW does not return until the preview is closed, so these checks are queued
    // first and run while it is open.
    QTimer::singleShot(0, report_.get(), [&] {
        SlipPreviewWindow* preview = report_->previewWindow();
        // A failed check leaves the lambda at once. The guard closes the preview even then, or the
        // click on PREVIEW would never return. It also notes the activations so far, so that the
        // one caused by closing can be recognised.
        const auto closing = qScopeGuard([&] {
            runsBeforeClose = w().activation().runs();
            if (report_->previewWindow())
                report_->previewWindow()->close();
        });
        QVERIFY(preview && preview->isVisible());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        // With no modal widget the main window still takes clicks, which the next step relies on.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The main window stays usable meanwhile.
        QTest::mouseClick(w().ResetBtn, Qt::LeftButton);
        QCOMPARE(w().Edit1->text(), QStringLiteral("15"));
        // A field changed after PREVIEW: the preview's print keeps the labels as filled.
        w().CCNR->setText(QStringLiteral("555"));
        const int runsBeforePrint = w().activation().runs();
        preview->printAction->trigger();
        // Its progress window hands the focus back to the preview: no
        // activation, the unsaved Reset stays.
        QTest::qWait(50);
        // An activation would have loaded the saved corrections over the 15 that Reset has just
        // put in the field.
        QCOMPARE(w().activation().runs(), runsBeforePrint);
        QCOMPARE(w().Edit1->text(), QStringLiteral("15"));
        // Set last, because a check that fails inside the lambda ends only the lambda; the test
        // below asks for this flag to know that all of them were reached.
        checked = true;
    });
    QTest::mouseClick(w().PreviewBtn, Qt::LeftButton); // returns when the preview has closed
    QVERIFY(checked);
    QVERIFY(!report_->previewWindow());

    QCOMPARE(jobsSent_, 1);
    QCOMPARE(report_->printer().copyCount(), 1); // no STAMPA yet in this run
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    const QList<PdfWord> account = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(account.size(), 2);
    QVERIFY(!pages.first().contains(QStringLiteral("555")));
    // Edit2 was 30 when PREVIEW was pressed: 102 plus 30 are 132 units, about 34.9 mm, so the
    // account starts at about 39.9 mm. The 20 that Reset put there since would have given about
    // 37.3 mm.
    QVERIFY(qAbs(account.first().xMin / PointsPerMm - (5 + (102 + 30) * MmPerUnit)) < 0.1);

    // Its closing runs the activation sequence: the saved corrections are back.
    QVERIFY(QTest::qWaitFor([&] { return w().activation().runs() > runsBeforeClose; }));
    QCOMPARE(w().Edit1->text(), QStringLiteral("0"));
    QCOMPARE(w().Edit2->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), w().CCNR);
}

void TestPrinting::noPrinterIsToldFirst_data()
{
    // Picks the way to print in the test below; the other column is the sentence that ends the
    // notice.
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("notPrinted");
    QTest::newRow("STAMPA") << "stampa"
                            << "Il bollettino non è stato stampato.";
    QTest::newRow("the preview's Stampa") << "preview"
                                          << "Il bollettino non è stato stampato.";
    QTest::newRow("the calibration sheet") << "sheet"
                                           << "Il foglio di prova non è stato stampato.";
    // The batch counts forms, 807 slips times 2 copies, while the other ways name the one sheet
    // that was not printed.
    QTest::newRow("a batch of 807 with 2 copies")
        << "batch"
        << "Nessuno dei 1614 moduli è stato inviato alla stampante.";
}

// The tests' print system answers nothing: every print says so before it
// asks anything (a batch asked to load 807 forms first, the calibration
// sheet a plain sheet, and STAMPA said nothing at all).
void TestPrinting::noPrinterIsToldFirst()
{
    QFETCH(QString, print);
    QFETCH(QString, notPrinted);
    // With a printer installed the notice would not come, and the test might really print.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    // A separate program folder and window, since the ones from startPrinting() send their jobs to
    // a file and would not miss a printer.
    AppFixture app;
    // The register has to be filled before the window is made and started.
    if (print == QLatin1String("batch")) {
        QList<QByteArray> records;
        for (int k = 0; k < 807; ++k)
            records << RecordBytes::Live(QByteArray::number(k), {{"CCNR", "1111"}});
        WriteRecords(app.registerPath(), records);
    }
    // Made without an output file, so its jobs are meant for a real printer.
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::jobSent);
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    TMainFM& w = app.window();
    w.INTEST1->setText(QStringLiteral("ROSSI"));
    // Two copies for all four ways; only the batch has the number in its message.
    w.Edit3->setText(QStringLiteral("2"));
    Dialogs::queueAnswer(DialogAnswer::Ok); // the notice read
    if (print == QLatin1String("stampa")) {
        QTest::mouseClick(w.StampaBtn, Qt::LeftButton);
    } else if (print == QLatin1String("preview")) {
        // As before, the steps in the preview are queued first, because the click that opens it
        // returns only after it has closed.
        QTimer::singleShot(0, &report, [&] {
            report.previewWindow()->printAction->trigger();
            report.previewWindow()->close();
        });
        QTest::mouseClick(w.PreviewBtn, Qt::LeftButton);
    } else if (print == QLatin1String("sheet")) {
        // The action is triggered by its name, so the menu never has to be opened.
        w.ListMenu->findChild<QAction*>(QStringLiteral("FoglioDiProvaAction"))->trigger();
    } else {
        // The batch goes the user's way: open the register, select all the slips, print the
        // selection.
        w.RegistroBtn->click();
        w.SelezionaTuttiBtn->click();
        w.StampaSelBtn->click();
    }
    // Exactly one dialog: the notice comes instead of the question about loading the forms, not
    // after it.
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Notice);
    QCOMPARE(Dialogs::history().first().text,
             QStringLiteral("Il sistema di stampa non risponde: nessuna stampante si può "
                            "raggiungere. Controllate che il servizio di stampa sia avviato, poi "
                            "riprovate.\r") +
                 notPrinted);
    QCOMPARE(jobs.count(), 0);
}

void TestPrinting::printerSetupNeverPrintsOverTheRegister_data()
{
    // The register and the history are both files of the program itself, and neither may be taken
    // as the print output.
    QTest::addColumn<QString>("name");
    QTest::newRow("the register") << QStringLiteral("salvatox1.dati");
    QTest::newRow("the history") << QStringLiteral("salvatox1.storico");
}
// "Print to file" in the preview's printer setup, the file chosen by a slip
// of the mouse among the program's own: each STAMPA would put a PDF in its
// place.
void TestPrinting::printerSetupNeverPrintsOverTheRegister()
{
    QFETCH(QString, name);
    freshFolder();
    QVERIFY(startPrinting());
    fill();
    Dialogs::queueAnswer(DialogAnswer::Ok);
    // A new folder has neither file yet; saving one slip makes both, so there is something to
    // overwrite.
    QTest::mouseClick(w().SalvaBtn, Qt::LeftButton); // the register and its history made
    const QString chosen = app().path(name);
    const QByteArray before = BytesOf(chosen);
    // Without this, a file that was never made would count as unchanged in the comparison at the
    // end.
    QVERIFY(!before.isEmpty());

    fill();
    bool setUp = false;
    QTimer::singleShot(0, report_.get(), [&] {
        SlipPreviewWindow* preview = report_->previewWindow();
        const auto closing = qScopeGuard([&] { preview->close(); });
        // Has to be prepared before the setup action is triggered, as that call is held up by the
        // dialog it opens.
        WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            ChoosePrintToFile(dialog, chosen);
            // Qt's own question about replacing the file: yes.
            QTimer::singleShot(100, dialog, [] {
                // The question about replacing the file appears while accept() is still running,
                // so only a timer started before it can answer. If no such box is up, nothing is
                // pressed.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            dialog->accept();
            // Shows that the dialog really came up and was accepted; without it a setup that never
            // opened would look like a refusal.
            setUp = true;
        });
        preview->setupAction->trigger();
    });
    // Drops what the save above has shown, so that the one notice expected below is that of the
    // printer setup.
    Dialogs::clearHistory();
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QTest::mouseClick(w().PreviewBtn, Qt::LeftButton);
    QVERIFY(setUp);
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Notice);
    QVERIFY2(Dialogs::history().first().text.contains(QStringLiteral("scegliete un altro nome")),
             qPrintable(Dialogs::history().first().text));
    // STAMPA prints where it printed before.
    QTest::mouseClick(w().StampaBtn, Qt::LeftButton);
    // The refused choice must not linger in the printer: this STAMPA leaves the chosen file as it
    // was, and its page goes to the usual job file.
    QCOMPARE(BytesOf(chosen), before);
    QCOMPARE(jobsSent_, 1);
    QCOMPARE(ReadPdfWords(jobFile()).size(), 1);
}

// Makes the application object and runs the slots; the moc output is included after it because the
// class is declared in this source file.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
