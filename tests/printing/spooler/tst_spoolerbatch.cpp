// Batches of slips through a real CUPS spooler (set up by
// test-spooler-batch.sh): the whole batch is one job whose document holds a
// page per slip, "Annulla" hands nothing on, and a queue that rejects jobs
// fails the batch with a message that says so. The script asks the spooler what each job wants.
#include "page/SlipBatch.h"
#include "printing/BatchPrint.h"
#include "printing/PrintProgressWindow.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "register/SlipFile.h"
#include "shell/MessageDialogs.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double MmPerUnit = 25.4 / 96.0;

// Clicks the progress window's "Annulla" as the given page is loaded.
class CancelAt : public PageSource
{
public:
    CancelAt(PageSource& pages, TQRFM& form, int page) : pages_(pages), page_(page)
    {
        QObject::connect(&form, &TQRFM::progressShown, [this](QWidget* w) { progress_ = w; });
    }
    int pageCount() const override { return pages_.pageCount(); }
    void loadPage(int page) override
    {
        pages_.loadPage(page);
        if (page == page_ && progress_)
            QTest::mouseClick(progress_->findChild<QPushButton*>(QStringLiteral("AnnullaBtn")),
                              Qt::LeftButton);
    }
    void drawPage(QPainter& painter, int page) override
    {
        drawn = page + 1;
        pages_.drawPage(painter, page);
    }
    QString pageName(int page) const override { return pages_.pageName(page); }
    int drawn = 0;

private:
    PageSource& pages_;
    int page_;
    QPointer<QWidget> progress_;
};

} // namespace

class TestSpoolerBatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void batchIsOneJobOfAPagePerSlip();
    void annullaHandsNothingOn();
    void unreadableSlipHandsNothingOn();
    void printerSetupLeavesNoFormOut();
    void rejectingQueueFailsTheBatch();

private:
    QTemporaryDir dir_;
    QString path_;
};

void TestSpoolerBatch::init()
{
    if (qEnvironmentVariableIsEmpty("CH8BIS_SPOOLER_QUEUE"))
        QSKIP("needs the private spooler of test-spooler-batch.sh");
    QCOMPARE(QPrinterInfo::defaultPrinterName(), qEnvironmentVariable("CH8BIS_SPOOLER_QUEUE"));
    path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
    using RecordBytes::Live;
    WriteRecords(
        path_,
        {
            Live("0", {{"CCNR", "1111"}, {"INTEST1", "ZERO"}, {"IMPORTO", "10"}, {"CENTES", "00"}}),
            Live("1", {{"CCNR", "2222"}, {"INTEST1", "UNO"}, {"IMPORTO", "20"}, {"CENTES", "00"}}),
            Live("2", {{"CCNR", "3333"}, {"INTEST1", "DUE"}, {"IMPORTO", "30"}, {"CENTES", "00"}}),
        });
}

void TestSpoolerBatch::batchIsOneJobOfAPagePerSlip()
{
    SlipFile reg(path_);
    reg.OpenSlipFile();
    TQRFM report;
    QCOMPARE(report.printer().outputFormat(), QPrinter::NativeFormat);
    report.setCopies(2);
    report.printer().setCollateCopies(true);
    QSignalSpy jobs(&report, &TQRFM::pagesSent);
    SlipBatch batch(reg, {2, 0, 1}, QStringLiteral("15"), QStringLiteral("20"));
    QCOMPARE(report.PrintPages(batch), JobEnd::Sent);
    QCOMPARE(jobs.count(), 1);
    // The printer is the queue again for the next job.
    QCOMPARE(report.printer().outputFormat(), QPrinter::NativeFormat);
    QVERIFY(report.printer().outputFileName().isEmpty());

    const QDir spool(qEnvironmentVariable("CH8BIS_SPOOL_DIR"));
    const QStringList documents = spool.entryList({QStringLiteral("d*")}, QDir::Files);
    QCOMPARE(documents.size(), 1);
    const QList<PdfPage> pages = ReadPdfWords(spool.filePath(documents.first()));
    QCOMPARE(pages.size(), 3); // the copies are the spooler's to make
    // Each page is its own slip, every label where the corrections put it:
    // the account on both halves and the payee on both halves.
    const QStringList accounts = {"3333", "1111", "2222"};
    const QStringList payees = {"DUE", "ZERO", "UNO"};
    for (int p = 0; p < 3; ++p) {
        for (const auto& [text, labels] :
             {std::pair{accounts[p], std::pair{"QRCCNR1", "QRCCNR11"}},
              std::pair{payees[p], std::pair{"QRINTEST1", "QRINTEST11"}}}) {
            const QList<PdfWord> found = pages[p].matching(text);
            QCOMPARE(found.size(), 2);
            for (const char* name : {labels.first, labels.second}) {
                const SlipLabelInfo& info = SlipLabelTable()[std::size_t(SlipLabelIndex(name))];
                const double left = 5 + (20 + info.baseLeft) * MmPerUnit;
                const double top = 5 + (15 + info.baseTop) * MmPerUnit;
                const bool placed = std::any_of(found.begin(), found.end(), [&](const PdfWord& w) {
                    return qAbs(w.xMin / PointsPerMm - left) < 0.1 &&
                           qAbs(w.yMin / PointsPerMm - top) < 0.1;
                });
                QVERIFY2(placed, qPrintable(QStringLiteral("page %1: %2 not at %3, %4 mm")
                                                .arg(p + 1)
                                                .arg(QString::fromLatin1(name))
                                                .arg(left)
                                                .arg(top)));
            }
        }
    }
}

