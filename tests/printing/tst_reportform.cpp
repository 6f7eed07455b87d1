// The report form on its own: the print job as a printer would get it, the
// progress window, and the preview window's tools.
#include "page/CalibrationSheet.h"
#include "page/SlipPainter.h"
#include "printing/BatchPrint.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ItalianTranslations.h"
#include "shell/MessageDialogs.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/SlipPageLabels.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <QWindow>

namespace {

// Runs `check` on the next turn of the event loop, when a window opened by
// the call under test is up; the preview is closed after it even when a
// check fails, so that the call under test returns.
void WhenUp(TQRFM& form, std::function<void()> check)
{
    // The zero timer fires once Preview() runs its own event loop, so each test calls this first
    // and Preview() afterwards. The lambda holds the form by reference, so the form must live
    // until Preview() has returned.
    QTimer::singleShot(0, qApp, [&form, check = std::move(check)] {
        // The guard is set before the check because a failing QVERIFY inside the lambda returns
        // from the lambda alone, not from the test. It asks for the window again, since the check
        // may have closed it already.
        const auto closing = qScopeGuard([&form] {
            if (form.previewWindow())
                form.previewWindow()->close();
        });
        check();
    });
}

} // namespace

// QtTest calls the private slots in the order declared, with init() before each test and before
// each row of a test that has a _data partner. Every test builds a form of its own; the folder in
// dir_ lasts for the whole run, so files made by one test or row are still there for the next.
class TestReportForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void startsWithA4LandscapeAndOneCopy();
    void noPrinterPrintsAndShowsNothing();
    void noPrinterStillPrintsToAChosenFile();
    void jobAsksForCopiesOnA4Landscape_data();
    void jobAsksForCopiesOnA4Landscape();
    void progressWindowShowsWhileTheJobIsMade();
    void cancelSendsNoJob_data();
    void cancelSendsNoJob();
    void previewIsMaximisedAndNotModal();
    void previewPrintsTheLabelsAsTheyAreNow();
    void previewSavesTheSamePageAsPdf();
    void previewShowsThePageThatPrints();
    void savePdfAsksBeforeReplacing_data();
    void savePdfAsksBeforeReplacing();
    void savePdfSaysWhatFailed_data();
    void savePdfSaysWhatFailed();
    void printToAFullDiskIsNoPrint();
    void toolbarShowsTheDotsOfItsDialogs();
    void printerSetupIsPresetAndKept();
    void printerSetupSpeaksItalian();
    void pdfFileDialogSpeaksItalian();

private:
    // One fixed name for the printed job, so a test that prints and the one after it use the same
    // file; init() clears it in between.
    QString jobFile() const { return dir_.filePath(QStringLiteral("job.pdf")); }
    QTemporaryDir dir_;
};

void TestReportForm::init()
{
    // Without this a job from an earlier test could pass for the one under test, and
    // cancelSendsNoJob() could not prove that no file was written. The result is ignored because
    // the file is often not there.
    QFile::remove(jobFile());
    // The dialog queue and history are shared by the whole program, not kept by a form. An answer
    // left unused would be given to a later test's dialog, and old entries would upset the history
    // counts.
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
    // In full-page mode the origin is the corner of the sheet and not of the printable area, which
    // the millimetre checks on the printed words rely on.
    QCOMPARE(layout.mode(), QPageLayout::FullPageMode);
    QCOMPARE(form.printer().copyCount(), 1);
    // Every label at its base position, no captions.
    QCOMPARE(Label(form.page(), "QRCCNR11").left, qint64(604));
    // An empty caption is the starting state that lets the other tests fill in just the label they
    // look for.
    QVERIFY(Label(form.page(), "QRCCNR11").caption.isEmpty());
}

