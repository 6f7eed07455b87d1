// The report form on its own: the print job as a printer would get it, the
// progress window, and the preview window's tools.
#include "PdfWords.h"
#include "report/QREPU.h"
#include "report/SlipPainter.h"
#include "report/SlipPreviewWindow.h"
#include "shell/MessageDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `check` on the next turn of the event loop, when a window opened by
// the call under test is up; the preview is closed after it even when a
// check fails, so that the call under test returns.
void WhenUp(TQRFM& form, std::function<void()> check)
{
    // Preview does not return until its window closes, so the check has to be queued before the
    // call and run from the event loop inside it. The form is held by reference and must outlive
    // that turn of the loop.
    QTimer::singleShot(0, qApp, [&form, check = std::move(check)] {
        // Made before the check runs, so it acts on every way out of it. A check may have closed
        // the window already, and previewWindow() is null by then.
        const auto closing = qScopeGuard([&form] {
            if (form.previewWindow())
                form.previewWindow()->close();
        });
        check();
    });
}

} // namespace

// Each test builds its own form. What they share is the folder behind jobFile() and the state kept
// by Dialogs, and init() clears both the job file and that state.
class TestReportForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, and again before each data row.
    void init();
    void startsWithA4LandscapeAndOneCopy();
    void noPrinterPrintsAndShowsNothing();
    void noPrinterStillPrintsToAChosenFile();
    void jobAsksForCopiesOnA4Landscape_data();
    void jobAsksForCopiesOnA4Landscape();
    void progressWindowShowsWhileTheJobIsMade();
    void cancelSendsNoJob();
    void previewIsMaximisedAndNotModal();
    void previewPrintsTheLabelsAsTheyAreNow();
    void previewSavesTheSamePageAsPdf();
    void printerSetupIsPresetAndKept();

private:
    // The same path for every test, in a folder that lives as long as the test object.
    QString jobFile() const { return dir_.filePath(QStringLiteral("job.pdf")); }
    QTemporaryDir dir_;
};

void TestReportForm::init()
{
    // A page left by an earlier test would be read as the new job, and would fail
    // cancelSendsNoJob, which expects no file at all.
    QFile::remove(jobFile());
    Dialogs::clearQueue();
    Dialogs::clearHistory();
}

void TestReportForm::startsWithA4LandscapeAndOneCopy()
{
    TQRFM form;
    QCOMPARE(form.objectName(), QStringLiteral("QRFM"));
    QVERIFY(!form.isVisible());
    const QPageLayout layout = form.printer().pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    // With full-page mode the origin is the sheet's corner and not the printer's margin. The
    // positions measured in the later tests depend on it.
    QCOMPARE(layout.mode(), QPageLayout::FullPageMode);
    QCOMPARE(form.printer().copyCount(), 1);
    // Every label at its base position, no captions.
    QCOMPARE(form.page()["QRCCNR11"].left, qint64(604));
    QVERIFY(form.page()["QRCCNR11"].caption.isEmpty());
}

void TestReportForm::noPrinterPrintsAndShowsNothing()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    int shown = 0;
    // Counts instead of looking for a window afterwards, since a progress window that opened and
    // closed within Print would leave no trace.
    connect(&form, &TQRFM::progressShown, this, [&] { ++shown; });
    form.page()["QRCCNR1"].caption = QStringLiteral("123");
    form.Print();
    QCOMPARE(shown, 0);
    QCOMPARE(jobs.count(), 0);
    // Qt lists hidden top-level widgets here too, so the limit is one and not zero.
    QVERIFY(QApplication::topLevelWidgets().size() <= 1);
}

void TestReportForm::noPrinterStillPrintsToAChosenFile()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    // What the printer setup stores when the user picks printing to a file.
    form.printer().setOutputFileName(jobFile());
    form.page()["QRCCNR1"].caption = QStringLiteral("1234567890");
    form.Print();
    QCOMPARE(jobs.count(), 1);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    // Once, not twice: only one of the form's two account labels was given a caption.
    QCOMPARE(pages.first().matching(QStringLiteral("1234567890")).size(), 1);
}

