// The calibration sheet as it reaches paper: its PDF read back with poppler,
// the names as text and the outlines and crosses as a rendered image.
#include "page/CalibrationSheet.h"
#include "page/SlipPainter.h"
#include "support/PdfWords.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// 96 units make an inch, so a correction of 15 is 3.97 mm and one of 20 is 5.29 mm, the figures
// the legend rows expect.
constexpr double MmPerUnit = 25.4 / 96.0;
// Two pixels at the resolution below, so a line may be off by about a pixel and its rounding.
constexpr double Tolerance = 0.1; // mm
constexpr int Dpi = 508;          // 20 pixels a millimetre
constexpr double PxPerMm = Dpi / 25.4;

// Turns a position in label units into millimetres from the edge of the sheet, the 5 mm margin
// included: 0 lies at 5 mm, 15 at 8.97 mm.
double SheetMm(double units)
{
    return 5.0 + units * MmPerUnit;
}

// The sheet in grey levels, read back from the PDF by poppler.
QImage RenderPdf(const QString& pdf, const QString& prefix)
{
    QProcess poppler;
    // With -gray and -singlefile the output is exactly the prefix plus ".pgm", with no page number
    // added. A tool that is not installed, fails or takes over 30 seconds gives a null image,
    // which the caller has to check.
    poppler.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(Dpi),
                   QStringLiteral("-singlefile"), pdf, prefix});
    if (!poppler.waitForFinished(30000) || poppler.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".pgm"));
}

// Points outside the image count as light. That ends a dark run at the border and lets callers
// probe near the paper's edge without checking bounds.
bool Dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           qGray(image.pixel(x, y)) < 128;
}

// The middle, in mm, of the dark run nearest to `wantedMm` along a row (or
// a column) of the image, looking no further than 0.4 mm either side.
std::optional<double> NearestLine(const QImage& image, bool alongRow, double fixedMm,
                                  double wantedMm)
{
    const int fixed = int(fixedMm * PxPerMm);
    // For a line wanted at 10 mm this scans roughly pixels 192 to 208. Scale marks a millimetre
    // away stay outside the window.
    const int from = int((wantedMm - 0.4) * PxPerMm);
    const int to = int((wantedMm + 0.4) * PxPerMm);
    std::optional<double> best;
    for (int p = from; p <= to; ++p) {
        const auto dark = [&](int at) {
            return alongRow ? Dark(image, at, fixed) : Dark(image, fixed, at);
        };
        // A run counts where it begins, on a dark pixel after a light one. One that began before
        // the window is passed over, since its middle could not be told from here.
        if (!dark(p) || dark(p - 1))
            continue;
        // The run may reach past the window; it is followed to its real end so that the middle is
        // right.
        int end = p;
        while (dark(end + 1))
            ++end;
        // The far edge of the last pixel is end + 1, so pixels 199 and 200 give (199 + 201) / 2 =
        // 200, or 10 mm.
        const double middle = (p + end + 1) / 2.0 / PxPerMm;
        if (!best || qAbs(middle - wantedMm) < qAbs(*best - wantedMm))
            best = middle;
        // Goes on after this run; the loop's own step then lands on the light pixel behind it.
        p = end;
    }
    return best;
}

QString Where(const QString& what, std::optional<double> found, double wanted)
{
    return QStringLiteral("%1: line at %2 mm, wanted %3 mm")
        .arg(what, found ? QString::number(*found) : QStringLiteral("none"))
        .arg(wanted);
}

} // namespace

class TestCalibrationSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void boxesAndNamesLieWhereTheLabelsPrint_data();
    void boxesAndNamesLieWhereTheLabelsPrint();
    void correctionThatIsNoNumberDrawsNothing();

private:
    QTemporaryDir dir_;
};