void TestReportForm::noPrinterPrintsAndShowsNothing()
{
    // With a printer installed, Print() would have somewhere to send the job, and the counts below
    // would no longer hold.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here");
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    int shown = 0;
    connect(&form, &TQRFM::progressShown, this, [&] { ++shown; });
    Label(form.page(), "QRCCNR1").caption = QStringLiteral("123");
    form.Print();
    QCOMPARE(shown, 0);
    QCOMPARE(jobs.count(), 0);
    // topLevelWidgets() lists hidden windows too, so a progress window left behind without being
    // shown would also be counted.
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
    // The progress is on the screen before the job begins: a window closed
    // unseen takes with it the keyboard handed to it meanwhile.
    bool onScreen = false;
    // The signal is emitted from within Print(), and the lambda runs at once, so what it stores
    // describes the moment just before the job is made and is complete when Print() returns.
    connect(&form, &TQRFM::progressShown, this, [&](QWidget* progress) {
        // isExposed() asks whether the window system really shows the window, while isVisible()
        // would be true as soon as show() was called. The handle is tested first because a widget
        // has none until its native window exists.
        onScreen = progress->windowHandle() && progress->windowHandle()->isExposed();
    });
    Label(form.page(), "QRCCNR1").caption = QStringLiteral("1234567890");
    form.Print();
    QCOMPARE(jobs.count(), 1);
    QVERIFY(onScreen);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    // The size is compared first because first() must not be called on an empty list; a failed
    // comparison leaves the test here.
    QCOMPARE(pages.size(), 1);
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
    // The first value is the file that takes the print job. The second is the function asked for a
    // PDF name when saving from the preview, left empty where a test doesn't save.
    form.setOutput({jobFile(), {}});
    Label(form.page(), "QRCCNR1").caption = QStringLiteral("1234567890");
    form.setCopies(copies);
    form.Print();
    QCOMPARE(jobs.count(), 1);

    // The driver gets the copies as a count: the page is laid out once.
    QCOMPARE(form.printer().copyCount(), copies);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    // Holds for the row with three copies too: three laid-out pages here would make a driver that
    // also honours the count print nine sheets.
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().size.width() > pages.first().size.height());
    // The long side of A4 is 297 mm, and 297 / 25.4 * 72 gives 841.89 points, within one point of
    // 842.
    QVERIFY(qAbs(pages.first().size.width() - 842) < 1);
    // Full-page mode: measured from the sheet's corner.
    const QList<PdfWord> words = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(words.size(), 1);
    // Seen as 5 mm plus a distance at 96 dots an inch, as in the saved PDF's test, 31.99 mm is 102
    // dots: 5 + 102 * 25.4 / 96 = 31.99. In the same way 5.79 mm down is 3 dots.
    QVERIFY(qAbs(words.first().xMin / PointsPerMm - 31.99) < 0.1);
    QVERIFY(qAbs(words.first().yMin / PointsPerMm - 5.79) < 0.1);
}

void TestReportForm::progressWindowShowsWhileTheJobIsMade()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    // QPointer turns null when its widget is deleted, so the list can tell a window that is gone
    // from one that is merely hidden.
    QList<QPointer<QWidget>> watched;
    form.setWindowWatcher([&](QWidget* window) { watched.append(window); });
    bool visibleWithCancel = false;
    connect(&form, &TQRFM::progressShown, this, [&](QWidget* progress) {
        // Both facts are read while the signal is being handled, because the window no longer
        // exists by the time the test could look at it after Print().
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

// Annulla, or the window closed by the window manager (Alt+F4), while the
// job is made: nothing is sent, and the window goes when the job is over.
void TestReportForm::cancelSendsNoJob_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("Annulla") << false;
    QTest::newRow("window closed") << true;
}

void TestReportForm::cancelSendsNoJob()
{
    QFETCH(bool, closed);
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    QPointer<QWidget> shown;
    // Cancelling from inside the signal handler puts the request in the middle of Print(), after
    // the window is up and before the job is finished, with no timing to get right.
    connect(&form, &TQRFM::progressShown, this, [&](QWidget* progress) {
        shown = progress;
        if (closed)
            progress->close();
        else
            QTest::mouseClick(progress->findChild<QAbstractButton*>(QStringLiteral("AnnullaBtn")),
                              Qt::LeftButton);
    });
    form.Print();
    QCOMPARE(jobs.count(), 0);
    // init() removed any earlier file, so one found here could only come from the cancelled job.
    QVERIFY(!QFile::exists(jobFile()));
    // QTRY_VERIFY keeps the event loop turning while it waits, so a window whose deletion is
    // merely scheduled when Print() returns still has time to go.
    QTRY_VERIFY(shown.isNull());
}

void TestReportForm::previewIsMaximisedAndNotModal()
{
    TQRFM form;
    QList<QPointer<QWidget>> watched;
    form.setWindowWatcher([&](QWidget* window) { watched.append(window); });
    // Set as the last step of the check. It stays false if the check never ran or stopped half
    // way, which the test function would otherwise not notice by itself.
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
        // Compared with the value before the step and not with a fixed number, as the zoom at
        // opening depends on the size of the window.
        const double zoom = preview->view()->zoomFactor();
        preview->zoomInAction->trigger();
        QVERIFY(preview->view()->zoomFactor() > zoom);
        checked = true;
    });
    form.Preview(); // returns once the window has closed
    // Must come before watched.first(): the check has by then proved that the list holds one
    // window, while a check that never ran could leave it empty.
    QVERIFY(checked);
    // Closing has to delete the preview, not just hide it, and the form must then forget its
    // pointer, as the next line asks.
    QVERIFY(watched.first().isNull());
    QVERIFY(!form.previewWindow());
}

