// The slip page as it reaches paper: rendered to PDF and read back with
// poppler, or rendered to an image for the white boxes.
#include "page/SlipLayout.h"
#include "page/SlipPainter.h"
#include "support/PdfWords.h"
#include "support/SlipPageLabels.h"

#include <optional>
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
    return SlipMarginMm + units * MmPerUnit;
}

const SlipLabelInfo& LabelInfo(const char* name)
{
    return SlipLabelTable()[SlipLabelIndex(name)];
}

// The form's boxes as measured on the printed form, in mm from the margin's
// corner: the field each shows, its top and left, the end of a box of fixed
// width (0: as wide as its text), the edge it is aligned to and its face.
enum Edge
{
    Left,
    Right
};
enum Face
{
    Proportional,
    Spaced // every character as wide as another: the slip half's cells
};
struct FormBox
{
    const char* name;
    SlipField shows;
    double topMm, leftMm, endMm;
    Edge aligned;
    Face face;
};
using F = SlipField;
// clang-format off
const FormBox FormBoxes[] = {
    {"QRCCNR1", F::CCNR, 0.79, 26.99, 0.00, Left, Spaced},
    {"QRCCNR11", F::CCNR, 0.79, 159.81, 0.00, Left, Spaced},
    {"QRIMP1", F::IMPORTO, 0.79, 74.08, 110.33, Right, Spaced},
    {"QRIMP11", F::IMPORTO, 0.79, 238.92, 275.17, Right, Spaced},
    {"QRCENT1", F::CENTES, 0.79, 110.60, 121.44, Left, Spaced},
    {"QRCENT11", F::CENTES, 0.79, 275.43, 286.01, Left, Spaced},
    {"QRIMPLETT1", F::IMPLETT, 7.14, 22.75, 122.50, Left, Proportional},
    {"QRIMPLETT11", F::IMPLETT, 7.14, 167.75, 0.00, Left, Proportional},
    {"QRINTEST1", F::INTEST1, 19.58, 7.94, 0.00, Left, Proportional},
    {"QRINTEST11", F::INTEST1, 15.61, 132.56, 0.00, Left, Spaced},
    {"QRINTEST2", F::INTEST2, 24.87, 7.94, 0.00, Left, Proportional},
    {"QRINTEST12", F::INTEST2, 20.90, 132.56, 0.00, Left, Spaced},
    {"QRESEG1", F::ESEG1, 38.89, 9.00, 0.00, Left, Proportional},
    {"QRESEG11", F::ESEG1, 43.66, 180.97, 0.00, Left, Spaced},
    {"QRESEG2", F::ESEG2, 43.92, 9.00, 0.00, Left, Proportional},
    {"QRESEG12", F::ESEG2, 48.68, 180.97, 0.00, Left, Spaced},
    {"QRVIA1", F::VIA, 49.48, 9.00, 0.00, Left, Proportional},
    {"QRVIA11", F::VIA, 56.62, 180.97, 0.00, Left, Spaced},
    {"QRCAP1", F::CAP, 54.50, 9.00, 0.00, Left, Proportional},
    {"QRCAP11", F::CAP, 64.56, 180.97, 204.52, Left, Spaced},
    {"QRLOC1", F::LOCAL, 54.50, 19.58, 0.00, Left, Proportional},
    {"QRLOC11", F::LOCAL, 64.56, 206.90, 0.00, Left, Spaced},
    {"QRCAUS1", F::CAUSAL1, 76.46, 7.94, 0.00, Left, Proportional},
    {"QRCAUS11", F::CAUSAL1, 28.57, 132.56, 0.00, Left, Proportional},
    {"QRCAUS2", F::CAUSAL2, 81.49, 7.94, 0.00, Left, Proportional},
    {"QRCAUS12", F::CAUSAL2, 33.34, 132.56, 0.00, Left, Proportional},
};
// clang-format on

const FormBox& BoxOf(const char* name)
{
    for (const FormBox& box : FormBoxes)
        if (QByteArray(box.name) == name)
            return box;
    qFatal("no box %s on the form", name);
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
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    for (const auto& [v, h] : {std::pair{"0", "0"}, std::pair{"-10", "80"}}) {
        for (const FormBox& box : FormBoxes) {
            QTest::addRow("%s V%s H%s", box.name, v, h)
                << QString::fromLatin1(box.name) << QString::fromLatin1(v)
                << QString::fromLatin1(h);
        }
    }
}

