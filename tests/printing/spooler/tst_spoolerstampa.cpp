// STAMPA on the real main window with the default printer a CUPS queue (set
// up by test-spooler.sh): one job goes to the spooler, and the document it
// holds is the slip page laid out once, on A4 landscape with every box where
// the form has it, whatever paper the printer would choose by itself. The
// script then asks the spooler for the job's copies, orientation and paper.
#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "history/PendingPrints.h"
#include "history/SlipHistory.h"
#include "page/SlipLayout.h"
#include "printing/JobFollower.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "support/AppFixture.h"
#include "support/MessageTexts.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <cstdio>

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
    // Run by the script with the spooler's folder: each case sets up its own
    // default queue.
    void jobIsFollowedToItsEnd_data();
    void jobIsFollowedToItsEnd();
    void jobWaitingAtTheEndIsLookedUpAtTheNextStart();
    void twoProgramsOnOneRegisterRecordEachJobOnce();
    // The second program of the case above, run by it in its folder.
    void secondProgramFollowsTheJobs();
    void spoolerThatStopsAnsweringKeepsTheJob();
    void frozenSpoolerLeavesTheWindowAnswering_data();
    void frozenSpoolerLeavesTheWindowAnswering();
    void defaultPrinterIsFollowedWithoutARestart();
    void batchCancelledAtThePrinterNamesItsSlips();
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

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(20000) && process.exitCode() == 0;
    if (!ok)
        qWarning() << program << arguments << process.readAllStandardError();
    return ok;
}

// A default queue of the private spooler on this device, stopped or not,
// with these options.
bool DefaultQueue(const QString& name, const QString& device, bool stopped,
                  const QStringList& options = {})
{
    QStringList arguments{"-p", name, "-E", "-v", device, "-m", "raw"};
    for (const QString& option : options)
        arguments << "-o" << option;
    return Run(QStringLiteral("lpadmin"), arguments) &&
           Run(QStringLiteral("lpadmin"), {"-d", name}) &&
           (!stopped || Run(QStringLiteral("cupsdisable"), {name}));
}

// One saved slip in the register, loaded on screen and printed with two
// copies: the history knows it as slip 0.
void PrintSavedSlip(TMainFM& w)
{
    QTest::mouseClick(w.MostraBtn, Qt::LeftButton);
    QListView* list = w.ListBox1;
    const QRect place = list->visualRect(w.ListModel->index(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, place.center().y()));
    QCOMPARE(w.INTEST1->text(), QStringLiteral("ROSSI"));
    w.Edit3->setText(QStringLiteral("2"));
    QTest::mouseClick(w.StampaBtn, Qt::LeftButton);
}

QList<HistoryEntry> PrintsOf(const QString& registerPath)
{
    SlipHistory history(registerPath);
    QList<HistoryEntry> entries;
    history.entriesOf(0, entries);
    entries.removeIf([](const HistoryEntry& e) { return e.kind != HistoryKind::Stampa; });
    return entries;
}

void WriteOneSlip(const QString& registerPath)
{
    WriteRecords(
        registerPath,
        {RecordBytes::Live(
            "1", {{"CCNR", "1234"}, {"INTEST1", "ROSSI"}, {"IMPORTO", "10"}, {"CENTES", "00"}})});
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
    // Told where it went, in the title, for a moment.
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral(" - inviato a %1, 3 copie").arg(queue)),
             qPrintable(w.windowTitle()));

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
    // The queue's refusal in the spooler's words; the spooler gone, that no
    // print system answers. Either way, not the error that advises a restart.
    const QString told = Dialogs::history().first().text;
    QVERIFY2(told.contains(ok ? QStringLiteral("Il sistema di stampa non risponde")
                              : QStringLiteral("is not accepting jobs")) &&
                 told.contains(QStringLiteral("Il bollettino non è stato stampato.")),
             qPrintable(told));
    QVERIFY(!app.window().windowTitle().contains(QStringLiteral("inviato")));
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
    // The program has looked for its printer and found none, and says so.
    QVERIFY(report.printer().printerName().isEmpty());
    Dialogs::queueAnswer(DialogAnswer::Ok);
    FillAndPrint(app.window());
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().text,
             QStringLiteral("Non c'è nessuna stampante installata.\rIl bollettino non è stato "
                            "stampato."));
    Dialogs::clearHistory();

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
    w.CCNR->setText(QStringLiteral("1234567890")); // no blank form, no question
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