void TestReportForm::previewPrintsTheLabelsAsTheyAreNow()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    form.setCopies(2);
    // Set before the preview opens, so a page kept from that moment would betray itself by
    // printing this word.
    Label(form.page(), "QRINTEST1").caption = QStringLiteral("PRIMA");
    WhenUp(form, [&] {
        // Changed while the preview is open: the print takes the labels as they are.
        Label(form.page(), "QRINTEST1").caption = QStringLiteral("DOPO");
        // The job is made within trigger(), while the preview is still open; the guard in WhenUp()
        // closes the window only afterwards.
        form.previewWindow()->printAction->trigger();
    });
    form.Preview();
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(form.printer().copyCount(), 2);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().matching(QStringLiteral("DOPO")).size(), 1);
    QVERIFY(!pages.first().contains(QStringLiteral("PRIMA")));
}

void TestReportForm::previewSavesTheSamePageAsPdf()
{
    TQRFM form;
    // Given without a suffix on purpose: the file is read back below under the name with .pdf
    // added.
    const QString chosen = dir_.filePath(QStringLiteral("bollettino"));
    QString proposed;
    // Stands in for the file dialog. It keeps the name the form proposes and answers with another,
    // so the proposal and the file written can be checked apart.
    form.setOutput({QString(), [&](QWidget*, const QString& name) {
                        proposed = name;
                        return chosen;
                    }});
    Label(form.page(), "QRCCNR11").caption = QStringLiteral("1234567890");
    // The first text moves the labels vertically and the second horizontally, in dots. QRCCNR11
    // starts at 604 from the left, so 80 brings it to 684, the figure used in the position check
    // below.
    PlaceSlipLabels(form.page(), QStringLiteral("-10"), QStringLiteral("80"));
    WhenUp(form, [&] { form.previewWindow()->savePdfAction->trigger(); });
    form.Preview();
    // The proposal is built from the account number in the caption and today's date, so it changes
    // with both.
    QCOMPARE(QFileInfo(proposed).fileName(),
             QStringLiteral("bollettino-1234567890-%1.pdf")
                 .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QVERIFY(QFileInfo(proposed).isAbsolute());
    QCOMPARE(PdfTitle(chosen + QStringLiteral(".pdf")),
             QStringLiteral("Bollettino CH8-BIS, c/c 1234567890"));
    const QList<PdfPage> pages = ReadPdfWords(chosen + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().size.width() > pages.first().size.height());
    const QList<PdfWord> words = pages.first().matching(QStringLiteral("1234567890"));
    QCOMPARE(words.size(), 1);
    // 684 dots at 96 an inch are 180.98 mm, and with the 5 mm in front the word starts at 185.98
    // mm. For the top, 7 dots above the origin are 1.85 mm, which leaves 3.15 mm from the edge of
    // the sheet.
    QVERIFY(qAbs(words.first().xMin / PointsPerMm - (5 + 684 * 25.4 / 96)) < 0.1);
    QVERIFY(qAbs(words.first().yMin / PointsPerMm - (5 - 7 * 25.4 / 96)) < 0.1);
}

namespace {

// The dark pixels of a page image, as a set of points, leaving out a strip
// along the edges where the preview frames its sheet.
QSet<QPoint> InkOf(const QImage& image)
{
    constexpr int frame = 3;
    QSet<QPoint> ink;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Skips three pixels on each side: in an image 1170 wide, x runs from 3 to 1166.
    for (int y = frame; y < grey.height() - frame; ++y)
        for (int x = frame; x < grey.width() - frame; ++x)
            if (grey.pixelColor(x, y).lightness() < 128)
                ink.insert({x, y});
    return ink;
}

// Ink of one image with no ink of the other within a pixel of it.
int InkMissingFrom(const QSet<QPoint>& ink, const QSet<QPoint>& other)
{
    int missing = 0;
    for (const QPoint& at : ink) {
        bool near = false;
        // Looks at the pixel and its eight neighbours and stops at the first hit. Ink at (10, 10)
        // is matched by (11, 9) but not by (12, 10), so rounding differences between two renderers
        // don't count as missing ink.
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = other.contains(at + QPoint(dx, dy));
        missing += near ? 0 : 1;
    }
    return missing;
}

} // namespace

// What the preview window shows, its page drawn from the window's own scene,
// against the page the print sends, drawn by poppler: the same ink.
void TestReportForm::previewShowsThePageThatPrints()
{
    TQRFM form;
    form.setOutput({jobFile(), {}});
    SlipPage& page = form.page();
    const auto& table = SlipLabelTable();
    // The table and the page's labels run in the same order, so one index serves both. Filling
    // every label makes a misplaced or clipped one show up in the comparison.
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipField field = table[i].shows;
        page.labels[i].caption =
            field == SlipField::IMPLETT
                ? QStringLiteral("#CINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUATTRO/99#")
            : field == SlipField::IMPORTO ? QStringLiteral("54454")
            : field == SlipField::CENTES  ? QStringLiteral("99")
            : field == SlipField::CAP
                ? QStringLiteral("00199")
                : QString::fromUtf8("%1 Perché così € ÀÈÌ").arg(QString::number(i));
    }
    // Done once, before both the print and the preview, so the two draw the same captions at the
    // same places.
    PlaceSlipLabels(page, QStringLiteral("15"), QStringLiteral("20"));
    form.Print();

    // 100 dots an inch, the size poppler makes of the sheet.
    QImage shown(1170, 827, QImage::Format_RGB32);
    // A new QImage has undefined contents, and pixels that happened to be dark would be taken for
    // ink.
    shown.fill(Qt::white);
    WhenUp(form, [&] {
        auto* view = form.previewWindow()->findChild<QGraphicsView*>();
        QVERIFY(view && view->scene());
        QList<QGraphicsItem*> sheets;
        // items() also returns the children of each sheet. Those without a parent are the sheets
        // themselves, of which there must be one.
        for (QGraphicsItem* item : view->scene()->items()) {
            if (!item->parentItem())
                sheets.append(item);
            item->setCacheMode(QGraphicsItem::NoCache); // drawn afresh, not from a cache
        }
        QCOMPARE(sheets.size(), 1);
        // The sheet lies inside a shadow a 25th of its longer side wide.
        const QRectF withShadow = sheets.first()->sceneBoundingRect();
        // With a shadow of L / 25 on both sides, a longer side L becomes L + 2L / 25 = 27L / 25,
        // so a 27th of the whole is the shadow. For 297 mm that is 320.76 / 27 = 11.88, the same
        // as 297 / 25.
        const double shadow = std::max(withShadow.width(), withShadow.height()) / 27.0;
        QPainter painter(&shown);
        // The target is the exact sheet, 1169.29 by 826.77 dots, and not the image rounded up to
        // whole pixels. Stretching to the full image would shift ink towards the far edges.
        view->scene()->render(&painter, QRectF(0, 0, 297 / 2.54 * 10, 210 / 2.54 * 10),
                              withShadow.adjusted(shadow, shadow, -shadow, -shadow));
    });
    form.Preview();

    QProcess poppler;
    const QString printedStem = dir_.filePath(QStringLiteral("printed"));
    // With -singlefile poppler adds no page number to the name, so the picture is found as the
    // stem plus .png.
    poppler.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                   QStringLiteral("-png"), jobFile(), printedStem});
    // Also fails when pdftoppm can't be started, since there is then no process to wait for.
    QVERIFY(poppler.waitForFinished(30000) && poppler.exitCode() == 0);
    const QImage printed(printedStem + QStringLiteral(".png"));
    // The ink is compared by coordinates, which means something only if both images have the same
    // size.
    QCOMPARE(printed.size(), shown.size());

    const QSet<QPoint> printedInk = InkOf(printed);
    const QSet<QPoint> shownInk = InkOf(shown);
    // Makes sure the page is well filled, so that a hundredth of it is a usable limit: with 10001
    // pixels of ink, fewer than 100 may lack a match.
    QVERIFY(printedInk.size() > 10000);
    // Both directions are needed: this one finds ink that the preview lacks, the next one ink that
    // only the preview has.
    QVERIFY(InkMissingFrom(printedInk, shownInk) < printedInk.size() / 100);
    QVERIFY(InkMissingFrom(shownInk, printedInk) < shownInk.size() / 100);
}

