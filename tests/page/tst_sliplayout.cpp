// Filling and placing the 26 labels inside the page, and the first-line rule
// of fixed boxes.
#include "amount/NumberText.h"
#include "page/SlipLayout.h"
#include "page/SlipPainter.h"
#include "support/SlipPageLabels.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

#include <limits>

class TestSlipLayout : public QObject
{
    Q_OBJECT
private slots:
    void everyLabelInsideThePrintableArea();
    void copyFieldsFillsBothHalvesAsTyped();
    void placeAddsCorrectionsToBasePositions_data();
    void placeAddsCorrectionsToBasePositions();
    void badCorrectionStopsWhereItIs_data();
    void badCorrectionStopsWhereItIs();
    void firstLineThatFits_data();
    void firstLineThatFits();
    void facesHaveTheFormsMetrics();
};

// Every label inside the page's printable area, as the window places it
// with no corrections: its line below the top margin and above the bottom
// one, and its box, or its field filled to capacity with the widest letter
// in its face, before the right margin. The words of the amount are the
// exception: they are drawn narrower to stay inside (tst_slippdf).
// Where each lands on the form is read back from a PDF in tst_slippdf.
void TestSlipLayout::everyLabelInsideThePrintableArea()
{
    const QPageLayout layout = SlipPageLayout();
    // margins() answers in the layout's own unit, so the subtraction holds only while
    // SlipPageLayout works in millimetres.
    const QRectF area = layout.fullRect(QPageLayout::Millimeter) - layout.margins();
    constexpr double MmPerUnit = 25.4 / 96;
    // Nothing is drawn on this image; it lends its resolution to the font metrics, so its size
    // does not matter.
    QImage device(8, 8, QImage::Format_RGB32); // 96 dpi: one unit a pixel
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    SlipPage page;
    PlaceSlipLabels(page, QStringLiteral("0"), QStringLiteral("0"));
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
        const SlipLabel& label = page.labels[std::size_t(i)];
        const QString name = QString::fromLatin1(info.name);
        QVERIFY2(label.top >= 0 && label.left >= 0, qPrintable(name));
        // Labels are placed from the margin's corner, so they are held against the size of the
        // printable area and not against the sheet's edges.
        QVERIFY2((label.top + SlipLabelHeight) * MmPerUnit <= area.height(), qPrintable(name));
        // Skips the words of the amount just where the label grows with its text; the one in a
        // fixed box is still checked. The height has been checked by now for both.
        if (info.shows == SlipField::IMPLETT && info.fitsText())
            continue;
        // Tied to the image, the font is measured at 96 dpi whatever the screen's resolution, and
        // its advances come out in units.
        const QFont font(SlipFont(info.face), &device);
        const double widest = QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('W'));
        // A label that fits its text has no width of its own to test, so the worst case stands in:
        // the field's full capacity in "W"s.
        const double extent =
            info.fitsText() ? InfoOf(info.shows).capacity * widest : double(info.width);
        QVERIFY2((label.left + extent) * MmPerUnit <= area.width(),
                 qPrintable(QStringLiteral("%1 ends at %2 mm of %3")
                                .arg(name)
                                .arg((label.left + extent) * MmPerUnit)
                                .arg(area.width())));
    }
}