void TestCalibrationSheet::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestCalibrationSheet::boxesAndNamesLieWhereTheLabelsPrint_data()
{
    // The corrections are passed as text, as the sheet takes them, with the words its legend must
    // then contain: millimetres with two decimals and a decimal comma.
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("legend");
    QTest::newRow("no corrections") << "0"
                                    << "0"
                                    << "verticale 0 (0,00 mm), correzione orizzontale 0 (0,00 mm)";
    QTest::newRow("reset values") << "15"
                                  << "20"
                                  << "verticale 15 (3,97 mm), correzione orizzontale 20 (5,29 mm)";
    // A negative vertical correction moves the boxes up towards the top scale, and a positive
    // horizontal one moves them right. Some checks below apply only to boxes that stay clear of
    // the scale or the paper's edge.
    QTest::newRow("up and right") << "-5"
                                  << "24"
                                  << "verticale -5 (-1,32 mm), correzione orizzontale 24 (6,35 mm)";
}

void TestCalibrationSheet::boxesAndNamesLieWhereTheLabelsPrint()
{
    QFETCH(QString, vertical);
    QFETCH(QString, horizontal);
    QFETCH(QString, legend);

    CalibrationSheet sheet(vertical, horizontal);
    const QString pdf = dir_.filePath(QStringLiteral("sheet%1.pdf").arg(QTest::currentDataTag()));
    {
        // The block closes the file before poppler opens it, so everything has been written out by
        // then.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        WritePagesPdf(file, sheet, SlipPageLayout());
    }
    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages.first();
    // A4 on its side, 842 by 595 points, give or take the rounding.
    QVERIFY(qAbs(page.size.width() - 842) < 1 && qAbs(page.size.height() - 595) < 1);
    // Dropping ".pdf" gives the prefix, so each row's image lies beside its PDF.
    const QImage image = RenderPdf(pdf, pdf.chopped(4));
    QVERIFY(!image.isNull());
    QVERIFY(qAbs(image.width() - 297 * PxPerMm) < 2); // Qt rounds A4 to 842 points

    const int v = vertical.toInt();
    const int h = horizontal.toInt();
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
        // A label that fits its text has no width of its own here: its box is as wide as the
        // field's capacity in characters. The others use the width from the table.
        const int width = info.fitsText()
                              ? InfoOf(info.shows).capacity * CalibrationUnitsPerCharacter
                              : info.width;
        const double top = SheetMm(v + info.baseTop);
        const double left = SheetMm(h + info.baseLeft);
        const double right = SheetMm(h + info.baseLeft + width);
        // Every box is 17 units high, about 4.5 mm.
        const double bottom = SheetMm(v + info.baseTop + 17);
        const QString name = QString::fromLatin1(InfoOf(info.shows).name);
        const QString label = QString::fromLatin1(info.name);
        // Relies on the sheet keeping its boxes in the order of the label table.
        const QString caption = sheet.boxes()[std::size_t(i)].caption;
        QVERIFY2(caption != name || name == QLatin1String("CAP"), qPrintable(caption));

        // The caption just inside the box's corner, the field's name beside.
        std::optional<PdfWord> nearest;
        // Poppler gives single words, so a caption is looked up by its first one. The same word
        // may stand in several places; the one closest to this box's corner, across and down added
        // together, is taken.
        for (const PdfWord& word : page.matching(caption.section(u' ', 0, 0))) {
            const auto distance = [&](const PdfWord& w) {
                return qAbs(w.xMin / PointsPerMm - left) + qAbs(w.yMin / PointsPerMm - top);
            };
            if (!nearest || distance(word) < distance(*nearest))
                nearest = word;
        }
        QVERIFY2(nearest, qPrintable(label));
        // Takes the inset off again, which leaves the corner of the box the caption was drawn for.
        const double nameX = nearest->xMin / PointsPerMm - CalibrationNameInsetMm;
        const double nameY = nearest->yMin / PointsPerMm - CalibrationNameInsetMm;
        QVERIFY2(qAbs(nameX - left) < Tolerance && qAbs(nameY - top) < Tolerance,
                 qPrintable(QStringLiteral("%1: name at %2, %3 mm, box at %4, %5 mm")
                                .arg(label)
                                .arg(nameX)
                                .arg(nameY)
                                .arg(left)
                                .arg(top)));
        // Beside it, or under it where the sheet's printable width ends first.
        const bool beside =
            std::any_of(page.words.begin(), page.words.end(), [&](const PdfWord& w) {
                const double below = (w.yMin - nearest->yMin) / PointsPerMm;
                // The name starts to the right of the caption, at nearly the same height and less
                // than 40 mm on, so the same name beside a distant box does not count.
                const bool sameLine = w.xMin > nearest->xMax && qAbs(below) < 1.5 &&
                                      w.xMin / PointsPerMm < nearest->xMax / PointsPerMm + 40;
                // The other place is 1.5 to 3.5 mm lower, with its left edge in line with the
                // caption's.
                const bool underIt = qAbs(w.xMin - nearest->xMin) / PointsPerMm < Tolerance &&
                                     below > 1.5 && below < 3.5;
                return w.text == name && (sameLine || underIt);
            });
        QVERIFY2(beside, qPrintable(label + QStringLiteral(": no ") + name +
                                    QStringLiteral(" beside ") + caption));

        // The four sides of the outline, seen below the name and beside the cross.
        const double row = top + 3.8;
        // A column just inside the right side, or at 295.7 mm when the box runs off the paper,
        // where there would be no pixels to look at.
        const double column = qMin(right, 296.0) - 0.3;
        // Upright sides are found by scanning along a row, level ones by scanning down a column.
        const auto leftLine = NearestLine(image, true, row, left);
        const auto rightLine = NearestLine(image, true, row, right);
        const auto topLine = NearestLine(image, false, column, top);
        const auto bottomLine = NearestLine(image, false, column, bottom);
        QVERIFY2(leftLine && qAbs(*leftLine - left) < Tolerance,
                 qPrintable(Where(label + QStringLiteral(" left"), leftLine, left)));
        // A box moved up into the top scale has its marks across its top.
        if (top > CalibrationEdgeMm + 4)
            QVERIFY2(topLine && qAbs(*topLine - top) < Tolerance,
                     qPrintable(Where(label + QStringLiteral(" top"), topLine, top)));
        QVERIFY2(bottomLine && qAbs(*bottomLine - bottom) < Tolerance,
                 qPrintable(Where(label + QStringLiteral(" bottom"), bottomLine, bottom)));
        // A right side beyond the 297 mm of the paper cannot be in the image.
        if (right < 297.0) {
            QVERIFY2(rightLine && qAbs(*rightLine - right) < Tolerance,
                     qPrintable(Where(label + QStringLiteral(" right"), rightLine, right)));
        }

        // The cross reaches out of the box to the left and above its origin.
        const double arm = CalibrationCrossArmMm - 0.5;
        // Both probes lie half a millimetre short of the arm's tip and outside the box, where its
        // outline cannot be mistaken for the cross. The first looks left of the box for the level
        // stroke, the second above it for the upright one.
        const auto crossAcross = NearestLine(image, false, left - arm, top);
        const auto crossDown = NearestLine(image, true, top - arm, left);
        if (top > CalibrationEdgeMm + 4)
            QVERIFY2(crossAcross && qAbs(*crossAcross - top) < Tolerance,
                     qPrintable(Where(label + QStringLiteral(" cross"), crossAcross, top)));
        QVERIFY2(crossDown && qAbs(*crossDown - left) < Tolerance,
                 qPrintable(Where(label + QStringLiteral(" cross"), crossDown, left)));
    }

    // The millimetre scales count from the sheet's edges, inside the margin
    // a printer can print: nothing lies nearer an edge than the slip's 5 mm.
    const auto inScale = [](double mm) { return mm >= 5 && mm < 11; };
    for (const char* number : {"100", "150"}) {
        // The two results are gathered over all words with this number, since the top scale and
        // the left scale each print their own.
        bool onTop = false;
        bool onLeft = false;
        const double mm = QByteArray(number).toDouble();
        for (const PdfWord& word : page.matching(QString::fromLatin1(number))) {
            // A number starts 0.4 mm past its mark: the 100 on top begins at 100.4 mm from the
            // left edge, the one on the left at 100.4 mm from the top.
            onTop |= qAbs(word.xMin / PointsPerMm - mm - 0.4) < Tolerance &&
                     inScale(word.yMin / PointsPerMm);
            onLeft |= qAbs(word.yMin / PointsPerMm - mm - 0.4) < Tolerance &&
                      inScale(word.xMin / PointsPerMm);
        }
        QVERIFY2(onTop && onLeft, number);
    }
    // A mark that is no multiple of five or ten, read half a millimetre into the scale, so the
    // single millimetres are shown to be there too.
    const auto tick = NearestLine(image, true, 5.5, 123.0);
    QVERIFY2(tick && qAbs(*tick - 123.0) < Tolerance, qPrintable(Where("tick", tick, 123.0)));
    for (const PdfWord& word : page.words) {
        const QRectF mm(word.xMin / PointsPerMm, word.yMin / PointsPerMm,
                        (word.xMax - word.xMin) / PointsPerMm,
                        (word.yMax - word.yMin) / PointsPerMm);
        // toInt() gives 0 for anything that is not a number, so words are left out of this check.
        // The limits are the 297 by 210 mm sheet less 5 mm on each side.
        if (word.text.size() <= 3 && word.text.toInt() > 0) // a scale's number
            QVERIFY2(mm.left() >= 5 - Tolerance && mm.top() >= 5 - Tolerance &&
                         mm.right() <= 292 + Tolerance && mm.bottom() <= 205 + Tolerance,
                     qPrintable(word.text));
    }
    // The strips along the top and left edges hold no ink, unless the
    // corrections move a box's cross there (boxes may run off the right).
    const bool clear = std::all_of(sheet.boxes().begin(), sheet.boxes().end(), [](const auto& b) {
        // False as soon as one cross reaches into the margin, and then both loops below run no
        // turns at all.
        return b.mm.left() - CalibrationCrossArmMm >= CalibrationEdgeMm &&
               b.mm.top() - CalibrationCrossArmMm >= CalibrationEdgeMm;
    });
    // Stops 0.2 mm short of the 5 mm margin, so the soft edge of a line drawn right on it is not
    // taken for ink. The first, middle and last lines of the strip are sampled along its whole
    // length.
    const int strip = int(4.8 * PxPerMm);
    for (int y = 0; clear && y < image.height(); ++y)
        for (int x : {0, strip / 2, strip - 1})
            QVERIFY2(qGray(image.pixel(x, y)) > 200,
                     qPrintable(QStringLiteral("ink at %1, %2 px").arg(x).arg(y)));
    // The same for the top strip. The bound of 200 is stricter than the 128 in Dark(), so faint
    // grey counts as ink as well.
    for (int x = 0; clear && x < image.width(); ++x)
        for (int y : {0, strip / 2, strip - 1})
            QVERIFY2(qGray(image.pixel(x, y)) > 200,
                     qPrintable(QStringLiteral("ink at %1, %2 px").arg(x).arg(y)));
    // The legend spans many words, so the page's text is put together again with single blanks
    // before looking for it.
    QString text;
    for (const PdfWord& word : page.words)
        text += word.text + QLatin1Char(' ');
    QVERIFY2(text.contains(legend), qPrintable(text));
}

void TestCalibrationSheet::correctionThatIsNoNumberDrawsNothing()
{
    // The exception comes from the constructor, so there is never a sheet to print. The other
    // correction is a good "0", which leaves the bad one as the cause.
    QVERIFY_THROWS_EXCEPTION(std::exception, CalibrationSheet(QStringLiteral("abc"), "0"));
    // An empty correction is refused like a word and is not taken for 0.
    QVERIFY_THROWS_EXCEPTION(std::exception, CalibrationSheet("0", QString()));
}

QTEST_MAIN(TestCalibrationSheet)
#include "tst_calibrationsheet.moc"