void TestReportForm::savePdfAsksBeforeReplacing_data()
{
    // "typed" is what the file dialog returns and "written" the file it must lead to. "replaced"
    // tells whether that file is a PDF at the end, so it is true for a new file as well.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DialogAnswer>("answer");
    QTest::addColumn<bool>("replaced");
    // The name typed without its suffix names the same file all the same.
    QTest::newRow("without suffix, kept") << "slip"
                                          << "slip.pdf" << true << DialogAnswer::Cancel << false;
    QTest::newRow("without suffix, replaced") << "slip"
                                              << "slip.pdf" << true << DialogAnswer::Ok << true;
    QTest::newRow("with suffix, kept") << "slip.pdf"
                                       << "slip.pdf" << true << DialogAnswer::Cancel << false;
    QTest::newRow("new file, no question") << "new"
                                           << "new.pdf" << false << DialogAnswer::Ok << true;
}

void TestReportForm::savePdfAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(DialogAnswer, answer);
    QFETCH(bool, replaced);
    const QString target = dir_.filePath(written);
    // The rows share one folder and two of them end with a real PDF, so each has to start from a
    // known state.
    QFile::remove(target);
    if (exists) {
        // Leaving this block closes the file, so the old text is on disk before the form looks at
        // it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TQRFM form;
    form.setOutput({QString(), [&](QWidget*, const QString&) { return dir_.filePath(typed); }});
    // Queued only when a question is expected; the history count below then shows that a new file
    // raises none.
    if (exists)
        Dialogs::queueAnswer(answer);
    WhenUp(form, [&] { form.previewWindow()->savePdfAction->trigger(); });
    form.Preview();

    QCOMPARE(Dialogs::history().size(), exists ? 1 : 0);
    if (exists) {
        QCOMPARE(Dialogs::history().first().kind, DialogKind::Confirmation);
        // The question must name the file that would be lost, suffix included, even when the user
        // typed the name without it.
        QVERIFY(Dialogs::history().first().text.contains(QDir::toNativeSeparators(target)));
    }
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(4) == "%PDF", replaced);
}

