// Batches and the calibration sheet through the report form: the question
// before the job, the job itself as a printer would get it, what the user is
// told when it fails or is cancelled, and the preview of many pages.
#include "page/CalibrationSheet.h"
#include "page/SlipBatch.h"
#include "printing/BatchPrint.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "register/SlipFile.h"
#include "shell/MessageDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The cases share one temporary folder and one register path, while each builds its own SlipFile,
// form and batch on the stack. Dialogs are not shown to anyone: a case queues the answers first,
// then reads from the history what the user would have been told.
class TestBatchPrint : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files or dialogs of the one before.
    void init();
    void asksToLoadTheFormsThenPrintsOneJob_data();
    void asksToLoadTheFormsThenPrintsOneJob();
    void unreadableSlipSaysWhichAndPrintsNothing();
    void annullaSaysNothingWasSent_data();
    void annullaSaysNothingWasSent();
    void progressNamesEachSlipAsItIsDrawn();
    void previewShowsEveryPageAndSavesThemInOnePdf();
    void calibrationSheetPreviewPrintsTheSheet();

private:
    // The same path for every case, which is why init() has to remove what the last job left
    // there.
    QString jobFile() const { return dir_.filePath(QStringLiteral("job.pdf")); }
    QTemporaryDir dir_;
    QString register_;
};

void TestBatchPrint::init()
{
    // The "not now" row checks that no PDF exists; the one printed by the "two copies" row before
    // it would make that check fail.
    QFile::remove(jobFile());
    // An answer left unused by a case that stopped early would otherwise be given to the first
    // question of the next.
    Dialogs::clearQueue();
    Dialogs::clearHistory();
    register_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
    using RecordBytes::Live;
    // A slip is later asked for by its place in this file, counted from 0: place 2 is account
    // 3333. The accounts differ so that a printed page shows which record it came from.
    WriteRecords(register_, {
                                Live("0", {{"CCNR", "1111"}, {"IMPORTO", "10"}, {"CENTES", "00"}}),
                                Live("1", {{"CCNR", "2222"}, {"IMPORTO", "20"}, {"CENTES", "00"}}),
                                Live("2", {{"CCNR", "3333"}, {"IMPORTO", "30"}, {"CENTES", "00"}}),
                                Live("3").left(120), // a record another program left half written
                            });
}

// The number in the question is slips times copies: 3 slips with 2 copies make 6 forms. The line
// in brackets explaining the sum is there only when there is more than one copy.
void TestBatchPrint::asksToLoadTheFormsThenPrintsOneJob_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<DialogAnswer>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("one copy") << 1 << DialogAnswer::Ok
                              << "Caricate 3 moduli CH8-BIS nella stampante";
    QTest::newRow("two copies") << 2 << DialogAnswer::Ok
                                << "Caricate 6 moduli CH8-BIS nella stampante\r"
                                   "(3 bollettini, 2 copie)";
    QTest::newRow("not now") << 1 << DialogAnswer::Cancel
                             << "Caricate 3 moduli CH8-BIS nella stampante";
}

void TestBatchPrint::asksToLoadTheFormsThenPrintsOneJob()
{
    QFETCH(int, copies);
    QFETCH(DialogAnswer, answer);
    QFETCH(QString, question);
    SlipFile reg(register_);
    reg.OpenSlipFile();
    // The first member sends the job to a PDF file instead of a printer. The second, empty here,
    // is the function that asks for a file name when a preview is saved.
    TQRFM form(ReportOutput{jobFile(), {}});
    form.setCopies(copies);
    // Both spies must exist before PrintBatch, which has finished printing by the time it returns.
    QSignalSpy jobs(&form, &TQRFM::pagesSent);
    QSignalSpy slipJobs(&form, &TQRFM::jobSent); // a batch is no STAMPA of the slip on screen
    // The order 2, 0, 1 is neither ascending nor descending, so the pages below prove that the
    // batch keeps the order it was given and not that of the register.
    SlipBatch batch(reg, {2, 0, 1}, QStringLiteral("0"), QStringLiteral("0"));

    Dialogs::queueAnswer(answer);
    const bool sent = PrintBatch(form, batch);
    QCOMPARE(Dialogs::history().size(), 1);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Confirmation);
    QCOMPARE(Dialogs::history().first().text, question);
    // Only Ok lets the job start; PrintBatch returns false when the user declines, just as it does
    // after a failure.
    QCOMPARE(sent, answer == DialogAnswer::Ok);
    QCOMPARE(jobs.count(), sent ? 1 : 0);
    QCOMPARE(slipJobs.count(), 0);
    if (!sent) {
        QVERIFY(!QFile::exists(jobFile()));
        return;
    }
    // Collated copies come out as whole runs: 3333, 1111, 2222 and then the same three again, not
    // each slip twice in a row.
    QVERIFY(form.printer().collateCopies());
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    // Three pages even with two copies: the copies are a setting of the printer, and each slip is
    // drawn once.
    QCOMPARE(pages.size(), 3);
    const QStringList accounts = {"3333", "1111", "2222"};
    // Each account stands twice on its page, once on the receipt half and once on the slip half.
    for (int p = 0; p < 3; ++p)
        QCOMPARE(pages[p].matching(accounts[p]).size(), 2);
}