void TestReportForm::jobAsksForCopiesOnA4Landscape_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

void TestReportForm::jobAsksForCopiesOnA4Landscape()
{
    QFETCH(int, copies);
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    // With a file path set, Print writes there, so this test needs no skip for machines with or
    // without a printer. The second member, empty here, is the function that asks for a PDF's
    // path.
    form.setOutput({jobFile(), {}});
    form.page()["QRCCNR1"].caption = QStringLiteral("1234567890");
    form.setCopies(copies);
    form.Print();
    QCOMPARE(jobs.count(), 1);

    // The driver gets the copies as a count: the page is laid out once.
    QCOMPARE(form.printer().copyCount(), copies);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().size.width() > pages.first().size.height());
    // 297 mm at 72 points to the inch: 297 / 25.4 * 72 = 841.9 points.
    QVERIFY(qAbs(pages.first().size.width() - 842) < 1);
    // Full-page mode: measured from the sheet's corner.
    const QList<PdfWord> words = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(words.size(), 1);
    // The label's base position is in 96ths of an inch, after an edge of 5 mm: 5 + 102 * 25.4 / 96
    // = 31.99 mm across. Downwards it is 5 + 3 * 25.4 / 96 = 5.79 mm.
    QVERIFY(qAbs(words.first().xMin / PointsPerMm - 31.99) < 0.1);
    QVERIFY(qAbs(words.first().yMin / PointsPerMm - 5.79) < 0.1);
}

void TestReportForm::progressWindowShowsWhileTheJobIsMade()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    // A QPointer turns null when its widget is destroyed, so the list shows both that a window was
    // opened and that it has gone.
    QList<QPointer<QWidget>> watched;
    form.setWindowWatcher([&](QWidget* window) { watched.append(window); });
    bool visibleWithCancel = false;
    // Sender and receiver are in one thread, so this runs inside Print, while the window is still
    // up. After Print returns it would be too late to look.
    connect(&form, &TQRFM::progressShown, this, [&](QWidget* progress) {
        visibleWithCancel = progress->isVisible() &&
                            progress->findChild<QAbstractButton*>(QStringLiteral("AnnullaBtn"));
    });
    form.Print();
    QVERIFY(visibleWithCancel);
    QCOMPARE(watched.size(), 1);
    // Closed and gone once the job is handed over.
    QTRY_VERIFY(watched.first().isNull());
    QCOMPARE(jobs.count(), 1);
}

void TestReportForm::cancelSendsNoJob()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    // The click is delivered at once, within the signal, so the cancel is in place before Print
    // goes on to hand over the job.
    connect(&form, &TQRFM::progressShown, this, [](QWidget* progress) {
        QTest::mouseClick(progress->findChild<QAbstractButton*>(QStringLiteral("AnnullaBtn")),
                          Qt::LeftButton);
    });
    form.Print();
    QCOMPARE(jobs.count(), 0);
    QVERIFY(!QFile::exists(jobFile()));
}