void TestSpoolerStampa::jobIsFollowedToItsEnd_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("held"); // the queue stopped, the job then cancelled or its printer gone
    QTest::addColumn<QString>("told");  // in the notice; empty: printed, nothing told
    QTest::addColumn<QString>("noted"); // in the history
    QTest::newRow("printed") << "ok.prn" << QStringList() << false << QString() << QString();
    QTest::newRow("cancelled") << "held.prn" << QStringList() << true
                               << QStringLiteral("è stata annullata")
                               << QStringLiteral("stampa annullata");
    // The printer removed while it holds the job: the spooler drops it.
    QTest::newRow("printer removed")
        << "removed.prn" << QStringList() << true << QStringLiteral("è stata persa")
        << QStringLiteral("stampa persa");
    // The printer jams: the spooler gives the job up, and the printer says
    // why.
    QTest::newRow("aborted") << "jam:/tray1"
                             << QStringList{QStringLiteral("printer-error-policy=abort-job")}
                             << false << QStringLiteral("Carta inceppata nel vassoio 1")
                             << QStringLiteral("stampa interrotta dal sistema di stampa");
}

// The history holds a print only once the printer has printed it; a job
// cancelled or given up brings a notice naming the slip and the printer's
// reason, and the history holds it as not printed.
void TestSpoolerStampa::jobIsFollowedToItsEnd()
{
    QFETCH(QString, device);
    QFETCH(QStringList, options);
    QFETCH(bool, held);
    QFETCH(QString, told);
    QFETCH(QString, noted);
    const bool cancel = held;
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    if (folder.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString queue = QStringLiteral("follow-") +
                          QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0);
    const bool remove = QByteArray(QTest::currentDataTag()).contains("removed");
    QVERIFY(DefaultQueue(
        queue, device.contains(u':') ? device : QStringLiteral("file://") + folder + u'/' + device,
        cancel, options));

    AppFixture app;
    WriteOneSlip(app.registerPath());
    TQRFM report;
    app.create().setReportForm(&report);
    app.window().JobsFollower->setPace(50, 60000);
    QVERIFY(app.start());
    PrintSavedSlip(app.window());
    QVERIFY(report.lastJobId() > 0);
    // Sent, not yet printed: kept beside the register.
    QVERIFY(PrintsOf(app.registerPath()).isEmpty() || !cancel);
    if (cancel) {
        QVERIFY(QFile::exists(PendingPrints::PathFor(app.registerPath())));
        QVERIFY(remove ? Run(QStringLiteral("lpadmin"), {"-x", queue})
                       : Run(QStringLiteral("cancel"), {QString::number(report.lastJobId())}));
    }
    if (!told.isEmpty())
        Dialogs::queueAnswer(DialogAnswer::Ok);
    QTRY_VERIFY_WITH_TIMEOUT(app.window().JobsFollower->waiting().empty(), 20000);
    const QList<HistoryEntry> prints = PrintsOf(app.registerPath());
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.first().printer, queue);
    QVERIFY(!QFile::exists(PendingPrints::PathFor(app.registerPath())));
    if (told.isEmpty()) {
        QVERIFY(Dialogs::history().isEmpty());
        QCOMPARE(prints.first().copies, 2);
        return;
    }
    QCOMPARE(prints.first().copies, 0);
    QVERIFY2(prints.first().note.startsWith(noted), qPrintable(prints.first().note));
    QCOMPARE(Dialogs::history().size(), 1);
    const QString notice = Dialogs::history().first().text;
    QVERIFY2(notice.contains(QStringLiteral("N. 0 (ROSSI)")) && notice.contains(queue) &&
                 notice.contains(told),
             qPrintable(notice));
    if (!cancel) // the printer's own reason
        QVERIFY2(notice.contains(QStringLiteral("la stampante dice")), qPrintable(notice));
}

