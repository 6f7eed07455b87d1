/*
 * Works out where each slip label lands once the two corrections are applied, and draws those
 * places on one landscape A4 page. Positions are kept in millimetres from the paper's corner and
 * become device pixels only when something is drawn, so the boxes do not depend on printer or
 * resolution. The constructor converts the correction texts and fixes the boxes; drawing then
 * reads that state without changing it. The page is built up as scales first, then boxes with
 * crosses and names, then the legend.
 */
#include "page/CalibrationSheet.h"

#include "amount/NumberText.h"
#include "page/SlipPainter.h"
#include "register/SlipRecord.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace {

// Layout units are 1/96 inch: 5 of them make 1.32 mm and 2 make 0.53 mm, the two arrow steps that
// the legend quotes.
constexpr double MmPerUnit = 25.4 / 96.0;
constexpr double SheetWidthMm = 297.0;
constexpr double SheetHeightMm = 210.0;

// Millimetres from the paper's corner to device pixels.
struct MmScale
{
    // Pixels per millimetre, kept apart for each axis because a device may have different
    // resolutions across and down; 1200 dpi gives about 47.24.
    double x;
    double y;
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

// The font is bound to the device so that its point size follows that device's resolution. The
// families are tried in order, with any sans serif as the last resort.
QFont SmallFont(double points, const QPaintDevice* device)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return QFont(font, device);
}