// One slip that cannot be read stops the whole batch, even though the slip before it in the batch
// is good.
void TestBatchPrint::unreadableSlipSaysWhichAndPrintsNothing()
{
    SlipFile reg(register_);
    reg.OpenSlipFile();
    TQRFM form(ReportOutput{jobFile(), {}});
    QSignalSpy jobs(&form, &TQRFM::pagesSent);
    // Place 3 is the record cut to 120 bytes, put second in the batch. The message gives both
    // numbers: "N. 3" is the place in the register, from 0, and "il 2° di 3" the position in the
    // batch, from 1.
    SlipBatch batch(reg, {0, 3, 1}, QStringLiteral("0"), QStringLiteral("0"));
    Dialogs::queueAnswer(DialogAnswer::Ok);
    // Two dialogs, two answers: the first accepts the loading of the forms, the second closes the
    // error.
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(!PrintBatch(form, batch));
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(Dialogs::history().size(), 2);
    const Dialogs::Shown& told = Dialogs::history().last();
    QCOMPARE(told.kind, DialogKind::Error);
    QVERIFY2(told.text.startsWith(QStringLiteral("Il bollettino N. 3 (il 2° di 3) non si può "
                                                 "leggere dal registro")),
             qPrintable(told.text));
    // The count is of the whole batch, 3, and not of the slips left after the bad one, so the user
    // knows that no form was used.
    QVERIFY2(
        told.text.contains(QStringLiteral("Nessuno dei 3 moduli è stato inviato alla stampante.")),
        qPrintable(told.text));
}

void TestBatchPrint::annullaSaysNothingWasSent_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("Annulla clicked") << false;
    // Where the progress window's button has the keyboard, as it has.
    QTest::newRow("Esc") << true;
}
// Cancelling has to leave no job behind and has to be told as a notice, since it is the user's own
// choice and not a failure.
void TestBatchPrint::annullaSaysNothingWasSent()
{
    QFETCH(bool, key);
    SlipFile reg(register_);
    reg.OpenSlipFile();
    TQRFM form(ReportOutput{jobFile(), {}});
    QSignalSpy jobs(&form, &TQRFM::pagesSent);
    // PrintBatch returns only when the job is over, so the click has to come from inside it. The
    // form announces its progress window with this signal, and the lambda presses the button there
    // and then.
    connect(&form, &TQRFM::progressShown, this, [key](QWidget* progress) {
        auto* annulla = progress->findChild<QPushButton*>(QStringLiteral("AnnullaBtn"));
        if (key)
            QTest::keyClick(annulla, Qt::Key_Escape);
        else
            QTest::mouseClick(annulla, Qt::LeftButton);
    });
    SlipBatch batch(reg, {0, 1, 2}, QStringLiteral("0"), QStringLiteral("0"));
    Dialogs::queueAnswer(DialogAnswer::Ok);
    // This one closes the notice that follows the cancelling; the one above it accepts the
    // question about the forms.
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(!PrintBatch(form, batch));
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(Dialogs::history().size(), 2);
    QCOMPARE(Dialogs::history().last().kind, DialogKind::Notice);
    QCOMPARE(Dialogs::history().last().text,
             QStringLiteral("Stampa annullata.\rNessuno dei 3 moduli è stato inviato alla "
                            "stampante."));
}

