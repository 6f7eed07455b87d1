#include "support/AppTestCase.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/SlipListModel.h"
#include "controls/CClock.h"
#include "controls/ClockGeometry.h"
#include "shell/MessageForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QtMath>

using namespace RecordBytes;

namespace {

bool Differs(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           by;
}

// The first and last columns, and the bands of rows, that hold anything but
// the background.
QPair<int, int> InkColumns(const QImage& image, const QRect& area, QRgb background, int by = 40)
{
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (Differs(image.pixel(x, y), background, by)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

int InkBands(const QImage& image, QRgb background)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = Differs(image.pixel(x, y), background, 40);
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}

QRect DeviceRect(const QRect& logical, qreal ratio)
{
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio)
        .toAlignedRect();
}

} // namespace

// What the main window and the message dialogs draw, at the scale the test is
// run with (1x, QT_SCALE_FACTOR=2, a 144 dpi screen): captions whole, frames
// and raised marks that show, the words from their start, short messages on
// one line.
class TestWindowLook : public AppTestCase
{
    Q_OBJECT

    QImage windowImage() const { return w_->grab().toImage(); }

private slots:
    void initTestCase()
    {
        qInfo("device pixel ratio %g", qApp->devicePixelRatio());
        QVERIFY(
            startWith({Live("0", {{"CCNR", "1"},
                                  {"IMPORTO", "44444"},
                                  {"CENTES", "0"},
                                  {"IMPLETT", "#QUARANTAQUATTROMILAQUATTROCENTOQUARANTAQUAT"}})}));
    }
    void cleanupTestCase() { finish(); }

    // Each label's caption drawn whole: its ink in the window as wide as the
    // caption's drawn on its own, and inside the window.
    void captionsWhole_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Label3", "Label1", "Label2", "Label25", "Label8", "Label4",
                                 "Label9", "Label11", "Label12", "Label6", "Label7"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void captionsWhole()
    {
        QFETCH(QString, name);
        auto* label = w_->findChild<QLabel*>(name);
        QVERIFY(label);
        const QImage image = windowImage();
        const qreal ratio = image.devicePixelRatio();
        const QRgb navy = qRgb(0, 0, 128);
        const QRect place(label->mapTo(w_, QPoint(0, 0)), label->size());
        QVERIFY2(w_->rect().contains(QRect(place.left(), 0, place.width(), 1)),
                 "the label passes the window's edge");
        const QRect drawnArea = DeviceRect(place, ratio).intersected(image.rect());
        const auto [drawnLeft, drawnRight] = InkColumns(image, drawnArea, navy);
        QVERIFY(drawnLeft >= 0);

        QImage alone((place.size() * 3 + QSize(20, 20)) * ratio, QImage::Format_RGB32);
        alone.setDevicePixelRatio(ratio);
        alone.fill(navy);
        {
            QPainter painter(&alone);
            painter.setFont(label->font());
            painter.setPen(Qt::white);
            painter.drawText(QRect(QPoint(4, 10), alone.deviceIndependentSize().toSize()),
                             Qt::AlignLeft | Qt::AlignTop, label->text());
        }
        const auto [aloneLeft, aloneRight] = InkColumns(alone, alone.rect(), navy);
        QVERIFY2(drawnRight - drawnLeft >= aloneRight - aloneLeft - 1,
                 qPrintable(QStringLiteral("%1 drawn %2 device pixels wide, whole %3")
                                .arg(label->text())
                                .arg(drawnRight - drawnLeft + 1)
                                .arg(aloneRight - aloneLeft + 1)));
    }

    // The marks stand out from the face: raised, with a shadow on their
    // right and bottom edges that is not the face's colour.
    void clockMarksRaised()
    {
        const QImage image = w_->Clock1->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRgb face = image.pixel(DeviceRect(QRect(1, 1, 1, 1), ratio).center());
        const ClockGeometry geometry =
            ClockGeometry::ForSize(w_->Clock1->width(), w_->Clock1->height());
        for (int minute : {0, 15, 30, 45}) {
            const QRect mark = geometry.MarkRect(minute);
            const QPoint right(mark.right(), mark.center().y());
            const QPoint bottom(mark.center().x(), mark.bottom());
            const QPoint top(mark.center().x(), mark.top());
            for (const QPoint& edge : {right, bottom, top}) {
                const QRect device = DeviceRect(QRect(edge, QSize(1, 1)), ratio);
                QVERIFY2(InkColumns(image, device, face).first >= 0,
                         qPrintable(QStringLiteral("mark %1: edge %2,%3 in the face's colour")
                                        .arg(minute)
                                        .arg(edge.x())
                                        .arg(edge.y())));
            }
        }
    }