// Text whose top (not baseline) is at the given point.
void DrawTextTopLeft(QPainter& painter, const QPointF& topLeft, const QString& text)
{
    // drawText places the baseline at the given point, so the text is moved down by the ascent,
    // measured for the same device.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

// Two decimals with a decimal comma, whatever the locale: 5 units give "1,32".
QString Millimetres(std::int32_t units)
{
    return QString::number(units * MmPerUnit, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The scales start where the printer can print, their marks and numbers
// counting millimetres from the sheet's edges.
void DrawScales(QPainter& painter, const MmScale& s)
{
    painter.setFont(SmallFont(5, painter.device()));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double edge = CalibrationEdgeMm;
    // Leaves out a number whose right end would pass the limit. The text advance is in pixels,
    // hence the division by the scale before comparing.
    const auto number = [&](double xMm, double yMm, int mm, double widthLimitMm) {
        const QString text = QString::number(mm);
        if (xMm + metrics.horizontalAdvance(text) / s.x <= widthLimitMm)
            DrawTextTopLeft(painter, s.point(xMm, yMm), text);
    };
    // Starts at the first whole millimetre beyond the margin and stops short of the opposite one.
    // Marks are 3.5 mm long at 10, 2.5 mm at 15 and 1.5 mm at 16.
    for (int mm = int(edge) + 1; mm < SheetWidthMm - edge; ++mm) {
        const double length = mm % 10 == 0 ? 3.5 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(s.point(mm, edge), s.point(mm, edge + length));
        if (mm % 10 == 0)
            number(mm + 0.4, edge + 2.0, mm, SheetWidthMm - edge);
    }
    for (int mm = int(edge) + 1; mm < SheetHeightMm - edge; ++mm) {
        const double length = mm % 10 == 0 ? 3.5 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(s.point(edge, mm), s.point(edge + length, mm));
        // The helper checks only the width, so the room below the number is checked here.
        if (mm % 10 == 0 && mm + 0.4 + metrics.height() / s.y <= SheetHeightMm - edge)
            number(edge + 2.0, mm + 0.4, mm, SheetWidthMm - edge);
    }
}

// The captions of the form and of the window, for each field on the slip.
QString CaptionOf(SlipField field)
{
    switch (field) {
    case SlipField::CCNR:
        return QStringLiteral("sul C/C n.");
    case SlipField::IMPORTO:
        return QStringLiteral("di Euro");
    case SlipField::CENTES:
        return QStringLiteral("centesimi");
    case SlipField::IMPLETT:
        return QStringLiteral("IMPORTO IN LETTERE");
    case SlipField::INTEST1:
        return QStringLiteral("INTESTATO A");
    case SlipField::INTEST2:
        return QStringLiteral("INTESTATO A, 2ª riga");
    case SlipField::CAUSAL1:
        return QStringLiteral("CAUSALE");
    case SlipField::CAUSAL2:
        return QStringLiteral("CAUSALE, 2ª riga");
    case SlipField::ESEG1:
        return QStringLiteral("ESEGUITO DA");
    case SlipField::ESEG2:
        return QStringLiteral("ESEGUITO DA, 2ª riga");
    case SlipField::VIA:
        return QStringLiteral("VIA - PIAZZA");
    case SlipField::CAP:
        return QStringLiteral("CAP");
    case SlipField::LOCAL:
        return QStringLiteral("LOCALITÀ");
    // These two have no caption of their own and show their field name instead.
    case SlipField::STATO:
    case SlipField::NUMERO:
        break;
    }
    return QString::fromLatin1(InfoOf(field).name);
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
        // In layout units: a text-wide label whose field holds 10 characters gets 80 units, or
        // 21.17 mm.
        const int width =
            info.fitsText() ? field.capacity * CalibrationUnitsPerCharacter : info.width;
        boxes[i].label = i;
        boxes[i].name = QString::fromLatin1(field.name);
        boxes[i].caption = CaptionOf(info.shows);
        // The corrections move the box and never resize it. They are added in units before the
        // conversion, while the margin is already in millimetres: a vertical correction of 5
        // lowers the box by 1.32 mm.
        boxes[i].mm = QRectF(SlipMarginMm + double(h + info.baseLeft) * MmPerUnit,
                             SlipMarginMm + double(v + info.baseTop) * MmPerUnit, width * MmPerUnit,
                             SlipLabelHeight * MmPerUnit);
    }
    return boxes;
}

// The numbers are kept beside the boxes for the legend. A text that does not convert throws here,
// before any page is begun.
CalibrationSheet::CalibrationSheet(const QString& vertical, const QString& horizontal)
    : vertical_(TextToInt32(vertical)), horizontal_(TextToInt32(horizontal)),
      boxes_(CalibrationBoxes(vertical, horizontal))
{
}

// The painter must already be active, since its device supplies the scale. Its pen, brush and font
// are put back at the end.
void CalibrationSheet::drawPage(QPainter& painter, int)
{
    const MmScale s(*painter.device());
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(CalibrationLineMm * s.x);
    // Flat caps end each mark exactly at its computed point; square ones would lengthen it by half
    // the pen's width.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    DrawScales(painter, s);

    const QFont captionFont = SmallFont(6, painter.device());
    const QFont nameFont = SmallFont(4, painter.device());
    for (const CalibrationBox& box : boxes_) {
        painter.drawRect(s.rect(box.mm));
        const QPointF origin = box.mm.topLeft();
        const double arm = CalibrationCrossArmMm;
        painter.drawLine(s.point(origin.x() - arm, origin.y()),
                         s.point(origin.x() + arm, origin.y()));
        painter.drawLine(s.point(origin.x(), origin.y() - arm),
                         s.point(origin.x(), origin.y() + arm));
        const QPointF at(origin.x() + CalibrationNameInsetMm, origin.y() + CalibrationNameInsetMm);
        painter.setFont(captionFont);
        DrawTextTopLeft(painter, s.point(at.x(), at.y()), box.caption);
        // Brought back to millimetres, because the fit below is judged in sheet coordinates.
        const double captionMm =
            QFontMetricsF(captionFont, painter.device()).horizontalAdvance(box.caption) / s.x;
        painter.setFont(nameFont);
        const double nameMm =
            QFontMetricsF(nameFont, painter.device()).horizontalAdvance(box.name) / s.x;
        // Beside the caption, or under it where the sheet's printable width
        // ends first.
        const bool beside = at.x() + captionMm + 1.0 + nameMm <= SheetWidthMm - CalibrationEdgeMm;
        // The 2.4 mm drop exceeds the 2.12 mm of 6-point type.
        const QPointF nameAt =
            beside ? QPointF(at.x() + captionMm + 1.0, at.y()) : QPointF(at.x(), at.y() + 2.4);
        DrawTextTopLeft(painter, s.point(nameAt.x(), nameAt.y()), box.name);
    }

    painter.setFont(SmallFont(8, painter.device()));
    // Shows the converted numbers, not the texts typed: a vertical correction of 5 reads "5 (1,32
    // mm)".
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
    // The four lines start at 185, 189.5, 194 and 198.5 mm down the 210 mm sheet.
    for (int line = 0; line < legend.size(); ++line)
        DrawTextTopLeft(painter, s.point(20, 185 + line * 4.5), legend[line]);
    painter.restore();
}

QString CalibrationSheet::pageName(int) const
{
    return QStringLiteral("il foglio di prova");
}