namespace {

// What the progress window says while each page is drawn.
class ProgressSeen : public PageSource
{
public:
    // Wraps another source and listens for the form's progress window. The connection captures
    // this and has no context object, so the watcher must stay alive for as long as the form may
    // print.
    ProgressSeen(PageSource& pages, TQRFM& form) : pages_(pages)
    {
        QObject::connect(&form, &TQRFM::progressShown, [this](QWidget* w) { progress_ = w; });
    }
    // Apart from drawPage, every call goes straight to the wrapped source, so the form counts and
    // names the pages exactly as it would without the watcher.
    int pageCount() const override { return pages_.pageCount(); }
    void loadPage(int page) override { pages_.loadPage(page); }
    // Needs progressShown to have come before the first page, as progress_ is used without a
    // check. The note is taken before the page is drawn, so the bar shows the pages already
    // finished: 0 of 2 on the first, 1 of 2 on the second.
    void drawPage(QPainter& painter, int page) override
    {
        const auto* text = progress_->findChild<QLabel*>(QStringLiteral("PrintProgressText"));
        const auto* bar = progress_->findChild<QProgressBar*>();
        // Takes the label's tool tip, not its visible text, for the comparison.
        seen << QStringLiteral("%1 [%2/%3]")
                    .arg(text->toolTip())
                    .arg(bar->value())
                    .arg(bar->maximum());
        pages_.drawPage(painter, page);
    }
    QString pageName(int page) const override { return pages_.pageName(page); }
    QString pageDetail(int page) const override { return pages_.pageDetail(page); }
    bool countsPages() const override { return pages_.countsPages(); }
    QStringList seen;

private:
    // Not owned: the wrapped batch has to outlive the watcher.
    PageSource& pages_;
    // Becomes null by itself when the progress window is destroyed; the next print's signal fills
    // it again.
    QPointer<QWidget> progress_;
};

} // namespace

