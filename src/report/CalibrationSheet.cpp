/*
 * Draws a one-page A4 landscape sheet that shows where the slip's labels land with a given
 * vertical and horizontal correction. CalibrationBoxes turns the label table and the two
 * corrections into rectangles in millimetres. The constructor stores those boxes, and drawPage
 * only paints them, with rulers and a legend, so it can run again for another device. Positions
 * stay in millimetres from the paper's corner until MmScale turns them into device pixels at the
 * moment of drawing.
 */
#include "report/CalibrationSheet.h"

#include "amount/NumberText.h"
#include "register/SlipRecord.h"
#include "report/SlipPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace {

constexpr double MmPerUnit = 25.4 / 96.0;
constexpr double SheetWidthMm = 297.0;
constexpr double SheetHeightMm = 210.0;

// Millimetres from the paper's corner to device pixels.
struct MmScale
{
    double x;
    double y;
    // Each axis has its own scale, since a device may report different resolutions across and
    // down. At 600 dpi one millimetre is 600 / 25.4, about 23.6 pixels.
    explicit MmScale(const QPaintDevice& device)
        : x(device.logicalDpiX() / 25.4), y(device.logicalDpiY() / 25.4)
    {
    }
    QPointF point(double xMm, double yMm) const { return {xMm * x, yMm * y}; }
    QRectF rect(const QRectF& mm) const
    {
        return {mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y};
    }
};

QFont SmallFont(double points, const QPaintDevice* device)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    // Binding the font to the device makes its point size resolve at that device's resolution;
    // otherwise text could come out at screen size on a printer.
    return QFont(font, device);
}

// Text whose top (not baseline) is at the given point.
void DrawTextTopLeft(QPainter& painter, const QPointF& topLeft, const QString& text)
{
    // drawText places the baseline, so the ascent is added to move the text down. The metrics must
    // come from the painter's own device, or the ascent would be in another device's pixels.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

// Two decimals with the Italian comma: 5 units give "1,32", and -2 units give "-0,53".
QString Millimetres(std::int32_t units)
{
    return QString::number(units * MmPerUnit, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

void DrawScales(QPainter& painter, const MmScale& s)
{
    painter.setFont(SmallFont(5, painter.device()));
    // Ticks start at 1 and stop at 296, leaving out the paper's own edges. Multiples of 10 get the
    // longest tick and a number, other multiples of 5 a middle one: 20 is 3.5 mm long, 15 is 2.5
    // mm, 16 is 1.5 mm.
    for (int mm = 1; mm < SheetWidthMm; ++mm) {
        const double length = mm % 10 == 0 ? 3.5 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(s.point(mm, 0), s.point(mm, length));
        if (mm % 10 == 0)
            DrawTextTopLeft(painter, s.point(mm + 0.4, 2.0), QString::number(mm));
    }
    for (int mm = 1; mm < SheetHeightMm; ++mm) {
        const double length = mm % 10 == 0 ? 3.5 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(s.point(0, mm), s.point(length, mm));
        if (mm % 10 == 0)
            DrawTextTopLeft(painter, s.point(2.0, mm + 0.4), QString::number(mm));
    }
}

} // namespace

std::array<CalibrationBox, SlipLabelCount> CalibrationBoxes(const QString& vertical,
                                                            const QString& horizontal)
{
    // Held in 64 bits so that adding a label's base position to a correction near the 32-bit limit
    // cannot overflow.
    const std::int64_t v = TextToInt32(vertical);
    const std::int64_t h = TextToInt32(horizontal);
    std::array<CalibrationBox, SlipLabelCount> boxes;
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = SlipLabelTable()[i];
        const SlipFieldInfo& field = InfoOf(info.shows);
        // A label that fits its text has no width of its own to use, so its box takes the field's
        // full capacity: 10 characters give 80 units, about 21.17 mm.
        const int width =
            info.fitsText() ? field.capacity * CalibrationUnitsPerCharacter : info.width;
        boxes[i].label = i;
        boxes[i].name = QString::fromLatin1(field.name);
        // Corrections are added to the base position before conversion, so a positive one moves
        // the box right or down, and every label shifts by the same amount.
        boxes[i].mm = QRectF(SlipMarginMm + double(h + info.baseLeft) * MmPerUnit,
                             SlipMarginMm + double(v + info.baseTop) * MmPerUnit, width * MmPerUnit,
                             SlipLabelHeight * MmPerUnit);
    }
    return boxes;
}

// Both texts are converted here, so a bad one throws before a sheet exists, and drawPage has
// nothing left to parse.
CalibrationSheet::CalibrationSheet(const QString& vertical, const QString& horizontal)
    : vertical_(TextToInt32(vertical)), horizontal_(TextToInt32(horizontal)),
      boxes_(CalibrationBoxes(vertical, horizontal))
{
}

void CalibrationSheet::drawPage(QPainter& painter, int)
{
    const MmScale s(*painter.device());
    painter.save();
    QPen pen(Qt::black);
    // The width is set in pixels from the horizontal scale, so the line keeps its thickness on
    // paper whatever the resolution.
    pen.setWidthF(CalibrationLineMm * s.x);
    // Flat caps end each tick and cross arm exactly at its measured point; square ones would add
    // half a line width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // Without a fill, boxes that overlap each other or the rulers leave what was drawn earlier
    // visible.
    painter.setBrush(Qt::NoBrush);

    DrawScales(painter, s);

    painter.setFont(SmallFont(6, painter.device()));
    for (const CalibrationBox& box : boxes_) {
        painter.drawRect(s.rect(box.mm));
        const QPointF origin = box.mm.topLeft();
        const double arm = CalibrationCrossArmMm;
        painter.drawLine(s.point(origin.x() - arm, origin.y()),
                         s.point(origin.x() + arm, origin.y()));
        painter.drawLine(s.point(origin.x(), origin.y() - arm),
                         s.point(origin.x(), origin.y() + arm));
        DrawTextTopLeft(
            painter,
            s.point(origin.x() + CalibrationNameInsetMm, origin.y() + CalibrationNameInsetMm),
            box.name);
    }

    painter.setFont(SmallFont(8, painter.device()));
    const QStringList legend = {
        QStringLiteral("FOGLIO DI PROVA CH8-BIS - su carta comune, A4 orizzontale"),
        QStringLiteral("Correzione verticale %1 (%2 mm), correzione orizzontale %3 (%4 mm).")
            .arg(vertical_)
            .arg(Millimetres(vertical_))
            .arg(horizontal_)
            .arg(Millimetres(horizontal_)),
        QStringLiteral("Sovrapponete il foglio a un modulo CH8-BIS in controluce: ogni croce "
                       "segna dove inizia il testo di un campo."),
        QStringLiteral("Un passo delle frecce sposta la stampa di 1,32 mm in verticale e di "
                       "0,53 mm in orizzontale."),
    };
    // The lines start at 185, 189.5, 194 and 198.5 mm, which keeps all four above the sheet's
    // lower edge at 210 mm.
    for (int line = 0; line < legend.size(); ++line)
        DrawTextTopLeft(painter, s.point(20, 185 + line * 4.5), legend[line]);
    painter.restore();
}

QString CalibrationSheet::pageName(int) const
{
    return QStringLiteral("il foglio di prova");
}