void TestSlipLayout::copyFieldsFillsBothHalvesAsTyped()
{
    SlipPage page;
    // The field's own name stands in for its text, so a label filled from the wrong field shows
    // it; the blanks around it would be lost if the copy trimmed.
    CopyFieldsToSlip(page, [](SlipField field) {
        return QStringLiteral(" %1 ").arg(QLatin1String(InfoOf(field).name));
    });
    // Every label shows its own field, blanks kept; the thirteen fields reach two labels each.
    QMap<QString, int> seen;
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
        QCOMPARE(page.labels[i].caption,
                 QStringLiteral(" %1 ").arg(QLatin1String(InfoOf(info.shows).name)));
        ++seen[page.labels[i].caption];
    }
    // 26 labels over 13 captions, two for each: one on the receipt and one on the slip half.
    QCOMPARE(seen.size(), 13);
    for (int count : seen)
        QCOMPARE(count, 2);
    // The loop above takes the expected field from the label table; these two name it outright, so
    // a wrong entry for them in the table is noticed too.
    QCOMPARE(Label(page, "QRCAUS11").caption, QStringLiteral(" CAUSAL1 "));
    QCOMPARE(Label(page, "QRLOC11").caption, QStringLiteral(" LOCAL "));
    // Positions are left alone.
    QCOMPARE(Label(page, "QRCCNR1").top, qint64(3));
    // PlaceSlipLabels has not been called, so a new page already holds the base positions.
    QCOMPARE(Label(page, "QRCCNR1").left, qint64(102));
}

void TestSlipLayout::placeAddsCorrectionsToBasePositions_data()
{
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<qint64>("v");
    QTest::addColumn<qint64>("h");
    QTest::newRow("zero") << "0"
                          << "0" << qint64(0) << qint64(0);
    QTest::newRow("reset") << "15"
                           << "20" << qint64(15) << qint64(20);
    QTest::newRow("hand-written") << "-10"
                                  << "80" << qint64(-10) << qint64(80);
    // A plus sign, leading zeros and a negative zero are all read as plain numbers.
    QTest::newRow("signs and zeros") << "+007"
                                     << "-0" << qint64(7) << qint64(0);
    // The corrections must fit 32 bits but the sums need not: 2147483647 + 3, the top of QRCCNR1,
    // is 2147483650, hence the qint64 positions.
    QTest::newRow("32-bit ends") << "2147483647"
                                 << "-2147483648" << qint64(2147483647) << qint64(-2147483648LL);
}

void TestSlipLayout::placeAddsCorrectionsToBasePositions()
{
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    QFETCH(qint64, v);
    QFETCH(qint64, h);
    SlipPage page;
    PlaceSlipLabels(page, vertical, horizontal);
    for (int i = 0; i < SlipLabelCount; ++i) {
        QCOMPARE(page.labels[i].top, v + SlipLabelTable()[i].baseTop);
        QCOMPARE(page.labels[i].left, h + SlipLabelTable()[i].baseLeft);
    }
}

// The vertical correction is read and applied to all tops before the horizontal one is read. A bad
// vertical therefore changes nothing, while a bad horizontal leaves the tops moved and the lefts
// as they were.
void TestSlipLayout::badCorrectionStopsWhereItIs_data()
{
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<bool>("topsMoved");
    QTest::newRow("word as vertical") << "dieci"
                                      << "5" << false;
    QTest::newRow("empty vertical") << ""
                                    << "5" << false;
    // One past the largest 32-bit number.
    QTest::newRow("vertical past 32 bits") << "2147483648"
                                           << "5" << false;
    // Blanks are not trimmed from a correction.
    QTest::newRow("blank in vertical") << " 5"
                                       << "5" << false;
    QTest::newRow("word as horizontal") << "5"
                                        << "venti" << true;
    QTest::newRow("empty horizontal") << "5"
                                      << "" << true;
    QTest::newRow("sign only horizontal") << "5"
                                          << "-" << true;
}

void TestSlipLayout::badCorrectionStopsWhereItIs()
{
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    QFETCH(bool, topsMoved);
    SlipPage page;
    // Starts from positions unlike both the base ones and those asked for next, so that labels
    // left alone can be told from labels moved or reset.
    PlaceSlipLabels(page, QStringLiteral("100"), QStringLiteral("200"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, PlaceSlipLabels(page, vertical, horizontal));
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
        // With tops moved QRCCNR1 stands at 5 + 3 = 8, not 108: a correction counts from the base
        // position and replaces the one before. Otherwise it stays at 103.
        QCOMPARE(page.labels[i].top, qint64((topsMoved ? 5 : 100) + info.baseTop));
        QCOMPARE(page.labels[i].left, qint64(200 + info.baseLeft));
    }
}

