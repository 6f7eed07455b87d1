/*
 * Fills a register and its history with known slips, opens the summary window by the buttons a
 * user would press, and compares December's figures on screen, in a PDF, on a printed page and in
 * the xlsx and csv exports. The files are written before the main window starts; init() then sets
 * the basis, the period and the dates, so each case begins from the same summary. File dialogs are
 * replaced by a function returning chosen_, and message dialogs take queued answers, so both must
 * be set before the click that needs them. The PDF and xlsx checks read the result with outside
 * tools and are skipped where these are not installed.
 */
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/OpenpyxlPython.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/RegisterWindow.h"
#include "app/SummaryWindow.h"
#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "support/PdfWords.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

using namespace RecordBytes;

// "Riepilogo" as a treasurer takes it from the register window: December's
// slips by the day of printing, on paper as PDF and as a spreadsheet.
class TestSummaryWindow : public AppTestCase
{
    Q_OBJECT

    QString chosen_;
    // Found among the main window's children in init(), so it is not deleted here and is not to be
    // used after finish().
    SummaryWindow* summary_ = nullptr;

    // Three slips saved in November and December, two printed in December,
    // one deleted after it was printed.
    void prepare()
    {
        // By day of printing, December counts slip 0 (25,50, as the single cent digit 5 means 50)
        // and slip 1 (1.200,00), together 1.225,50. Slip 2 was printed on 9 December but is
        // deleted, so its 99,00 is told apart. Slip 3 was never printed and does not count.
        WriteRecords(
            registerPath(),
            {Live("0", {{"INTEST1", "ENEL ENERGIA"},
                        {"CCNR", "1111"},
                        {"IMPORTO", "25"},
                        {"CENTES", "5"}}),
             Live("1", {{"INTEST1", "COMUNE DI TORINO"}, {"CCNR", "2222"}, {"IMPORTO", "1200"}}),
             Deleted("2", {{"INTEST1", "ACQUA"}, {"IMPORTO", "99"}}),
             Live("3", {{"INTEST1", "ACQUA"}, {"IMPORTO", "7"}})});
        SlipFile file(registerPath());
        file.OpenSlipFile();
        SlipHistory history(registerPath());
        // Both arrays are indexed by record number, so they need one entry for each record written
        // above. An invalid QDate stands for a slip never printed.
        const QDate saved[] = {QDate(2026, 11, 28), QDate(2026, 12, 5), QDate(2026, 12, 6),
                               QDate(2026, 12, 7)};
        const QDate printed[] = {QDate(2026, 12, 2), QDate(2026, 12, 21), QDate(2026, 12, 9),
                                 QDate()};
        for (int k = 0; k < 4; ++k) {
            file.ReadSlip(k);
            // The history takes the time of an entry from this clock, which is set again before
            // recordPrint so that saving and printing fall on different days. Slip 0 is saved in
            // November and printed in December, so it tells the two bases apart. The lambdas refer
            // to locals of this function and must not outlive it.
            history.setClock([&] { return QDateTime(saved[k], QTime(9, 0)); });
            // CurrentSlip holds what ReadSlip(k) has just loaded. The deleted record 2 gets a save
            // and a print as well, as if it had been deleted afterwards.
            QVERIFY(history.recordChange(HistoryKind::Salva, k, 0, file.CurrentSlip));
            if (printed[k].isValid()) {
                history.setClock([&] { return QDateTime(printed[k], QTime(9, 0)); });
                QVERIFY(history.recordPrint(k, &file.CurrentSlip, QStringLiteral("Ufficio"), 1,
                                            PrintKind::Stampa));
            }
        }
    }

private slots:
    void init()
    {
        freshFolder();
        // Has to come after freshFolder() and before start(), so that the program finds the
        // register and its history in place.
        prepare();
        QVERIFY(start());
        w().RegistroBtnClick();
        auto* button = w().RegistroFM->findChild<QPushButton*>(QStringLiteral("RiepilogoBtn"));
        QVERIFY(button);
        button->click();
        summary_ = w().findChild<SummaryWindow*>(QStringLiteral("RiepilogoFM"));
        QVERIFY(summary_);
        // Reads chosen_ when it is called, not now, so a case can name its file after init() has
        // run.
        summary_->ChooseFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            return chosen_;
        };
        // Index 1 is the basis by day of printing: slip 0, saved on 28 November, could not be in
        // December's total otherwise.
        summary_->findChild<QComboBox*>(QStringLiteral("BaseCombo"))->setCurrentIndex(1);
        summary_->findChild<QComboBox*>(QStringLiteral("PeriodoCombo"))->setCurrentIndex(3);
        summary_->findChild<QDateEdit*>(QStringLiteral("DaData"))->setDate(QDate(2026, 12, 1));
        summary_->findChild<QDateEdit*>(QStringLiteral("AData"))->setDate(QDate(2026, 12, 31));
    }
    void cleanup() { finish(); }

    // Ctrl+G in the main window brings it back once closed.
    void keyOpensIt()
    {
        // The same pointer is used after close(), so the window must only be hidden by it; one
        // deleted on closing would leave summary_ dangling.
        summary_->close();
        QVERIFY(!summary_->isVisible());
        QTest::keyClick(w_, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(summary_->isVisible());
    }

    void decemberOnScreen()
    {
        const QString total = summary_->findChild<QLabel*>(QStringLiteral("TotaleLabel"))->text();
        QVERIFY2(total.contains(QStringLiteral("2 bollettini, somma € 1.225,50, 2 stampati")),
                 qPrintable(total));
        QVERIFY2(total.contains(QStringLiteral("Cancellati, non contati: 1 (€ 99,00)")),
                 qPrintable(total));
        auto* payees = summary_->findChild<QTableWidget*>(QStringLiteral("Gruppo1"));
        // ACQUA has no row, since one of its slips is deleted and the other was never printed.
        // Column 2 holds the sum.
        QCOMPARE(payees->rowCount(), 3); // two payees and the total
        QCOMPARE(payees->item(0, 0)->text(), QStringLiteral("COMUNE DI TORINO (c/c 2222)"));
        QCOMPARE(payees->item(0, 2)->text(), QStringLiteral("1.200,00"));
    }

    // The PDF holds the title, the period, the chart (its module loaded), the
    // table and the total as poppler reads them, on A4 portrait.
    void pdfReadBack()
    {
        summary_->findChild<QTabWidget*>(QStringLiteral("GruppiTabs"))
            ->setCurrentIndex(1); // by payee
        chosen_ = app().path(QStringLiteral("dicembre.pdf"));
        // Queued before the click because click() runs the whole save, message included, before it
        // returns.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        summary_->findChild<QPushButton*>(QStringLiteral("SalvaPdfBtn"))->click();
        const QList<PdfPage> pages = ReadPdfWords(chosen_);
        if (pages.isEmpty())
            QSKIP("poppler's pdftotext is not installed");
        QCOMPARE(pages.size(), 1);
        // A4 is 210 by 297 mm, which is 595.3 by 841.9 points at 72 to the inch; one point of
        // rounding is allowed.
        QVERIFY(qAbs(pages[0].size.width() - 595.3) < 1 &&
                qAbs(pages[0].size.height() - 841.9) < 1);
        for (const char* word : {"Riepilogo", "01/12/2026", "31/12/2026", "Somma", "mese", "dic",
                                 "COMUNE", "1.225,50", "1.200,00", "25,50"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(word)), word);
        QVERIFY(!pages[0].contains(QStringLiteral("99,00,")));
    }

    // Stampa... on plain A4: the page that reaches the printer (here a file
    // chosen in the print dialog) holds the same figures.
    void printedPage()
    {
        const QString file = app().path(QStringLiteral("stampato.pdf"));
        // Registered before the click, which does not return until the print dialog is closed.
        // That also keeps file, captured by reference, alive while the handler uses it.
        WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            ChoosePrintToFile(dialog, file);
            dialog->accept();
        });
        summary_->findChild<QPushButton*>(QStringLiteral("StampaBtn"))->click();
        const QList<PdfPage> pages = ReadPdfWords(file);
        if (pages.isEmpty())
            QSKIP("poppler's pdftotext is not installed");
        QVERIFY(pages[0].size.height() > pages[0].size.width()); // portrait
        for (const char* word : {"Riepilogo", "dicembre", "1.225,50", "Totale"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(word)), word);
    }

    // The Excel sheet read back by openpyxl: sums as numbers in euro format.
    void xlsxExport()
    {
        chosen_ = app().path(QStringLiteral("dicembre.xlsx"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        summary_->findChild<QPushButton*>(QStringLiteral("EsportaExcelBtn"))->click();
        const QString interpreter = OpenpyxlPython();
        if (interpreter.isEmpty())
            QSKIP("python3-openpyxl is not installed");
        QProcess python;
        // The script prints each row as a Python tuple, where text has quotes and numbers have
        // none. Finding 1200 and 1225.5 unquoted therefore proves that the sums are stored as
        // numbers. D2 is the sum in the first row under the header.
        python.start(
            interpreter,
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "for r in ws.iter_rows(values_only=True): print(r)\n"
                            "print(ws['D2'].number_format, ws.freeze_panes, ws.auto_filter.ref)"),
             chosen_});
        // Gives false if Python did not start or is still running after 30 seconds; the exit code
        // is worth reading only after this.
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QString out = QString::fromUtf8(python.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral(
                     "('Per intestatario', 'COMUNE DI TORINO (c/c 2222)', 1, 1200, 1)")),
                 qPrintable(out));
        QVERIFY2(out.contains(
                     QStringLiteral("('Totale', 'dal 01/12/2026 al 31/12/2026', 2, 1225.5, 2)")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("\u20ac")) || out.contains(QStringLiteral("€")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("A2")),
                 qPrintable(out)); // the header stays in view
    }

    void csvExport()
    {
        chosen_ = app().path(QStringLiteral("dicembre.csv"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        summary_->findChild<QPushButton*>(QStringLiteral("EsportaBtn"))->click();
        const QByteArray bytes = BytesOf(chosen_);
        // The three bytes in front are the UTF-8 byte order mark, by which spreadsheets recognise
        // the encoding. The escape \xBF ends where it does because R is not a hex digit; a heading
        // starting with A to F would be taken into it.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFRaggruppamento;Voce;Bollettini;Somma;Stampati\r\n"));
        const QString text = QString::fromUtf8(bytes);
        // Sums are written with a decimal comma and in quotes, while the counts are bare and the
        // fields are parted by semicolons.
        QVERIFY2(text.contains(QStringLiteral("Per mese;dicembre 2026;2;\"1.225,50\";2\r\n")),
                 qPrintable(text));
        QVERIFY(text.contains(
            QStringLiteral("Per intestatario;ENEL ENERGIA (c/c 1111);1;\"25,50\";1\r\n")));
        // endsWith also shows that the total is the last line and that it is closed by CR LF like
        // the others.
        QVERIFY(text.endsWith(
            QStringLiteral("Totale;dal 01/12/2026 al 31/12/2026;2;\"1.225,50\";2\r\n")));
    }
};

QTEST_MAIN(TestSummaryWindow)
#include "tst_summary_window.moc"
