// STAMPA on the real main window with the default printer a CUPS queue (set
// up by test-spooler.sh): one job goes to the spooler, and the document it
// holds is the slip page laid out once, on A4 landscape with every box where
// the form has it, whatever paper the printer would choose by itself. The
// script then asks the spooler for the job's copies, orientation and paper.
#include "report/PdfWords.h"
#include "report/QREPU.h"
#include "report/SlipLayout.h"
#include "report/SlipPreviewWindow.h"
#include "support/AppFixture.h"
#include "support/MessageTexts.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <csignal>

class TestSpoolerStampa : public QObject
{
    Q_OBJECT
private slots:
    void stampaSendsOneJobToTheDefaultQueue();
    // Run by the script once the queue rejects jobs, and once more with the
    // spooler's process id, which the test ends after the window is up.
    void refusedJobShowsTheErrorMessage();
    // Run by the script with the queue's device; the test installs the
    // queue once the program is up.
    void printerInstalledAfterTheStartPrints();
    void registerRefusedInThePrinterSetupLeavesTheQueue();
};

namespace {

void FillAndPrint(TMainFM& w)
{
    w.CCNR->setText(QStringLiteral("1234567890"));
    w.IMPORTO->setText(QStringLiteral("12345"));
    w.CENTES->setText(QStringLiteral("67"));
    w.INTEST1->setText(QStringLiteral("ROSSI"));
    w.Edit3->setText(QStringLiteral("3"));
    QTest::mouseClick(w.StampaBtn, Qt::LeftButton);
}

// Ends the spooler and waits until it is gone, socket and all.
void EndSpooler(qint64 pid)
{
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0 ||
                                 !QFileInfo::exists(qEnvironmentVariable("CUPS_SERVER")),
                             10000);
}

} // namespace

void TestSpoolerStampa::stampaSendsOneJobToTheDefaultQueue()
{
    const QString queue = qEnvironmentVariable("CH8BIS_SPOOLER_QUEUE");
    const QString spool = qEnvironmentVariable("CH8BIS_SPOOL_DIR");
    if (queue.isEmpty() || spool.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), queue);

    // The script may have sent jobs to other queues of the spooler before.
    const QDir spoolDir(spool);
    const QStringList before = spoolDir.entryList({QStringLiteral("d*")}, QDir::Files);

    AppFixture app;
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::jobSent);
    QCOMPARE(report.printer().printerName(), queue);
    QCOMPARE(report.printer().outputFormat(), QPrinter::NativeFormat);
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    TMainFM& w = app.window();
    FillAndPrint(w);

    QCOMPARE(jobs.count(), 1);
    QVERIFY(Dialogs::history().isEmpty());

    // The spooled document: written before the spooler answers the job.
    QStringList documents = spoolDir.entryList({QStringLiteral("d*")}, QDir::Files);
    for (const QString& earlier : before)
        documents.removeOne(earlier);
    QCOMPARE(documents.size(), 1);
    const QList<PdfPage> pages = ReadPdfWords(spoolDir.filePath(documents.first()));
    QCOMPARE(pages.size(), 1); // the copies are the spooler's to make
    QCOMPARE(pages.first().matching(QStringLiteral("1234567890")).size(), 2);
    QCOMPARE(pages.first().matching(QStringLiteral("ROSSI")).size(), 2);
    // A4 landscape in the document itself: 297 x 210 mm.
    const QSizeF size = pages.first().size;
    QVERIFY2(qAbs(size.width() - 297 * PointsPerMm) < 1 &&
                 qAbs(size.height() - 210 * PointsPerMm) < 1,
             qPrintable(QStringLiteral("page %1 x %2 pt").arg(size.width()).arg(size.height())));
    // The account on both halves where the form's boxes are, measured from
    // the sheet's edges, with no correction saved.
    const QList<PdfWord> accounts = pages.first().matching(QStringLiteral("1234567890"));
    for (const char* name : {"QRCCNR1", "QRCCNR11"}) {
        const SlipLabelInfo& info = SlipLabelTable()[std::size_t(SlipLabelIndex(name))];
        const double left = 5 + info.baseLeft * 25.4 / 96;
        const double top = 5 + info.baseTop * 25.4 / 96;
        const bool placed = std::any_of(accounts.begin(), accounts.end(), [&](const PdfWord& w) {
            return qAbs(w.xMin / PointsPerMm - left) < 0.1 &&
                   qAbs(w.yMin / PointsPerMm - top) < 0.1;
        });
        QVERIFY2(placed, qPrintable(QStringLiteral("%1 not at %2, %3 mm")
                                        .arg(QString::fromLatin1(name))
                                        .arg(left)
                                        .arg(top)));
    }
}

