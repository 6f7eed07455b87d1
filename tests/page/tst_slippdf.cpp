// The slip page as it reaches paper: rendered to PDF and read back with
// poppler, or rendered to an image for the white boxes.
#include "page/SlipLayout.h"
#include "page/SlipPainter.h"
#include "support/PdfWords.h"
#include "support/SlipPageLabels.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double MmPerUnit = 25.4 / 96.0;
constexpr double Tolerance = 0.1; // mm

// Where a position in units lands, in mm from the sheet's edge.
double SheetMm(double units)
{
    return 5.0 + units * MmPerUnit;
}

const SlipLabelInfo& LabelInfo(const char* name)
{
    return SlipLabelTable()[SlipLabelIndex(name)];
}

} // namespace

class TestSlipPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyLabelLandsOnItsBox_data();
    void everyLabelLandsOnItsBox();
    void amountsEndOneUnitBeforeTheCents_data();
    void amountsEndOneUnitBeforeTheCents();
    void fixedBoxesCutWhatIsTooWide_data();
    void fixedBoxesCutWhatIsTooWide();
    void wordsOfTheAmountAreNeverCut_data();
    void wordsOfTheAmountAreNeverCut();
    void pageIsOneA4Landscape();
    void whiteBoxesOnlyWhereTheyBelong();

private:
    PdfPage render(const SlipPage& page);
    QTemporaryDir dir_;
    int rendered_ = 0;
};

void TestSlipPdf::initTestCase()
{
    QVERIFY(dir_.isValid());
}

PdfPage TestSlipPdf::render(const SlipPage& page)
{
    const QString path = dir_.filePath(QStringLiteral("page%1.pdf").arg(++rendered_));
    WriteSlipPdf(path, page);
    const QList<PdfPage> pages = ReadPdfWords(path);
    if (pages.size() != 1)
        qFatal("poppler read %d pages of %s", int(pages.size()), qPrintable(path));
    return pages.first();
}

void TestSlipPdf::everyLabelLandsOnItsBox_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    for (const auto& [v, h] : {std::pair{"0", "0"}, std::pair{"-10", "80"}}) {
        for (int i = 0; i < SlipLabelCount; ++i) {
            QTest::addRow("%s V%s H%s", SlipLabelTable()[i].name, v, h)
                << i << QString::fromLatin1(v) << QString::fromLatin1(h);
        }
    }
}

void TestSlipPdf::everyLabelLandsOnItsBox()
{
    QFETCH(int, label);
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    const SlipLabelInfo& info = SlipLabelTable()[label];

    // One label at a time, so that poppler cannot join neighbouring texts.
    SlipPage page;
    page.labels[label].caption = QStringLiteral("T%1").arg(label);
    PlaceSlipLabels(page, vertical, horizontal);
    const PdfPage read = render(page);

    const double top = SheetMm(vertical.toInt() + info.baseTop);
    const double left = SheetMm(horizontal.toInt() + info.baseLeft);
    const double end = SheetMm(horizontal.toInt() + info.baseLeft + info.width);
    if ((info.align == SlipAlign::Right ? end : left) > 297.0) {
        // Pushed past the sheet's right edge: nothing of it is on paper.
        QCOMPARE(read.words.size(), 0);
        return;
    }
    QCOMPARE(read.words.size(), 1);
    const PdfWord& word = read.words.first();
    QCOMPARE(word.text, page.labels[label].caption);
    QVERIFY2(
        qAbs(word.yMin / PointsPerMm - top) < Tolerance,
        qPrintable(QStringLiteral("top %1 mm, wanted %2").arg(word.yMin / PointsPerMm).arg(top)));
    const double edge = info.align == SlipAlign::Right ? word.xMax : word.xMin;
    const double wanted = info.align == SlipAlign::Right ? end : left;
    QVERIFY2(
        qAbs(edge / PointsPerMm - wanted) < Tolerance,
        qPrintable(QStringLiteral("edge %1 mm, wanted %2").arg(edge / PointsPerMm).arg(wanted)));
}

void TestSlipPdf::amountsEndOneUnitBeforeTheCents_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("cents");
    QTest::newRow("receipt") << "QRIMP1"
                             << "QRCENT1";
    QTest::newRow("slip") << "QRIMP11"
                          << "QRCENT11";
}

void TestSlipPdf::amountsEndOneUnitBeforeTheCents()
{
    QFETCH(QString, amount);
    QFETCH(QString, cents);
    const QByteArray amountName = amount.toLatin1();
    const QByteArray centsName = cents.toLatin1();
    for (const QString& digits : {QStringLiteral("99999"), QStringLiteral("7")}) {
        SlipPage page;
        PlaceSlipLabels(page, QStringLiteral("15"), QStringLiteral("20"));
        Label(page, amountName.constData()).caption = digits;
        const PdfPage amountOnly = render(page);
        Label(page, amountName.constData()).caption.clear();
        Label(page, centsName.constData()).caption = QStringLiteral("05");
        const PdfPage centsOnly = render(page);

        QCOMPARE(amountOnly.matching(digits).size(), 1);
        QCOMPARE(centsOnly.matching(QStringLiteral("05")).size(), 1);
        const double end = amountOnly.matching(digits).first().xMax / PointsPerMm;
        const double start = centsOnly.matching(QStringLiteral("05")).first().xMin / PointsPerMm;
        QVERIFY2(qAbs(start - end - MmPerUnit) < Tolerance,
                 qPrintable(QStringLiteral("%1 ends at %2 mm, cents begin at %3 mm")
                                .arg(digits)
                                .arg(end)
                                .arg(start)));
        QVERIFY(qAbs(start - SheetMm(20 + LabelInfo(centsName.constData()).baseLeft)) < Tolerance);
    }
}