// A field's text, copied into the page as the window copies it, lands on
// its box of the form, moved by the corrections, in the box's face; a box
// of fixed width keeps a text too wide for it inside.
void TestSlipPdf::everyLabelLandsOnItsBox()
{
    QFETCH(QString, name);
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    const QByteArray boxName = name.toLatin1();
    const FormBox& box = BoxOf(boxName.constData());
    const double shift = horizontal.toInt() * MmPerUnit;
    const double top = SlipMarginMm + box.topMm + vertical.toInt() * MmPerUnit;
    const double left = SlipMarginMm + box.leftMm + shift;
    const double end = SlipMarginMm + box.endMm + shift;
    const double wanted = box.aligned == Right ? end : left;
    // Narrow letters: four of them take twice the room in the spaced face.
    const QString text = QStringLiteral("iiii");
    const auto at = [&](const PdfPage& read) -> std::optional<PdfWord> {
        for (const PdfWord& word : read.words) {
            const double edge = (box.aligned == Right ? word.xMax : word.xMin) / PointsPerMm;
            if (qAbs(word.yMin / PointsPerMm - top) < Tolerance && qAbs(edge - wanted) < Tolerance)
                return word;
        }
        return std::nullopt;
    };

    SlipPage page;
    CopyFieldsToSlip(page, [&](SlipField field) { return field == box.shows ? text : QString(); });
    PlaceSlipLabels(page, vertical, horizontal);
    const PdfPage read = render(page);
    const std::optional<PdfWord> word = at(read);
    if (wanted > 297.0) {
        // Pushed past the sheet's right edge: nothing of it is on paper.
        QVERIFY(!word);
        return;
    }
    QString seen;
    for (const PdfWord& w : read.words)
        seen += QStringLiteral(" %1 at %2,%3 mm")
                    .arg(w.text)
                    .arg((box.aligned == Right ? w.xMax : w.xMin) / PointsPerMm)
                    .arg(w.yMin / PointsPerMm);
    QVERIFY2(
        word,
        qPrintable(QStringLiteral("wanted at %1,%2 mm; read%3").arg(wanted).arg(top).arg(seen)));
    QCOMPARE(word->text, text);
    const double width = (word->xMax - word->xMin) / PointsPerMm;
    QVERIFY2((box.face == Spaced) == (width > 6.0), qPrintable(QStringLiteral("%1 mm").arg(width)));

    if (box.endMm == 0 || box.aligned == Right)
        return;
    Label(page, boxName.constData()).caption = QString(80, u'W');
    const std::optional<PdfWord> wide = at(render(page));
    QVERIFY(wide);
    QVERIFY2(
        wide->xMax / PointsPerMm <= end + Tolerance && wide->xMax / PointsPerMm > end - 4.0,
        qPrintable(
            QStringLiteral("ends at %1 mm, the box at %2").arg(wide->xMax / PointsPerMm).arg(end)));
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
        QVERIFY(qAbs(start - (SlipMarginMm + BoxOf(centsName.constData()).leftMm +
                              20 * MmPerUnit)) < Tolerance);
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
    const FormBox& fixed = BoxOf(fixedName.constData());

    SlipPage page;
    Label(page, fixedName.constData()).caption = text;
    Label(page, fittingName.constData()).caption = text;
    const PdfPage read = render(page);

    const double boxLeft = SlipMarginMm + fixed.leftMm;
    const double boxRight = SlipMarginMm + fixed.endMm;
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
    QVERIFY(naturalWidth < 297 - SlipMarginMm - BoxOf("QRCAUS11").leftMm);

    SlipPage page;
    Label(page, "QRIMPLETT1").caption = words;
    Label(page, "QRIMPLETT11").caption = words;
    PlaceSlipLabels(page, vertical, horizontal);
    const PdfPage read = render(page);
    const QList<PdfWord> printed = read.matching(words);
    QCOMPARE(printed.size(), 2);

    const double lastColumn = 297.0 - 5.0;
    const FormBox& receipt = BoxOf("QRIMPLETT1");
    const double shift = horizontal.toInt() * MmPerUnit;
    const double receiptLeft = SlipMarginMm + receipt.leftMm + shift;
    const double slipLeft = SlipMarginMm + BoxOf("QRIMPLETT11").leftMm + shift;
    const struct
    {
        const PdfWord& word;
        double left;
        double room;
    } halves[] = {{printed.first(), receiptLeft, receipt.endMm - receipt.leftMm},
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
        QVERIFY(qAbs(half.word.yMin / PointsPerMm -
                     (SlipMarginMm + receipt.topMm + vertical.toInt() * MmPerUnit)) < Tolerance);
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
