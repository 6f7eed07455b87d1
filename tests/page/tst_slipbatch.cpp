// A batch of slips from the register drawn page by page: the pages, their
// order and their words as a PDF read back with poppler, and what a slip
// that cannot be read does to the batch.
#include "page/SlipBatch.h"
#include "page/SlipPainter.h"
#include "register/SlipFile.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/SlipPageLabels.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One unit is a 96th of an inch, about 0.2646 mm; label positions and corrections are counted in
// it.
constexpr double MmPerUnit = 25.4 / 96.0;

// Measures from the sheet's edge, as the words read back from the PDF do, so the 5 mm margin is
// added: 122 units give 5 + 32.28 = 37.28 mm.
double SheetMm(double units)
{
    return 5.0 + units * MmPerUnit;
}

} // namespace

class TestSlipBatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void onePagePerSlipInTheOrderGiven();
    void wordsComeFromTheStoredAmount_data();
    void wordsComeFromTheStoredAmount();
    void unreadableSlipStopsTheBatchAndSaysWhich();
    void correctionThatIsNoNumberStopsBeforeAnyPage();

private:
    // Gives an empty list when the file cannot be opened, so the caller's check of the page count
    // fails before any page is indexed.
    QList<PdfPage> write(SlipBatch& batch);
    QTemporaryDir dir_;
    QString path_;
};

// Qt Test runs this before each test function and each data row, so a test may spoil the register,
// as the torn write does, without upsetting the next.
void TestSlipBatch::init()
{
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
    using RecordBytes::Live;
    // The three accounts differ, so that a page can be told by its account number alone.
    WriteRecords(
        path_,
        {
            Live("0", {{"CCNR", "1111"}, {"INTEST1", "ZERO"}, {"IMPORTO", "10"}, {"CENTES", "00"}}),
            RecordBytes::Deleted("1", {{"CCNR", "2222"}, {"INTEST1", "UNO"}}),
            Live("2", {{"CCNR", "3333"}, {"INTEST1", "DUE"}, {"IMPORTO", "7"}, {"CENTES", "50"}}),
        });
}