void TestSlipPdf::fixedBoxesCutWhatIsTooWide_data()
{
    QTest::addColumn<QString>("fixedLabel");
    QTest::addColumn<QString>("fittingLabel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("printedInBox");
    QTest::addColumn<QStringList>("lost");

    QTest::newRow("long postal code")
        << "QRCAP11"
        << "QRCAP1"
        << "1234567890123" << QStringList{} << QStringList{"1234567890123"};
    QTest::newRow("break after blank")
        << "QRCAP11"
        << "QRCAP1"
        << "12345 67890123" << QStringList{"12345"} << QStringList{"67890123"};
    QTest::newRow("break after hyphen")
        << "QRCAP11"
        << "QRCAP1"
        << "12345-67890123" << QStringList{"12345-"} << QStringList{"67890123"};
    QTest::newRow("words fitting the box")
        << "QRIMPLETT1"
        << "QRIMPLETT11"
        << "CENTO/00 EURO" << QStringList{"CENTO/00", "EURO"} << QStringList{};
}

void TestSlipPdf::fixedBoxesCutWhatIsTooWide()
{
    QFETCH(QString, fixedLabel);
    QFETCH(QString, fittingLabel);
    QFETCH(QString, text);
    QFETCH(QStringList, printedInBox);
    QFETCH(QStringList, lost);
    const QByteArray fixedName = fixedLabel.toLatin1();
    const QByteArray fittingName = fittingLabel.toLatin1();
    const SlipLabelInfo& fixed = LabelInfo(fixedName.constData());

    SlipPage page;
    Label(page, fixedName.constData()).caption = text;
    Label(page, fittingName.constData()).caption = text;
    const PdfPage read = render(page);

    const double boxLeft = SheetMm(fixed.baseLeft);
    const double boxRight = SheetMm(fixed.baseLeft + fixed.width);
    QList<PdfWord> inBox;
    QStringList elsewhere;
    for (const PdfWord& word : read.words) {
        if (word.xMin / PointsPerMm >= boxLeft - Tolerance && word.xMin / PointsPerMm < boxRight)
            inBox.append(word);
        else
            elsewhere.append(word.text);
    }
    // The label that fits its text shows all of it.
    QCOMPARE(elsewhere, text.split(u' '));
    QVERIFY(!inBox.isEmpty());
    for (const PdfWord& word : inBox) {
        QVERIFY2(word.xMax / PointsPerMm <= boxRight + Tolerance, qPrintable(word.text));
        QVERIFY2(!lost.contains(word.text), qPrintable(word.text));
    }
    if (!printedInBox.isEmpty()) {
        QStringList texts;
        for (const PdfWord& word : inBox)
            texts.append(word.text);
        QCOMPARE(texts, printedInBox);
    } else {
        // A single word too wide: what fits of its start, no less than a
        // character short of the box.
        QCOMPARE(inBox.size(), 1);
        QVERIFY(text.startsWith(inBox.first().text));
        QVERIFY(inBox.first().text.size() < text.size());
        QVERIFY(boxRight - inBox.first().xMax / PointsPerMm < 4.0);
    }
    for (const QString& gone : lost) {
        for (const PdfWord& word : inBox)
            QVERIFY(!word.text.contains(gone));
    }
}

void TestSlipPdf::wordsOfTheAmountAreNeverCut_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    const QStringList amounts = {
        QStringLiteral("#MILLECENTOOTTANTA/50#"),
        // The first amount whose words are wider than the receipt's box.
        QStringLiteral("#QUATTROMILAQUATTROCENTOQUARANTAQUATTRO/00#"),
        QStringLiteral("#SETTANTASETTEMILASETTECENTOSETTANTASETTE/99#"),
        // The widest: cut to its box, the receipt would read 54,450 and no
        // cents; on the slip half it reaches the sheet's edge.
        QStringLiteral("#CINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUATTRO/99#"),
    };
    for (const QString& words : amounts) {
        for (const auto& [v, h] :
             {std::pair{"0", "0"}, std::pair{"15", "20"}, std::pair{"0", "50"}})
            QTest::addRow("%s V%s H%s", qPrintable(words), v, h)
                << words << QString::fromLatin1(v) << QString::fromLatin1(h);
    }
}