    // A frame stands out from the navy window down both sides of each box.
    void groupFramesShow_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"GroupBox1", "GroupBox2", "GroupBox3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void groupFramesShow()
    {
        QFETCH(QString, name);
        auto* box = w_->findChild<QGroupBox*>(name);
        const QImage image = windowImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect place(box->mapTo(w_, QPoint(0, 0)), box->size());
        const int middle = place.center().y();
        for (const QRect& side :
             {QRect(place.left(), middle, 4, 1), QRect(place.right() - 3, middle, 4, 1)}) {
            const QRect device = DeviceRect(side, ratio);
            const auto ink = InkColumns(image, device, qRgb(0, 0, 128), 150);
            QVERIFY2(ink.first >= 0, "no frame line on the navy window");
        }
    }

    // The caption's first letter stands clear of the frame's left line: in
    // the caption's lower half, where the line runs, navy lies between the
    // line and the letters.
    void groupTitlesClearOfTheFrame_data() { groupFramesShow_data(); }
    void groupTitlesClearOfTheFrame()
    {
        QFETCH(QString, name);
        auto* box = w_->findChild<QGroupBox*>(name);
        const QImage image = box->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const int height = box->fontMetrics().height();
        const QRect rows = DeviceRect(QRect(0, height / 2 + 1, 1, height / 2 - 2), ratio);
        const QRgb navy = qRgb(0, 0, 128);
        QList<bool> inked;
        for (int x = 0; x < int(3 * height * ratio); ++x) {
            bool ink = false;
            for (int y = rows.top(); y <= rows.bottom() && !ink; ++y)
                ink = Differs(image.pixel(x, y), navy, 150);
            inked << ink;
        }
        // The line is two pixels wide: the shadow and the highlight.
        const qsizetype line = inked.indexOf(true);
        const qsizetype gap = inked.indexOf(false, line);
        const qsizetype letter = inked.indexOf(true, gap);
        QVERIFY2(line >= 0 && gap > line && gap - line <= qCeil(2 * ratio) && letter > gap,
                 qPrintable(box->title() + QStringLiteral(" touches its frame")));
    }

    // The words field shows its text from the start, after Tab composes it
    // and after a load: its left part drawn as with the first words alone.
    void wordsShowTheirStart_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("Tab into INTEST1") << false;
        QTest::newRow("a slip loaded") << true;
    }
    void wordsShowTheirStart()
    {
        QFETCH(bool, load);
        if (load) {
            w_->ListBox1->setFocus();
            w_->ListBox1->setCurrentIndex(w_->ListModel->index(0));
        } else {
            w_->IMPORTO->setText(QStringLiteral("44444"));
            w_->CENTES->setText(QStringLiteral("00"));
            w_->CENTES->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w_->CENTES, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w_->INTEST1);
        }
        const QString words = w_->IMPLETT->text();
        QVERIFY(words.startsWith(QLatin1String("#QUARANTAQUATTROMILA")));
        QVERIFY(w_->IMPLETT->fontMetrics().horizontalAdvance(words) > w_->IMPLETT->width());
        const QImage shown = w_->IMPLETT->grab().toImage();
        const QString first = words.left(12);
        w_->IMPLETT->setText(first);
        const QImage start = w_->IMPLETT->grab().toImage();
        // Up to where the first words end, however far the frame sets them in.
        const qreal ratio = shown.devicePixelRatio();
        const QRect left(0, 0, int(w_->IMPLETT->fontMetrics().horizontalAdvance(first) * ratio),
                         shown.height());
        QCOMPARE(shown.copy(left), start.copy(left));
    }

    // A short question on one line; a long text wrapped within half the
    // screen's width.
    void messageLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("short question") << "Volete terminare il programma ?" << true;
        QTest::newRow("long text") << QStringLiteral("parola ").repeated(60) << false;
    }
    void messageLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        MessageForm form(DialogKind::Confirmation, text);
        form.setWindowModality(Qt::NonModal);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* label = form.findChild<QLabel*>(QStringLiteral("text"));
        const QImage drawn = label->grab().toImage();
        const int bands = InkBands(drawn, drawn.pixel(0, 0));
        if (oneLine)
            QCOMPARE(bands, 1);
        else
            QVERIFY(bands > 1);
        QVERIFY(label->width() <= form.screen()->availableGeometry().width() / 2);
        form.close();
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_window_look.moc"