void TestSpoolerStampa::refusedJobShowsTheErrorMessage()
{
    const QString queue = qEnvironmentVariable("CH8BIS_SPOOLER_QUEUE");
    if (queue.isEmpty() || qEnvironmentVariableIsEmpty("CH8BIS_SPOOLER_REFUSES"))
        QSKIP("needs the refusing spooler of test-spooler.sh");

    AppFixture app;
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::jobSent);
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    // The program has found its printer before the print system goes.
    QCOMPARE(report.printer().printerName(), queue);
    bool ok = false;
    const qint64 spooler = qEnvironmentVariableIntValue("CH8BIS_SPOOLER_PID", &ok);
    if (ok)
        EndSpooler(spooler);

    Dialogs::queueAnswer(DialogAnswer::Ok);
    FillAndPrint(app.window());
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Error);
    QCOMPARE(Dialogs::history().first().text, MessageTexts::Failure);
}

void TestSpoolerStampa::printerInstalledAfterTheStartPrints()
{
    const QString queue = qEnvironmentVariable("CH8BIS_SPOOLER_QUEUE");
    const QString device = qEnvironmentVariable("CH8BIS_SPOOLER_DEVICE");
    const QString spool = qEnvironmentVariable("CH8BIS_SPOOL_DIR");
    if (queue.isEmpty() || device.isEmpty() || spool.isEmpty())
        QSKIP("needs the spooler without printers of test-spooler.sh");
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());

    AppFixture app;
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::jobSent);
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    // The program has looked for its printer and found none.
    QVERIFY(report.printer().printerName().isEmpty());

    // The office plugs its printer in and installs it, the program still open.
    const auto admin = [](const QStringList& arguments) {
        QProcess lpadmin;
        lpadmin.start(QStringLiteral("lpadmin"), arguments);
        return lpadmin.waitForFinished(20000) && lpadmin.exitCode() == 0;
    };
    QVERIFY(admin({"-p", queue, "-E", "-v", device, "-m", "raw"}));
    QVERIFY(admin({"-d", queue}));
    QProcess stop;
    stop.start(QStringLiteral("cupsdisable"), {queue});
    QVERIFY(stop.waitForFinished(20000) && stop.exitCode() == 0);

    Dialogs::queueAnswer(DialogAnswer::Ok); // should a message come, the test goes on
    FillAndPrint(app.window());
    QVERIFY(Dialogs::history().isEmpty());
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(report.printer().printerName(), queue);
    const QStringList documents = QDir(spool).entryList({QStringLiteral("d*")}, QDir::Files);
    QCOMPARE(documents.size(), 1);
    const QList<PdfPage> pages = ReadPdfWords(QDir(spool).filePath(documents.first()));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().matching(QStringLiteral("ROSSI")).size(), 2);
}

// The register chosen as the file to print to in the preview's printer
// setup is refused; STAMPA then prints on the queue it printed on before.
void TestSpoolerStampa::registerRefusedInThePrinterSetupLeavesTheQueue()
{
    const QString queue = qEnvironmentVariable("CH8BIS_SPOOLER_QUEUE");
    const QString spool = qEnvironmentVariable("CH8BIS_SPOOL_DIR");
    if (queue.isEmpty() || spool.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QStringList before = QDir(spool).entryList({QStringLiteral("d*")}, QDir::Files);
    AppFixture app;
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::jobSent);
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    TMainFM& w = app.window();
    w.INTEST1->setText(QStringLiteral("ROSSI"));
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QTest::mouseClick(w.SalvaBtn, Qt::LeftButton);
    const QByteArray saved = BytesOf(app.registerPath());
    QVERIFY(!saved.isEmpty());

    QTimer::singleShot(0, &report, [&] {
        SlipPreviewWindow* preview = report.previewWindow();
        WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            QVERIFY(printers);
            printers->setCurrentIndex(printers->count() - 1); // printing to a file
            dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(app.registerPath());
            QTimer::singleShot(100, dialog, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            dialog->accept();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        preview->setupAction->trigger();
        preview->close();
    });
    QTest::mouseClick(w.PreviewBtn, Qt::LeftButton);
    QCOMPARE(Dialogs::history().size(), 2);
    QCOMPARE(Dialogs::history().last().kind, DialogKind::Notice);

    w.INTEST1->setText(QStringLiteral("ROSSI"));
    QTest::mouseClick(w.StampaBtn, Qt::LeftButton);
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(BytesOf(app.registerPath()), saved);
    QCOMPARE(report.printer().printerName(), queue);
    QStringList documents = QDir(spool).entryList({QStringLiteral("d*")}, QDir::Files);
    for (const QString& earlier : before)
        documents.removeOne(earlier);
    QCOMPARE(documents.size(), 1);
    const QList<PdfPage> pages = ReadPdfWords(QDir(spool).filePath(documents.first()));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().matching(QStringLiteral("ROSSI")).size(), 2);
    const QSizeF size = pages.first().size;
    QVERIFY(qAbs(size.width() - 297 * PointsPerMm) < 1);
}

QTEST_MAIN(TestSpoolerStampa)
#include "tst_spoolerstampa.moc"