void TestReportForm::previewIsMaximisedAndNotModal()
{
    TQRFM form;
    QList<QPointer<QWidget>> watched;
    form.setWindowWatcher([&](QWidget* window) { watched.append(window); });
    // A failed check inside the lambda leaves only the lambda. This stays false then, and also if
    // the lambda never ran.
    bool checked = false;
    WhenUp(form, [&] {
        SlipPreviewWindow* preview = form.previewWindow();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QCOMPARE(preview->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(watched.size(), 1);
        QCOMPARE(watched.first().data(), preview);
        // Its own tools; nothing that could turn the page.
        for (const char* name : {"ZoomInAction", "ZoomOutAction", "FitWidthAction", "FitPageAction",
                                 "StampaAction", "SetupAction", "SalvaPdfAction"})
            QVERIFY2(preview->findChild<QAction*>(QString::fromLatin1(name)), name);
        const double zoom = preview->view()->zoomFactor();
        preview->zoomInAction->trigger();
        QVERIFY(preview->view()->zoomFactor() > zoom);
        checked = true;
    });
    form.Preview(); // returns once the window has closed
    QVERIFY(checked);
    // Tested without waiting: the window must be destroyed, not just hidden, by the time Preview
    // returns.
    QVERIFY(watched.first().isNull());
    QVERIFY(!form.previewWindow());
}

void TestReportForm::previewPrintsTheLabelsAsTheyAreNow()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    form.setCopies(2);
    form.page()["QRINTEST1"].caption = QStringLiteral("PRIMA");
    WhenUp(form, [&] {
        // Changed while the preview is open: the print takes the labels as they are.
        form.page()["QRINTEST1"].caption = QStringLiteral("DOPO");
        form.previewWindow()->printAction->trigger();
    });
    form.Preview();
    QCOMPARE(jobs.count(), 1);
    // The count set on the form before the preview opened also holds for a job started from the
    // preview.
    QCOMPARE(form.printer().copyCount(), 2);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().matching(QStringLiteral("DOPO")).size(), 1);
    QVERIFY(!pages.first().contains(QStringLiteral("PRIMA")));
}

void TestReportForm::previewSavesTheSamePageAsPdf()
{
    TQRFM form;
    // Chosen without a suffix; the page is looked for below under the name with .pdf added.
    const QString chosen = dir_.filePath(QStringLiteral("bollettino"));
    form.setOutput({QString(), [&](QWidget*) { return chosen; }});
    form.page()["QRCCNR11"].caption = QStringLiteral("1234567890");
    // The corrections are text, the vertical one first, in the same units as the labels' base
    // positions.
    PlaceSlipLabels(form.page(), QStringLiteral("-10"), QStringLiteral("80"));
    WhenUp(form, [&] { form.previewWindow()->savePdfAction->trigger(); });
    form.Preview();
    const QList<PdfPage> pages = ReadPdfWords(chosen + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().size.width() > pages.first().size.height());
    const QList<PdfWord> words = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(words.size(), 1);
    // Base left 604 plus the correction 80 gives 684, which is 180.98 mm, or 185.98 mm with the 5
    // mm edge.
    QVERIFY(qAbs(words.first().xMin / PointsPerMm - (5 + 684 * 25.4 / 96)) < 0.1);
    // Base top 3 with the correction -10 gives -7, above the 5 mm edge but still on the sheet: 5 -
    // 1.85 = 3.15 mm.
    QVERIFY(qAbs(words.first().yMin / PointsPerMm - (5 - 7 * 25.4 / 96)) < 0.1);
}

void TestReportForm::printerSetupIsPresetAndKept()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    form.setCopies(3);
    // No dialog shows -1 copies, so this value left over means the dialog was never reached.
    int presetCopies = -1;
    WhenUp(form, [&] {
        // The setup dialog is modal and holds up the trigger below until it is answered. The
        // answer must therefore be queued first, to run in the dialog's own event loop.
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // A failed check would otherwise leave the dialog open and the test waiting in it.
            // After accept() the dialog is hidden and nothing is rejected.
            const auto answered = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            // The dialog works on the form's own printer, not on a copy, which is how its choices
            // reach later jobs.
            QCOMPARE(dialog->printer(), &form.printer());
            auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
            QVERIFY(copies);
            presetCopies = copies->value();
            copies->setValue(5);
            dialog->accept();
        });
        form.previewWindow()->setupAction->trigger();
    });
    form.Preview();
    QCOMPARE(presetCopies, 3);
    // Kept for the rest of the run, and used by the next job.
    QCOMPARE(form.printer().copyCount(), 5);
    QCOMPARE(form.printer().pageLayout().orientation(), QPageLayout::Landscape);
    // The count of one below also shows that accepting the setup sent no job by itself.
    form.Print();
    QCOMPARE(jobs.count(), 1);
}

// The forms and dialogs are widgets, so a full QApplication is needed here.
QTEST_MAIN(TestReportForm)
#include "tst_reportform.moc"