void TestBatchPrint::progressNamesEachSlipAsItIsDrawn()
{
    {
        // Opening for writing empties the file, so these two records replace the four from init().
        // The inner block closes the file, and so writes it out, before SlipFile opens it.
        QFile file(register_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The spaces around the payee are there to be trimmed: the progress text below has "ROSSI
        // MARIO" without them.
        file.write(RecordBytes::Live("0", {{"CCNR", "1111"}, {"INTEST1", "  ROSSI MARIO  "}}));
        file.write(RecordBytes::Live("1", {{"CCNR", "2222"}}));
    }
    SlipFile reg(register_);
    reg.OpenSlipFile();
    TQRFM form(ReportOutput{jobFile(), {}});
    SlipBatch batch(reg, {1, 0}, QStringLiteral("0"), QStringLiteral("0"));
    ProgressSeen watching(batch, form);
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(PrintBatch(form, watching));
    // The slip's number and payee; a slip without a payee by its number alone.
    QCOMPARE(watching.seen,
             QStringList({"Modulo 1 di 2: N. 1 [0/2]", "Modulo 2 di 2: N. 0 - ROSSI MARIO [1/2]"}));

    // A batch of one slip names it too.
    SlipBatch one(reg, {0}, QStringLiteral("0"), QStringLiteral("0"));
    ProgressSeen watchingOne(one, form);
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(PrintBatch(form, watchingOne));
    QCOMPARE(watchingOne.seen, QStringList({"Modulo 1 di 1: N. 0 - ROSSI MARIO [0/1]"}));

    // With copies, the forms counted as the question counts them.
    form.setCopies(3);
    // Two slips in three copies are 6 forms, so a page is no longer one form and the text counts
    // "Bollettino 1 di 2" instead of "Modulo". The bar still ends at 2, since each slip is drawn
    // once.
    ProgressSeen watchingCopies(batch, form);
    // The two prints above left their own questions in the history, and first() must find the one
    // of this print.
    Dialogs::clearHistory();
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(PrintBatch(form, watchingCopies));
    QVERIFY(Dialogs::history().first().text.startsWith(QStringLiteral("Caricate 6 moduli")));
    QCOMPARE(watchingCopies.seen.first(),
             QStringLiteral("Bollettino 1 di 2 (3 copie, 6 moduli): N. 1 [0/2]"));
}

void TestBatchPrint::previewShowsEveryPageAndSavesThemInOnePdf()
{
    SlipFile reg(register_);
    reg.OpenSlipFile();
    const QString chosen = dir_.filePath(QStringLiteral("serie.pdf"));
    QString proposed;
    // Stands in for the file dialog: it keeps the name the preview proposed and answers with
    // another, so the checks can tell the two apart.
    TQRFM form(ReportOutput{QString(), [&](QWidget*, const QString& name) {
                                proposed = name;
                                return chosen;
                            }});
    int printed = 0;
    QString savedAs;
    // In order: the pages, the title, the start of the proposed file name, what to do on print,
    // and what to call with the name of a saved file. Places 1 and 2 are accounts 2222 and 3333.
    PreviewDocument document{std::make_shared<SlipBatch>(reg, std::vector<qint64>{1, 2},
                                                         QStringLiteral("0"), QStringLiteral("0")),
                             QStringLiteral("2 bollettini"), QStringLiteral("bollettini"),
                             [&](QWidget*) { ++printed; },
                             [&](const QString& name) { savedAs = name; }};
    int pageCount = 0;
    // Preview does not return until its window is closed, so the steps are queued beforehand and
    // run from its event loop.
    QTimer::singleShot(0, this, [&] {
        SlipPreviewWindow* preview = form.previewWindow();
        pageCount = preview->view()->pageCount();
        // A key press reaches the window's shortcut only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(preview));
        QTest::keyClick(preview, Qt::Key_S, Qt::ControlModifier); // "Salva PDF..."
        // This document brings its own print function, so the preview calls that one and the
        // counter goes to 1.
        preview->printAction->trigger();
        preview->close();
    });
    form.Preview(document);

    QCOMPARE(pageCount, 2);
    QCOMPARE(printed, 1);
    QCOMPARE(QFileInfo(proposed).fileName(),
             QStringLiteral("bollettini-%1.pdf")
                 .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(savedAs, chosen); // told, so the slips' history can say so
    // The PDF carries the document's title, not its file name.
    QCOMPARE(PdfTitle(chosen), QStringLiteral("2 bollettini"));
    const QList<PdfPage> pages = ReadPdfWords(chosen);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].matching(QStringLiteral("2222")).size(), 2);
    QCOMPARE(pages[1].matching(QStringLiteral("3333")).size(), 2);
    QVERIFY(Dialogs::history().isEmpty());
}

void TestBatchPrint::calibrationSheetPreviewPrintsTheSheet()
{
    TQRFM form(ReportOutput{jobFile(), {}});
    QSignalSpy jobs(&form, &TQRFM::pagesSent);
    // With no print function given, the preview's print goes through the form itself and ends in
    // the job file. With no save function, nobody is told of a saved PDF.
    PreviewDocument document{
        std::make_shared<CalibrationSheet>(QStringLiteral("15"), QStringLiteral("20")),
        QStringLiteral("Foglio di prova"),
        QStringLiteral("foglio-di-prova"),
        {},
        {}};
    // Queued before Preview for the same reason as in the case above; closing the window is what
    // lets Preview return.
    QTimer::singleShot(0, this, [&] {
        SlipPreviewWindow* preview = form.previewWindow();
        QCOMPARE(preview->view()->pageCount(), 1);
        preview->printAction->trigger();
        preview->close();
    });
    form.Preview(document);
    QCOMPARE(jobs.count(), 1);
    const QList<PdfPage> pages = ReadPdfWords(jobFile());
    QCOMPARE(pages.size(), 1);
    // The sheet prints the names of the fields where a slip has their values, and like a slip it
    // has them on both halves.
    QCOMPARE(pages.first().matching(QStringLiteral("CCNR")).size(), 2);
    QCOMPARE(pages.first().matching(QStringLiteral("IMPLETT")).size(), 2);
}

// Makes the application object and runs the slots. The class is declared in this source file, so
// its moc output has to be included below it.
QTEST_MAIN(TestBatchPrint)
#include "tst_batchprint.moc"