// Printing to a file chosen in the printer setup, on a disk with no room:
// the print system's writer left an empty file and said nothing, and the
// forms passed for printed.
void TestReportForm::printToAFullDiskIsNoPrint()
{
    const QString smallDisks = qEnvironmentVariable("CH8BIS_SMALL_DISKS");
    if (smallDisks.isEmpty())
        QSKIP("needs the small disks of with-small-disks.sh");
    TQRFM form;
    const QString target = QDir(smallDisks).filePath(QStringLiteral("full/foglio.pdf"));
    form.printer().setOutputFileName(target); // what the printer setup stores
    QSignalSpy jobs(&form, &TQRFM::pagesSent);
    CalibrationSheet sheet(QStringLiteral("15"), QStringLiteral("20"));
    // Answers are used up in the order queued: the first goes to the question before printing, the
    // second to the error message that follows.
    Dialogs::queueAnswer(DialogAnswer::Ok); // the form is in
    Dialogs::queueAnswer(DialogAnswer::Ok); // the message read
    QVERIFY(!PrintBatch(form, sheet));
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(Dialogs::history().size(), 2);
    const Dialogs::Shown told = Dialogs::history().last();
    QCOMPARE(told.kind, DialogKind::Error);
    // Only the beginning is compared, so the message may go on after it; the path has to appear in
    // the form native to the platform.
    QVERIFY2(told.text.startsWith(QStringLiteral("Il modulo non è stato inviato alla stampante.\r"
                                                 "Il file %1 non si è potuto scrivere intero: "
                                                 "forse il disco è pieno.")
                                      .arg(QDir::toNativeSeparators(target))),
             qPrintable(told.text));
    QVERIFY(!QFile::exists(target)); // no empty PDF left under its name
}