void TestSlipLayout::firstLineThatFits_data()
{
    // Every character one unit wide, so `width` counts characters.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line");
    QTest::newRow("fits") << "CENTO" << 5 << "CENTO";
    QTest::newRow("empty") << "" << 5 << "";
    // With no blank or hyphen to break at, the word is cut at the last character that fits.
    QTest::newRow("one word too long is cut") << "CENTOVENTI" << 6 << "CENTOV";
    // "UNO DUE " fills the eight units exactly; the blank at the break is then dropped from the
    // line.
    QTest::newRow("break after blank") << "UNO DUE TRE" << 8 << "UNO DUE";
    QTest::newRow("break after blank, first word only") << "UNO DUE TRE" << 6 << "UNO";
    QTest::newRow("break after hyphen keeps it") << "VIA-ROMA" << 6 << "VIA-";
    // "AB CD" would fit, but a word is not cut when there is an earlier place to break.
    QTest::newRow("blank then long word") << "AB CDEFGHIJ" << 5 << "AB";
    QTest::newRow("first word wider than box") << "ABCDEFGH IJ" << 4 << "ABCD";
    // A line end counts even where the whole text would fit the width.
    QTest::newRow("carriage return ends the line") << "AB\rCD" << 10 << "AB";
    QTest::newRow("line feed ends the line") << "AB\nCD" << 10 << "AB";
    // No character is forced into a box without room for it.
    QTest::newRow("nothing fits") << "ABC" << 0 << "";
    // A leading blank is kept and is no place to break, or the line would come out empty.
    QTest::newRow("leading blank") << " ABCDEFGH" << 4 << " ABC";
}

void TestSlipLayout::firstLineThatFits()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, line);
    // The measure is passed in, so the rule is tested without a font and its results do not hang
    // on the machine's.
    QCOMPARE(FirstLineThatFits(text, width, [](const QString& part) { return qreal(part.size()); }),
             line);
}

void TestSlipLayout::facesHaveTheFormsMetrics()
{
    // Advances at 10 pt, measured on a 1200 dpi device: Arial Bold's "W" is
    // 1933/2048 em, every character of a Courier-like face 1229/2048 em.
    QImage device(8, 8, QImage::Format_RGB32);
    // About 47244 dots a metre; at so fine a resolution, rounding an advance to whole pixels
    // hardly shows.
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const auto pointsOf = [&](SlipFace face, const QString& text) {
        const QFont font(SlipFont(face), &device);
        // Brings pixels at 1200 dpi back to points, 72 to the inch.
        return QFontMetricsF(font, &device).horizontalAdvance(text) * 72.0 / 1200.0;
    };
    // QFontInfo tells of the font actually found, which may be a substitute for the one asked for.
    QVERIFY(QFontInfo(SlipFont(SlipFace::Arial)).bold());
    // The advance wanted is about 9.44 points, so a substitute of another width fails here.
    QVERIFY(qAbs(pointsOf(SlipFace::Arial, QStringLiteral("W")) - 10 * 1933 / 2048.0) < 0.05);
    QVERIFY(QFontInfo(SlipFont(SlipFace::Spaziato)).fixedPitch());
    // Wide and narrow characters together: four equal advances of about 6 points make 24.
    QVERIFY(qAbs(pointsOf(SlipFace::Spaziato, QStringLiteral("W1i.")) - 4 * 10 * 1229 / 2048.0) <
            0.1);
    // Logs the families in use, so that a failure of the metrics can be traced to the fonts
    // installed.
    qInfo("Arial stands as %s, Spaziato as %s",
          qPrintable(QFontInfo(SlipFont(SlipFace::Arial)).family()),
          qPrintable(QFontInfo(SlipFont(SlipFace::Spaziato)).family()));
}

// QTEST_MAIN sets up the GUI application that fonts need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSlipLayout)
#include "tst_sliplayout.moc"