// The program closed while the printer still holds the job: the next start
// asks how it ended, and the history has the print once it has printed.
void TestSpoolerStampa::jobWaitingAtTheEndIsLookedUpAtTheNextStart()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    if (folder.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString queue = QStringLiteral("follow-later");
    QVERIFY(DefaultQueue(queue, QStringLiteral("file://") + folder + QStringLiteral("/later.prn"),
                         true));

    AppFixture app;
    WriteOneSlip(app.registerPath());
    {
        TQRFM report;
        app.create().setReportForm(&report);
        QVERIFY(app.start());
        PrintSavedSlip(app.window());
        QVERIFY(report.lastJobId() > 0);
        app.destroy();
    }
    QVERIFY(PrintsOf(app.registerPath()).isEmpty());
    QVERIFY(QFile::exists(PendingPrints::PathFor(app.registerPath())));
    QVERIFY(Run(QStringLiteral("cupsenable"), {queue}));

    TQRFM report;
    app.create().setReportForm(&report);
    app.window().JobsFollower->setPace(50, 60000);
    QVERIFY(app.start());
    QTRY_COMPARE_WITH_TIMEOUT(PrintsOf(app.registerPath()).size(), 1, 20000);
    QCOMPARE(PrintsOf(app.registerPath()).first().copies, 2);
    QVERIFY(Dialogs::history().isEmpty());
    QTRY_VERIFY(!QFile::exists(PendingPrints::PathFor(app.registerPath())));
}

// Two programs open on one register, each following the job one of them
// sent: the print goes into the history once.
void TestSpoolerStampa::twoProgramsOnOneRegisterRecordEachJobOnce()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    if (folder.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString queue = QStringLiteral("follow-twice");
    QVERIFY(DefaultQueue(queue, QStringLiteral("file://") + folder + QStringLiteral("/twice.prn"),
                         true));

    AppFixture app;
    WriteOneSlip(app.registerPath());
    TQRFM report;
    app.create().setReportForm(&report);
    app.window().JobsFollower->setPace(50, 60000);
    QVERIFY(app.start());
    PrintSavedSlip(app.window());
    QVERIFY(report.lastJobId() > 0);
    QVERIFY(QFile::exists(PendingPrints::PathFor(app.registerPath())));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CH8BIS_SECOND_FOLDER"),
                       QFileInfo(app.registerPath()).absolutePath());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("secondProgramFollowsTheJobs")});
    QByteArray said;
    while (!said.contains("following") && second.waitForReadyRead(10000))
        said += second.readAllStandardOutput();
    QVERIFY2(said.contains("following"), said.constData());

    QVERIFY(Run(QStringLiteral("cupsenable"), {queue}));
    QVERIFY(second.waitForFinished(20000));
    said += second.readAllStandardOutput();
    QVERIFY2(second.exitCode() == 0, said.constData());
    QTRY_VERIFY_WITH_TIMEOUT(app.window().JobsFollower->waiting().empty(), 20000);
    QCOMPARE(PrintsOf(app.registerPath()).size(), 1);
    QCOMPARE(PrintsOf(app.registerPath()).first().copies, 2);
    QVERIFY(!QFile::exists(PendingPrints::PathFor(app.registerPath())));
}

void TestSpoolerStampa::secondProgramFollowsTheJobs()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SECOND_FOLDER");
    if (folder.isEmpty())
        QSKIP("run by twoProgramsOnOneRegisterRecordEachJobOnce");
    QDir::setCurrent(folder);
    TQRFM report;
    TMainFM w({[] {}, QDir(folder).filePath(QStringLiteral("Allinea.ini")), {}});
    w.setReportForm(&report);
    w.JobsFollower->setPace(50, 60000);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(!w.JobsFollower->waiting().empty(), 10000);
    std::fputs("following\n", stdout);
    std::fflush(stdout);
    QTRY_VERIFY_WITH_TIMEOUT(w.JobsFollower->waiting().empty(), 20000);
}

