// Filling and placing the 26 labels, and the first-line rule of fixed boxes.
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
    void everyLabelAsTheFormWantsIt_data();
    void everyLabelAsTheFormWantsIt();
    void copyFieldsFillsBothHalvesAsTyped();
    void placeAddsCorrectionsToBasePositions_data();
    void placeAddsCorrectionsToBasePositions();
    void badCorrectionStopsWhereItIs_data();
    void badCorrectionStopsWhereItIs();
    void firstLineThatFits_data();
    void firstLineThatFits();
    void facesHaveTheFormsMetrics();
};

// The 26 labels as measured on the printed form: field, base position (also
// in mm from the margin corner), width (0: fits its text), alignment, face.
void TestSlipLayout::everyLabelAsTheFormWantsIt_data()
{
    using F = SlipField;
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<double>("topMm");
    QTest::addColumn<double>("leftMm");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("mono");
    QTest::newRow("QRCCNR1") << "QRCCNR1" << int(F::CCNR) << 3 << 102 << 0.79 << 26.99 << 0 << false
                             << true;
    QTest::newRow("QRCCNR11") << "QRCCNR11" << int(F::CCNR) << 3 << 604 << 0.79 << 159.81 << 0
                              << false << true;
    QTest::newRow("QRIMP1") << "QRIMP1" << int(F::IMPORTO) << 3 << 280 << 0.79 << 74.08 << 137
                            << true << true;
    QTest::newRow("QRIMP11") << "QRIMP11" << int(F::IMPORTO) << 3 << 903 << 0.79 << 238.92 << 137
                             << true << true;
    QTest::newRow("QRCENT1") << "QRCENT1" << int(F::CENTES) << 3 << 418 << 0.79 << 110.60 << 41
                             << false << true;
    QTest::newRow("QRCENT11") << "QRCENT11" << int(F::CENTES) << 3 << 1041 << 0.79 << 275.43 << 40
                              << false << true;
    QTest::newRow("QRIMPLETT1") << "QRIMPLETT1" << int(F::IMPLETT) << 27 << 86 << 7.14 << 22.75
                                << 377 << false << false;
    QTest::newRow("QRIMPLETT11") << "QRIMPLETT11" << int(F::IMPLETT) << 27 << 634 << 7.14 << 167.75
                                 << 0 << false << false;
    QTest::newRow("QRINTEST1") << "QRINTEST1" << int(F::INTEST1) << 74 << 30 << 19.58 << 7.94 << 0
                               << false << false;
    QTest::newRow("QRINTEST11") << "QRINTEST11" << int(F::INTEST1) << 59 << 501 << 15.61 << 132.56
                                << 0 << false << true;
    QTest::newRow("QRINTEST2") << "QRINTEST2" << int(F::INTEST2) << 94 << 30 << 24.87 << 7.94 << 0
                               << false << false;
    QTest::newRow("QRINTEST12") << "QRINTEST12" << int(F::INTEST2) << 79 << 501 << 20.90 << 132.56
                                << 0 << false << true;
    QTest::newRow("QRESEG1") << "QRESEG1" << int(F::ESEG1) << 147 << 34 << 38.89 << 9.00 << 0
                             << false << false;
    QTest::newRow("QRESEG11") << "QRESEG11" << int(F::ESEG1) << 165 << 684 << 43.66 << 180.98 << 0
                              << false << true;
    QTest::newRow("QRESEG2") << "QRESEG2" << int(F::ESEG2) << 166 << 34 << 43.92 << 9.00 << 0
                             << false << false;
    QTest::newRow("QRESEG12") << "QRESEG12" << int(F::ESEG2) << 184 << 684 << 48.68 << 180.98 << 0
                              << false << true;
    QTest::newRow("QRVIA1") << "QRVIA1" << int(F::VIA) << 187 << 34 << 49.48 << 9.00 << 0 << false
                            << false;
    QTest::newRow("QRVIA11") << "QRVIA11" << int(F::VIA) << 214 << 684 << 56.62 << 180.98 << 0
                             << false << true;
    QTest::newRow("QRCAP1") << "QRCAP1" << int(F::CAP) << 206 << 34 << 54.50 << 9.00 << 0 << false
                            << false;
    QTest::newRow("QRCAP11") << "QRCAP11" << int(F::CAP) << 244 << 684 << 64.56 << 180.98 << 89
                             << false << true;
    QTest::newRow("QRLOC1") << "QRLOC1" << int(F::LOCAL) << 206 << 74 << 54.50 << 19.58 << 0
                            << false << false;
    QTest::newRow("QRLOC11") << "QRLOC11" << int(F::LOCAL) << 244 << 782 << 64.56 << 206.90 << 0
                             << false << true;
    QTest::newRow("QRCAUS1") << "QRCAUS1" << int(F::CAUSAL1) << 289 << 30 << 76.46 << 7.94 << 0
                             << false << false;
    QTest::newRow("QRCAUS11") << "QRCAUS11" << int(F::CAUSAL1) << 108 << 501 << 28.58 << 132.56 << 0
                              << false << false;
    QTest::newRow("QRCAUS2") << "QRCAUS2" << int(F::CAUSAL2) << 308 << 30 << 81.49 << 7.94 << 0
                             << false << false;
    QTest::newRow("QRCAUS12") << "QRCAUS12" << int(F::CAUSAL2) << 126 << 501 << 33.34 << 132.56 << 0
                              << false << false;
}