void TestSpoolerBatch::annullaHandsNothingOn()
{
    SlipFile reg(path_);
    reg.OpenSlipFile();
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::pagesSent);
    SlipBatch batch(reg, {0, 1, 2}, QStringLiteral("0"), QStringLiteral("0"));
    CancelAt cancelling(batch, report, 1);
    QCOMPARE(report.PrintPages(cancelling), JobEnd::Cancelled);
    QCOMPARE(cancelling.drawn, 1); // the pages after "Annulla" are not even drawn
    QCOMPARE(jobs.count(), 0);
    // The script counts the spooler's jobs afterwards.
}

void TestSpoolerBatch::unreadableSlipHandsNothingOn()
{
    // Another program's torn write: a fragment of a fourth slip, reached
    // after two pages are drawn.
    {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::Append));
        file.write(RecordBytes::Live("3").left(100));
    }
    SlipFile reg(path_);
    reg.OpenSlipFile();
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::pagesSent);
    SlipBatch batch(reg, {0, 1, 3, 2}, QStringLiteral("0"), QStringLiteral("0"));
    Dialogs::clearHistory();
    Dialogs::queueAnswer(DialogAnswer::Ok);
    Dialogs::queueAnswer(DialogAnswer::Ok);
    QVERIFY(!PrintBatch(report, batch));
    QCOMPARE(jobs.count(), 0);
    const QString told = Dialogs::history().last().text;
    QVERIFY2(told.startsWith(QStringLiteral("Il bollettino N. 3 (il 3° di 4)")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Nessuno dei 4 moduli è stato inviato")),
             qPrintable(told));
    // The script counts the spooler's jobs afterwards.
}

// Odd pages only, chosen in the printer setup of the batch's preview, went
// to the spooler as its own choice of pages: the even forms never printed
// and their slips were taken for printed. The choice is dropped, with a
// notice; the script asks the spooler whether the job leaves pages out.
void TestSpoolerBatch::printerSetupLeavesNoFormOut()
{
    SlipFile reg(path_);
    reg.OpenSlipFile();
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::pagesSent);
    auto batch = std::make_shared<SlipBatch>(reg, std::vector<qint64>{0, 1, 2}, QStringLiteral("0"),
                                             QStringLiteral("0"));
    Dialogs::clearHistory();
    QTimer::singleShot(0, &report, [&] {
        SlipPreviewWindow* preview = report.previewWindow();
        WhenModal<QPrintDialog>([](QPrintDialog* dialog) {
            auto* pageSet = dialog->findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
            QVERIFY(pageSet && pageSet->count() == 3);
            pageSet->setCurrentIndex(1); // odd pages
            dialog->accept();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        preview->setupAction->trigger();
        Dialogs::queueAnswer(DialogAnswer::Ok); // the forms are in
        preview->printAction->trigger();
        preview->close();
    });
    report.Preview({batch,
                    QStringLiteral("3 bollettini"),
                    QStringLiteral("bollettini"),
                    [&](QWidget* preview) { PrintBatch(report, *batch, preview); },
                    {}});
    QCOMPARE(jobs.count(), 1);
    QCOMPARE(Dialogs::history().size(), 2);
    QCOMPARE(Dialogs::history().first().kind, DialogKind::Notice);
}

void TestSpoolerBatch::rejectingQueueFailsTheBatch()
{
    if (qEnvironmentVariableIsEmpty("CH8BIS_SPOOLER_REFUSES"))
        QSKIP("needs the rejecting queue of test-spooler-batch.sh");
    SlipFile reg(path_);
    reg.OpenSlipFile();
    TQRFM report;
    QSignalSpy jobs(&report, &TQRFM::pagesSent);
    SlipBatch batch(reg, {0, 1}, QStringLiteral("0"), QStringLiteral("0"));
    Dialogs::clearHistory();
    Dialogs::queueAnswer(DialogAnswer::Ok); // the forms are in
    Dialogs::queueAnswer(DialogAnswer::Ok); // the message read
    QVERIFY(!PrintBatch(report, batch));
    QCOMPARE(jobs.count(), 0);
    QCOMPARE(Dialogs::history().size(), 2);
    const Dialogs::Shown& told = Dialogs::history().last();
    QCOMPARE(told.kind, DialogKind::Error);
    // In Italian, with the spooler's own answer quoted, and nothing taken for sent.
    QVERIFY2(told.text.startsWith(QStringLiteral("La stampante non ha accettato la stampa "
                                                 "(risposta del sistema di stampa: ")),
             qPrintable(told.text));
    QVERIFY2(!told.text.contains(QStringLiteral("The spooler")), qPrintable(told.text));
    QVERIFY2(
        told.text.contains(QStringLiteral("Nessuno dei 2 moduli è stato inviato alla stampante.")),
        qPrintable(told.text));
}

QTEST_MAIN(TestSpoolerBatch)
#include "tst_spoolerbatch.moc"