QList<PdfPage> TestSlipBatch::write(SlipBatch& batch)
{
    const QString pdf = dir_.filePath(QStringLiteral("batch.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    WritePagesPdf(file, batch, SlipPageLayout());
    // Closed before reading: poppler opens the PDF by its path and would miss bytes still held in
    // the buffer.
    file.close();
    return ReadPdfWords(pdf);
}

void TestSlipBatch::onePagePerSlipInTheOrderGiven()
{
    SlipFile reg(path_);
    reg.OpenSlipFile();
    // A deleted slip chosen all the same prints as it is stored.
    SlipBatch batch(reg, {2, 0, 1, 2}, QStringLiteral("15"), QStringLiteral("20"));
    // A slip chosen twice counts twice: slip 2 opens and closes the batch.
    QCOMPARE(batch.pageCount(), 4);
    const QList<PdfPage> pages = write(batch);
    QCOMPARE(pages.size(), 4);
    // Slips 2, 0, 1 and 2 by their accounts, in the order of the batch and not of the register.
    const QStringList accounts = {"3333", "1111", "2222", "3333"};
    for (int p = 0; p < pages.size(); ++p) {
        const QList<PdfWord> found = pages[p].matching(accounts[p]);
        QCOMPARE(found.size(), 2); // receipt and slip halves
        for (const QString& other : accounts) {
            if (other != accounts[p])
                QVERIFY(pages[p].matching(other).isEmpty());
        }
        // Placed by the corrections as STAMPA places them.
        const double left = std::min(found[0].xMin, found[1].xMin) / PointsPerMm;
        // Both halves print the account at the same height, so either match will do; for the left
        // edge the smaller one picks the receipt.
        const double top = found[0].yMin / PointsPerMm;
        // Base position 102 plus the horizontal correction 20 is 122 units, or 37.28 mm.
        QVERIFY2(qAbs(left - SheetMm(20 + 102)) < 0.1, qPrintable(QString::number(left)));
        // Base position 3 plus the vertical correction 15 is 18 units, or 9.76 mm.
        QVERIFY2(qAbs(top - SheetMm(15 + 3)) < 0.1, qPrintable(QString::number(top)));
    }
}

void TestSlipBatch::wordsComeFromTheStoredAmount_data()
{
    QTest::addColumn<QByteArray>("euro");
    QTest::addColumn<QByteArray>("cents");
    QTest::addColumn<QByteArray>("storedWords");
    QTest::addColumn<QString>("printed");
    QTest::newRow("one cent digit, the tens")
        << QByteArray("25") << QByteArray("5") << QByteArray("#VENTICINQUE/5#")
        << "#VENTICINQUE/50#";
    // The words are made anew from the amount, so stored words that disagree with it are not
    // printed.
    QTest::newRow("stored words of another amount")
        << QByteArray("123") << QByteArray("45") << QByteArray("#DIECI/00#")
        << "#CENTOVENTITRE/45#";
    QTest::newRow("stored words cut to the field")
        << QByteArray("777777") << QByteArray("77") << QByteArray("#SETTECENTOSETTANTASETTEMILA")
        << "#SETTECENTOSETTANTASETTEMILASETTECENTOSETTANTASETTE/77#";
    // An amount of zero prints no words at all, even when the record holds some.
    QTest::newRow("zero amount") << QByteArray("00") << QByteArray("00") << QByteArray("#ZERO#")
                                 << QString();
    // With no number to spell out, the stored words are printed as they stand.
    QTest::newRow("amount that is no number")
        << QByteArray("12A") << QByteArray("00") << QByteArray("#DODICI/00#") << "#DODICI/00#";
}

void TestSlipBatch::wordsComeFromTheStoredAmount()
{
    QFETCH(QByteArray, euro);
    QFETCH(QByteArray, cents);
    QFETCH(QByteArray, storedWords);
    QFETCH(QString, printed);
    QByteArray record =
        RecordBytes::Live("0", {{"IMPORTO", euro}, {"CENTES", cents}, {"IMPLETT", storedWords}});
    SlipRecord slip;
    // std::copy does not check the room at its target, so the record may not be longer than
    // slip.bytes.
    std::copy(record.begin(), record.end(), slip.bytes.begin());

    SlipPage page = SlipPageForRecord(slip, QStringLiteral("0"), QStringLiteral("0"));
    QCOMPARE(Label(page, "QRIMPLETT1").caption, printed);
    QCOMPARE(Label(page, "QRIMPLETT11").caption, printed);
    // The euros are printed as stored, even where they are no number, as in "12A".
    QCOMPARE(Label(page, "QRIMP1").caption, QString::fromLatin1(euro));
    // Two cent digits on paper, a single stored one being the tens.
    const QString cents2 =
        cents.size() == 1 ? QString::fromLatin1(cents + "0") : QString::fromLatin1(cents);
    QCOMPARE(Label(page, "QRCENT1").caption, cents2);
    QCOMPARE(Label(page, "QRCENT11").caption, cents2);
}

void TestSlipBatch::unreadableSlipStopsTheBatchAndSaysWhich()
{
    // Another program's torn write: a fragment of a fourth record.
    {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::Append));
        // The first 100 bytes fall short of a whole record; leaving the block closes the file, so
        // they are on disk before the register is opened.
        file.write(RecordBytes::Live("3").left(100));
    }
    SlipFile reg(path_);
    reg.OpenSlipFile();
    // The fragment, slip 3, stands third, after two readable slips, so its place in the batch and
    // its number in the register differ.
    SlipBatch batch(reg, {0, 2, 3, 1}, QStringLiteral("0"), QStringLiteral("0"));
    QBuffer pdf;
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    try {
        WritePagesPdf(pdf, batch, SlipPageLayout());
        QFAIL("the fragment was drawn");
    } catch (const PageFailure& failure) {
        // The page counts from 0 within the batch, while the name below carries the slip's number
        // in the register.
        QCOMPARE(failure.page, 2);
        QCOMPARE(failure.pageName, QStringLiteral("N. 3"));
    }
}

void TestSlipBatch::correctionThatIsNoNumberStopsBeforeAnyPage()
{
    SlipFile reg(path_);
    reg.OpenSlipFile();
    // The constructor itself throws, with a valid vertical correction and a bad horizontal one, so
    // there is no batch to draw from.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             SlipBatch(reg, {0}, QStringLiteral("0"), QStringLiteral("x")));
}

QTEST_MAIN(TestSlipBatch)
#include "tst_slipbatch.moc"