void TestReportForm::savePdfSaysWhatFailed_data()
{
    // "name" is a path inside the test folder or the small disks, and "says" a piece of the
    // message that sets this cause apart from the others.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing folder") << "nowhere/slip.pdf"
                                    << "non esiste";
    QTest::newRow("folder is a file") << "plain/slip.pdf"
                                      << "non è una cartella";
    QTest::newRow("name is a folder") << "folder.pdf"
                                      << "è una cartella";
    QTest::newRow("no permission") << "locked/slip.pdf"
                                   << "permesso";
    // On the small disks of with-small-disks.sh, where it runs the test.
    QTest::newRow("disk full") << "full/slip.pdf"
                               << "disco è pieno";
    QTest::newRow("read-only disk") << "readonly/slip.pdf"
                                    << "permesso";
}

void TestReportForm::savePdfSaysWhatFailed()
{
    QFETCH(QString, name);
    QFETCH(QString, says);
    QDir(dir_.path()).mkpath(QStringLiteral("folder.pdf"));
    QDir(dir_.path()).mkpath(QStringLiteral("locked"));
    // Read and enter, but not write: the folder can be looked into while creating a file in it is
    // refused.
    QFile(dir_.filePath(QStringLiteral("locked")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Gives the write permission back on every way out, skips and failures included, so that a
    // later row finds the folder usable and the temporary folder can be removed.
    const auto unlock = qScopeGuard([this] {
        QFile(dir_.filePath(QStringLiteral("locked")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    });
    // Permission bits don't stop an administrator, for whom the folder stays writable and saving
    // would succeed.
    if (name.startsWith(QLatin1String("locked/")) &&
        QFileInfo(dir_.filePath(QStringLiteral("locked"))).isWritable())
        QSKIP("this user may write anywhere");
    QFile plain(dir_.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const QString smallDisks = qEnvironmentVariable("CH8BIS_SMALL_DISKS");
    const bool onSmallDisk =
        name.startsWith(QLatin1String("full/")) || name.startsWith(QLatin1String("readonly/"));
    if (onSmallDisk && smallDisks.isEmpty())
        QSKIP("needs the small disks of with-small-disks.sh");

    TQRFM form;
    const QString target = onSmallDisk ? QDir(smallDisks).filePath(name) : dir_.filePath(name);
    form.setOutput({QString(), [&](QWidget*, const QString&) { return target; }});
    Dialogs::queueAnswer(DialogAnswer::Ok);
    WhenUp(form, [&] { form.previewWindow()->savePdfAction->trigger(); });
    form.Preview();

    // Exactly one dialog, the error itself. For the row whose name is a folder, this also means no
    // question about replacing it comes first.
    QCOMPARE(Dialogs::history().size(), 1);
    const Dialogs::Shown shown = Dialogs::history().first();
    QCOMPARE(shown.kind, DialogKind::Error);
    QVERIFY2(shown.text.contains(says), qPrintable(shown.text));
    // The message must not advise a restart, which would help with none of these causes.
    QVERIFY2(!shown.text.contains(QStringLiteral("riavviare")), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(QFileInfo(target).absolutePath())),
             qPrintable(shown.text));
    // Nothing half written is left behind, under its name or a passing one.
    const QStringList left = QFileInfo(target).dir().entryList(
        {QFileInfo(target).fileName() + u'*'}, QDir::Files | QDir::Hidden);
    // The pattern is the file name followed by anything, so slip.pdf and a passing slip.pdf.x
    // would both be caught. Only files are listed, which keeps the folder called folder.pdf from
    // counting as a leftover.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
}

void TestReportForm::toolbarShowsTheDotsOfItsDialogs()
{
    TQRFM form;
    QStringList shown;
    WhenUp(form, [&] {
        SlipPreviewWindow* preview = form.previewWindow();
        auto* bar = preview->findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
        QVERIFY(bar);
        // The text is read from the button and not from the action, because Qt strips the trailing
        // dots when it derives a tool button's text from its action.
        for (QAction* action : {preview->setupAction, preview->savePdfAction})
            shown << qobject_cast<QToolButton*>(bar->widgetForAction(action))->text();
    });
    form.Preview();
    QCOMPARE(shown, (QStringList{QStringLiteral("&Imposta stampante..."),
                                 QStringLiteral("Salva PDF...")}));
}

void TestReportForm::printerSetupIsPresetAndKept()
{
    TQRFM form;
    QSignalSpy jobs(&form, &TQRFM::jobSent);
    form.setOutput({jobFile(), {}});
    form.setCopies(3);
    // A value no dialog can hold, so the comparison after Preview() fails if the setup never
    // opened.
    int presetCopies = -1;
    WhenUp(form, [&] {
        // Has to be arranged before the action is triggered, because trigger() doesn't return
        // until the modal dialog is closed.
        WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            // Rejects the dialog if a check fails before accept(), since an unanswered one would
            // hold up the whole run. After accept() it is no longer visible and is left alone.
            const auto answered = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            // The dialog must work on the form's own printer, not a copy, or the five copies
            // chosen below would be lost with it.
            QCOMPARE(dialog->printer(), &form.printer());
            ChoosePrintToFile(dialog, jobFile());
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
    // Accepting the dialog writes its settings back to the printer, and the landscape sheet has to
    // survive that.
    QCOMPARE(form.printer().pageLayout().orientation(), QPageLayout::Landscape);
    form.Print();
    QCOMPARE(jobs.count(), 1);
}

void TestReportForm::printerSetupSpeaksItalian()
{
    // Installed before the form and its dialogs are built, because they take their texts when they
    // are created.
    InstallItalianTranslations();
    TQRFM form;
    QStringList buttons;
    WhenUp(form, [&] {
        WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
            // Needs no test for visibility, as nothing in this check closes the dialog itself.
            const auto answered = qScopeGuard([dialog] { dialog->reject(); });
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(box);
            for (auto role : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
                buttons << box->button(role)->text();
            // Missing from Qt's catalogue, given by the program's own.
            if (auto* pages = dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton")))
                buttons << pages->text();
        });
        form.previewWindow()->setupAction->trigger();
    });
    form.Preview();
    // If the radio button is not found the list is one entry short, so the comparison fails here
    // instead of on a null pointer.
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Imposta"), QStringLiteral("Annulla"),
                                   QStringLiteral("Pagine")}));
}

void TestReportForm::pdfFileDialogSpeaksItalian()
{
    InstallItalianTranslations();
    TQRFM form;
    QStringList buttons;
    WhenUp(form, [&] {
        // No output is set in this test, so saving opens the real file dialog in place of a
        // function that supplies the name.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            const auto answered = qScopeGuard([dialog] { dialog->reject(); });
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
        });
        form.previewWindow()->savePdfAction->trigger();
    });
    form.Preview();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&Salva"), QStringLiteral("Annulla")}));
    // The kind of a folder in the list, missing from Qt's catalogue.
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())),
             QStringLiteral("Cartella"));
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestReportForm)
#include "tst_reportform.moc"