// The amount in words must say the whole amount, cents and closing mark
// included, on both halves: inside the receipt's box, and inside the page's
// margins on the slip half. Words that fit are drawn at their own width.
void TestSlipPdf::wordsOfTheAmountAreNeverCut()
{
    QFETCH(QString, words);
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);

    // The words at their own width: a label in the same face that fits its
    // text and has room for them.
    SlipPage reference;
    Label(reference, "QRCAUS11").caption = words;
    const QList<PdfWord> natural = render(reference).matching(words);
    QCOMPARE(natural.size(), 1);
    const double naturalWidth = (natural.first().xMax - natural.first().xMin) / PointsPerMm;
    QVERIFY(naturalWidth < 297 - SheetMm(LabelInfo("QRCAUS11").baseLeft));

    SlipPage page;
    Label(page, "QRIMPLETT1").caption = words;
    Label(page, "QRIMPLETT11").caption = words;
    PlaceSlipLabels(page, vertical, horizontal);
    const PdfPage read = render(page);
    const QList<PdfWord> printed = read.matching(words);
    QCOMPARE(printed.size(), 2);

    const double lastColumn = 297.0 - 5.0;
    const SlipLabelInfo& receipt = LabelInfo("QRIMPLETT1");
    const double receiptLeft = SheetMm(horizontal.toInt() + receipt.baseLeft);
    const double slipLeft = SheetMm(horizontal.toInt() + LabelInfo("QRIMPLETT11").baseLeft);
    const struct
    {
        const PdfWord& word;
        double left;
        double room;
    } halves[] = {{printed.first(), receiptLeft, receipt.width * MmPerUnit},
                  {printed.last(), slipLeft, lastColumn - slipLeft}};
    for (const auto& half : halves) {
        const double xMin = half.word.xMin / PointsPerMm;
        const double width = (half.word.xMax - half.word.xMin) / PointsPerMm;
        QVERIFY2(qAbs(xMin - half.left) < Tolerance,
                 qPrintable(QStringLiteral("begins at %1 mm, wanted %2").arg(xMin).arg(half.left)));
        QVERIFY2(qAbs(width - std::min(naturalWidth, half.room)) < Tolerance,
                 qPrintable(QStringLiteral("%1 mm wide, the words %2 mm, the room %3 mm")
                                .arg(width)
                                .arg(naturalWidth)
                                .arg(half.room)));
        QVERIFY(qAbs(half.word.yMin / PointsPerMm - SheetMm(vertical.toInt() + receipt.baseTop)) <
                Tolerance);
        QCOMPARE(half.word.yMax - half.word.yMin, natural.first().yMax - natural.first().yMin);
    }
}

void TestSlipPdf::pageIsOneA4Landscape()
{
    SlipPage page;
    Label(page, "QRCCNR1").caption = QStringLiteral("123");
    const PdfPage read = render(page);
    // Qt writes A4 as 842 x 595 points.
    QVERIFY(qAbs(read.size.width() - 842) < 1);
    QVERIFY(qAbs(read.size.height() - 595) < 1);
}

void TestSlipPdf::whiteBoxesOnlyWhereTheyBelong()
{
    // 96 dpi: one unit is one pixel, the margin 18.9 pixels.
    QImage image(1123, 794, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(QColor(128, 128, 128));

    SlipPage page;
    Label(page, "QRINTEST1").caption = QStringLiteral("    "); // blanks only: a box without ink
    {
        QPainter painter(&image);
        DrawSlipPage(painter, page);
    }
    const auto colourAt = [&](double leftUnits, double topUnits) {
        return image.pixelColor(qRound(SheetMm(leftUnits) / MmPerUnit),
                                qRound(SheetMm(topUnits) / MmPerUnit));
    };
    const auto middleOf = [&](const char* name) {
        const SlipLabel& label = Label(page, name);
        return colourAt(double(label.left) + 0.5 * LabelInfo(name).width, double(label.top) + 8.5);
    };
    // Fixed boxes stay white without text, their whole width.
    for (const char* name : {"QRIMP1", "QRIMP11", "QRCENT1", "QRCENT11", "QRIMPLETT1", "QRCAP11"}) {
        QCOMPARE(middleOf(name), QColor(Qt::white));
        QCOMPARE(colourAt(double(Label(page, name).left) + LabelInfo(name).width - 2,
                          Label(page, name).top + 2),
                 QColor(Qt::white));
    }
    // Empty labels that fit their text leave the paper as it is.
    for (const char* name : {"QRCCNR1", "QRIMPLETT11", "QRESEG1", "QRCAP1", "QRLOC11"})
        QCOMPARE(colourAt(double(Label(page, name).left) + 2, double(Label(page, name).top) + 8),
                 QColor(128, 128, 128));
    // Blanks make a box as wide as they are, and no wider.
    QCOMPARE(colourAt(30 + 2, 74 + 8), QColor(Qt::white));
    QCOMPARE(colourAt(30 + 60, 74 + 8), QColor(128, 128, 128));
}

QTEST_MAIN(TestSlipPdf)
#include "tst_slippdf.moc"