// A spooler frozen while it holds the job: the window keeps answering, a
// notice says the print system does not answer, and the print goes into
// the history once it answers again.
void TestSpoolerStampa::spoolerThatStopsAnsweringKeepsTheJob()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    bool ok = false;
    const qint64 spooler = qEnvironmentVariableIntValue("CH8BIS_SPOOLER_PID", &ok);
    if (folder.isEmpty() || !ok)
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString queue = QStringLiteral("follow-frozen");
    QVERIFY(DefaultQueue(queue, QStringLiteral("file://") + folder + QStringLiteral("/frozen.prn"),
                         true));

    AppFixture app;
    WriteOneSlip(app.registerPath());
    TQRFM report;
    app.create().setReportForm(&report);
    app.window().JobsFollower->setPace(50, 500);
    QVERIFY(app.start());
    PrintSavedSlip(app.window());
    QVERIFY(report.lastJobId() > 0);
    ::kill(static_cast<pid_t>(spooler), SIGSTOP);
    const auto thaw = qScopeGuard([&] { ::kill(static_cast<pid_t>(spooler), SIGCONT); });
    Dialogs::queueAnswer(DialogAnswer::Ok);
    // The window answers meanwhile: its own timers come round.
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(Dialogs::history().size(), 1, 20000);
    QVERIFY(turns > 10);
    QVERIFY2(Dialogs::history().first().text.contains(QStringLiteral("non risponde")),
             qPrintable(Dialogs::history().first().text));
    QVERIFY(PrintsOf(app.registerPath()).isEmpty());
    QVERIFY(QFile::exists(PendingPrints::PathFor(app.registerPath())));

    ::kill(static_cast<pid_t>(spooler), SIGCONT);
    QVERIFY(Run(QStringLiteral("cupsenable"), {queue}));
    QTRY_COMPARE_WITH_TIMEOUT(PrintsOf(app.registerPath()).size(), 1, 20000);
    QCOMPARE(PrintsOf(app.registerPath()).first().copies, 2);
}

void TestSpoolerStampa::frozenSpoolerLeavesTheWindowAnswering_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("notPrinted");
    QTest::newRow("STAMPA") << "stampa"
                            << "Il bollettino non è stato stampato.";
    QTest::newRow("batch") << "batch"
                           << "Il modulo non è stato inviato alla stampante.";
    QTest::newRow("calibration sheet") << "calibration"
                                       << "Il foglio di prova non è stato stampato.";
}

// The print system hangs (its daemon stopped): every print asks it in the
// background, the window keeps answering, and after a few seconds the
// notice says the print system does not answer. Nothing goes into the
// history, nothing waits to be followed.
void TestSpoolerStampa::frozenSpoolerLeavesTheWindowAnswering()
{
    QFETCH(QString, road);
    QFETCH(QString, notPrinted);
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    bool ok = false;
    const qint64 spooler = qEnvironmentVariableIntValue("CH8BIS_SPOOLER_PID", &ok);
    if (folder.isEmpty() || !ok)
        QSKIP("needs the private spooler of test-spooler.sh");
    QVERIFY(DefaultQueue(QStringLiteral("frozen-window"),
                         QStringLiteral("file://") + folder + QStringLiteral("/frozen-window.prn"),
                         true));

    AppFixture app;
    WriteOneSlip(app.registerPath());
    TQRFM report;
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    // The spooler hangs once the program is up.
    QTRY_VERIFY(report.printerMade());
    TMainFM& w = app.window();
    w.CCNR->setText(QStringLiteral("1234567890"));
    w.IMPORTO->setText(QStringLiteral("12345"));

    ::kill(static_cast<pid_t>(spooler), SIGSTOP);
    const auto thaw = qScopeGuard([&] { ::kill(static_cast<pid_t>(spooler), SIGCONT); });
    Dialogs::queueAnswer(DialogAnswer::Ok);
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(20);
    QElapsedTimer clock;
    clock.start();
    if (road == QLatin1String("stampa"))
        QTest::mouseClick(w.StampaBtn, Qt::LeftButton);
    else if (road == QLatin1String("batch"))
        w.PrintSlips({0});
    else
        w.PrintCalibrationSheet();
    const qint64 waited = clock.elapsed();

    QCOMPARE(Dialogs::history().size(), 1);
    const QString text = Dialogs::history().first().text;
    QVERIFY2(text.contains(QStringLiteral("Il sistema di stampa non risponde")), qPrintable(text));
    QVERIFY2(text.contains(notPrinted), qPrintable(text));
    // Its timers came round all the while the print system was asked.
    QVERIFY2(turns >= waited / 20 / 2,
             qPrintable(QStringLiteral("%1 turns in %2 ms").arg(turns).arg(waited)));
    QVERIFY(waited > 1000);
    QVERIFY(PrintsOf(app.registerPath()).isEmpty());
    QCOMPARE(report.lastJobId(), 0);
}