void TestSlipLayout::everyLabelAsTheFormWantsIt()
{
    QFETCH(QString, name);
    QFETCH(int, field);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(double, topMm);
    QFETCH(double, leftMm);
    QFETCH(int, width);
    QFETCH(bool, right);
    QFETCH(bool, mono);
    const int index = SlipLabelIndex(name.toLatin1().constData());
    QVERIFY(index >= 0);
    const SlipLabelInfo& info = SlipLabelTable()[index];
    QCOMPARE(int(info.shows), field);
    QCOMPARE(info.baseTop, top);
    QCOMPARE(info.baseLeft, left);
    QVERIFY(qAbs(info.baseTop * 25.4 / 96 - topMm) < 0.006);
    QVERIFY(qAbs(info.baseLeft * 25.4 / 96 - leftMm) < 0.006);
    QCOMPARE(info.width, width);
    QCOMPARE(info.align == SlipAlign::Right, right);
    QCOMPARE(info.face == SlipFace::Spaziato, mono);
}

void TestSlipLayout::copyFieldsFillsBothHalvesAsTyped()
{
    SlipPage page;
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
    QCOMPARE(seen.size(), 13);
    for (int count : seen)
        QCOMPARE(count, 2);
    QCOMPARE(Label(page, "QRCAUS11").caption, QStringLiteral(" CAUSAL1 "));
    QCOMPARE(Label(page, "QRLOC11").caption, QStringLiteral(" LOCAL "));
    // Positions are left alone.
    QCOMPARE(Label(page, "QRCCNR1").top, qint64(3));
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
    QTest::newRow("signs and zeros") << "+007"
                                     << "-0" << qint64(7) << qint64(0);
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

void TestSlipLayout::badCorrectionStopsWhereItIs_data()
{
    QTest::addColumn<QString>("vertical");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<bool>("topsMoved");
    QTest::newRow("word as vertical") << "dieci"
                                      << "5" << false;
    QTest::newRow("empty vertical") << ""
                                    << "5" << false;
    QTest::newRow("vertical past 32 bits") << "2147483648"
                                           << "5" << false;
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
    PlaceSlipLabels(page, QStringLiteral("100"), QStringLiteral("200"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, PlaceSlipLabels(page, vertical, horizontal));
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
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
    QTest::newRow("one word too long is cut") << "CENTOVENTI" << 6 << "CENTOV";
    QTest::newRow("break after blank") << "UNO DUE TRE" << 8 << "UNO DUE";
    QTest::newRow("break after blank, first word only") << "UNO DUE TRE" << 6 << "UNO";
    QTest::newRow("break after hyphen keeps it") << "VIA-ROMA" << 6 << "VIA-";
    QTest::newRow("blank then long word") << "AB CDEFGHIJ" << 5 << "AB";
    QTest::newRow("first word wider than box") << "ABCDEFGH IJ" << 4 << "ABCD";
    QTest::newRow("carriage return ends the line") << "AB\rCD" << 10 << "AB";
    QTest::newRow("line feed ends the line") << "AB\nCD" << 10 << "AB";
    QTest::newRow("nothing fits") << "ABC" << 0 << "";
    QTest::newRow("leading blank") << " ABCDEFGH" << 4 << " ABC";
}

void TestSlipLayout::firstLineThatFits()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, line);
    QCOMPARE(FirstLineThatFits(text, width, [](const QString& part) { return qreal(part.size()); }),
             line);
}

void TestSlipLayout::facesHaveTheFormsMetrics()
{
    // Advances at 10 pt, measured on a 1200 dpi device: Arial Bold's "W" is
    // 1933/2048 em, every character of a Courier-like face 1229/2048 em.
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    const auto pointsOf = [&](SlipFace face, const QString& text) {
        const QFont font(SlipFont(face), &device);
        return QFontMetricsF(font, &device).horizontalAdvance(text) * 72.0 / 1200.0;
    };
    QVERIFY(QFontInfo(SlipFont(SlipFace::Arial)).bold());
    QVERIFY(qAbs(pointsOf(SlipFace::Arial, QStringLiteral("W")) - 10 * 1933 / 2048.0) < 0.05);
    QVERIFY(QFontInfo(SlipFont(SlipFace::Spaziato)).fixedPitch());
    QVERIFY(qAbs(pointsOf(SlipFace::Spaziato, QStringLiteral("W1i.")) - 4 * 10 * 1229 / 2048.0) <
            0.1);
    qInfo("Arial stands as %s, Spaziato as %s",
          qPrintable(QFontInfo(SlipFont(SlipFace::Arial)).family()),
          qPrintable(QFontInfo(SlipFont(SlipFace::Spaziato)).family()));
}

QTEST_MAIN(TestSlipLayout)
#include "tst_sliplayout.moc"