// The office makes another printer the default, then removes it, while the
// program stays open: each STAMPA goes to the default of the moment.
void TestSpoolerStampa::defaultPrinterIsFollowedWithoutARestart()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    if (folder.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString first = QStringLiteral("office-first");
    const QString second = QStringLiteral("office-second");
    QVERIFY(
        DefaultQueue(second, QStringLiteral("file://") + folder + QStringLiteral("/2.prn"), true));
    QVERIFY(
        DefaultQueue(first, QStringLiteral("file://") + folder + QStringLiteral("/1.prn"), true));

    AppFixture app;
    TQRFM report;
    app.create().setReportForm(&report);
    QVERIFY(app.start());
    TMainFM& w = app.window();
    const auto printedOn = [&] {
        const int before = report.lastJobId();
        FillAndPrint(w);
        return report.lastJobId() > before ? report.printer().printerName() : QString();
    };
    QCOMPARE(printedOn(), first);
    QVERIFY(Run(QStringLiteral("lpadmin"), {"-d", second}));
    QCOMPARE(printedOn(), second);
    QVERIFY(Run(QStringLiteral("lpadmin"), {"-x", second}));
    const QString after = printedOn();
    QVERIFY2(!after.isEmpty() && after != second, qPrintable(after));
    QVERIFY(Dialogs::history().isEmpty());
}

// A batch cancelled at the printer: the notice names its slips, and each
// slip's history holds it as not printed.
void TestSpoolerStampa::batchCancelledAtThePrinterNamesItsSlips()
{
    const QString folder = qEnvironmentVariable("CH8BIS_SPOOLER_DIR");
    if (folder.isEmpty())
        QSKIP("needs the private spooler of test-spooler.sh");
    const QString queue = QStringLiteral("follow-batch");
    QVERIFY(DefaultQueue(queue, QStringLiteral("file://") + folder + QStringLiteral("/batch.prn"),
                         true));
    AppFixture app;
    WriteRecords(app.registerPath(),
                 {RecordBytes::Live("1", {{"CCNR", "1111"}, {"INTEST1", "ROSSI"}}),
                  RecordBytes::Live("2", {{"CCNR", "2222"}, {"INTEST1", "BIANCHI"}})});
    TQRFM report;
    app.create().setReportForm(&report);
    app.window().JobsFollower->setPace(50, 60000);
    QVERIFY(app.start());
    TMainFM& w = app.window();
    w.RegistroBtn->click();
    w.SelezionaTuttiBtn->click();
    Dialogs::queueAnswer(DialogAnswer::Ok); // the forms are in
    w.StampaSelBtn->click();
    QVERIFY(report.lastJobId() > 0);
    QCOMPARE(w.JobsFollower->waiting().size(), std::size_t(1));
    QVERIFY(Run(QStringLiteral("cancel"), {QString::number(report.lastJobId())}));
    Dialogs::queueAnswer(DialogAnswer::Ok); // the notice read
    QTRY_VERIFY_WITH_TIMEOUT(w.JobsFollower->waiting().empty(), 20000);
    QCOMPARE(Dialogs::history().size(), 2);
    const QString notice = Dialogs::history().last().text;
    QVERIFY2(notice.contains(QStringLiteral("dei 2 bollettini N. 0 (ROSSI), N. 1 (BIANCHI)")) &&
                 notice.contains(QStringLiteral("risultano non stampati")),
             qPrintable(notice));
    for (qint64 slip : {0, 1}) {
        SlipHistory history(app.registerPath());
        QList<HistoryEntry> entries;
        QVERIFY(history.entriesOf(slip, entries));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().printKind, PrintKind::Serie);
        QCOMPARE(entries.first().copies, 0);
    }
}

QTEST_MAIN(TestSpoolerStampa)
#include "tst_spoolerstampa.moc"
