#include "page/SlipPainter.h"

#include "page/PdfFile.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double UnitsPerInch = 96.0;
constexpr double MmPerInch = 25.4;

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool IsBreakAfter(QChar c)
{
    return c == u' ' || c == u'-';
}

QString WithoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The amount in words is never cut: cut to the receipt's box, the words could
// name another amount (54,454.99 would read 54,450), without the cents and
// the closing mark that guards them; past the page's right margin on the slip
// half, the printer loses the same. Too wide, they are drawn narrower instead.
bool IsAmountInWords(const SlipLabelInfo& info)
{
    return info.shows == SlipField::IMPLETT;
}

// Device pixels of a position in units from the margin corner.
struct DeviceScale
{
    double perUnitX;
    double perUnitY;
    double marginX;
    double marginY;

    explicit DeviceScale(const QPaintDevice& device)
        : perUnitX(device.logicalDpiX() / UnitsPerInch),
          perUnitY(device.logicalDpiY() / UnitsPerInch),
          marginX(SlipMarginMm / MmPerInch * device.logicalDpiX()),
          marginY(SlipMarginMm / MmPerInch * device.logicalDpiY())
    {
    }
    double x(double units) const { return marginX + units * perUnitX; }
    double y(double units) const { return marginY + units * perUnitY; }
};

} // namespace

QPageLayout SlipPageLayout()
{
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(SlipMarginMm, SlipMarginMm, SlipMarginMm, SlipMarginMm),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

QFont SlipFont(SlipFace face)
{
    QFont font;
    // Families in order: the form's own face first, then faces with its
    // metrics (Linux), then the usual Windows monospace.
    if (face == SlipFace::Arial) {
        font.setFamilies(
            {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamilies({QStringLiteral("Spaziato"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
    }
    font.setPointSizeF(10.0);
    font.setBold(true);
    return font;
}

QString FirstLineThatFits(const QString& text, qreal width,
                          const std::function<qreal(const QString&)>& advance)
{
    QString line = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsLineEnd(text[i])) {
            line = text.left(i);
            break;
        }
    }
    const auto fits = [&](const QString& part) { return advance(part) <= width * (1 + 1e-9); };
    if (fits(line))
        return line;

    // The longest run of whole words that fits.
    for (qsizetype end = line.size() - 1; end > 0; --end) {
        if (!IsBreakAfter(line[end - 1]))
            continue;
        QString candidate = WithoutTrailingBlanks(line.left(end));
        if (!candidate.isEmpty() && fits(candidate))
            return candidate;
    }
    // A first word wider than the box keeps what fits of it.
    qsizetype kept = 0;
    while (kept < line.size()) {
        qsizetype next = kept + 1;
        if (line[kept].isHighSurrogate() && next < line.size())
            ++next;
        if (!fits(line.left(next)))
            break;
        kept = next;
    }
    return line.left(kept);
}

void DrawSlipPage(QPainter& painter, const SlipPage& page)
{
    QPaintDevice* device = painter.device();
    const DeviceScale scale(*device);
    const QRectF paper(0, 0, device->width(), device->height());
    const double lastColumn = paper.right() - scale.marginX;
    const auto& table = SlipLabelTable();

    painter.save();
    painter.setPen(Qt::black);
    for (int i = 0; i < SlipLabelCount; ++i) {
        const SlipLabelInfo& info = table[i];
        const SlipLabel& label = page.labels[i];

        const QFont font(SlipFont(info.face), device);
        const QFontMetricsF metrics(font, device);
        const auto advance = [&](const QString& part) { return metrics.horizontalAdvance(part); };

        const double left = scale.x(static_cast<double>(label.left));
        const double top = scale.y(static_cast<double>(label.top));
        const double height = SlipLabelHeight * scale.perUnitY;

        QString text = label.caption;
        double boxWidth = 0;
        if (info.fitsText()) {
            if (text.isEmpty())
                continue;
            boxWidth = advance(text);
        } else {
            boxWidth = info.width * scale.perUnitX;
            if (!IsAmountInWords(info))
                text = FirstLineThatFits(text, boxWidth, advance);
        }
        if (IsAmountInWords(info) && left < lastColumn)
            boxWidth = std::min(boxWidth, lastColumn - left);
        const QRectF box(left, top, boxWidth, height);
        // Far corrections put labels off the sheet; they print nothing.
        if (!box.intersects(paper))
            continue;

        painter.fillRect(box, Qt::white);
        if (text.isEmpty())
            continue;
        painter.setFont(font);
        const double width = advance(text);
        if (IsAmountInWords(info) && width > boxWidth) {
            painter.save();
            painter.translate(left, top + metrics.ascent());
            painter.scale(boxWidth / width, 1.0);
            painter.drawText(QPointF(0, 0), text);
            painter.restore();
            continue;
        }
        const double x = info.align == SlipAlign::Right ? box.right() - width : left;
        painter.drawText(QPointF(x, top + metrics.ascent()), text);
    }
    painter.restore();
}

void WriteSlipPdf(QIODevice& device, const SlipPage& page, const QPageLayout& layout,
                  const QString& title)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("ch8bis"));
    if (!title.isEmpty())
        writer.setTitle(title);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the slip page as PDF");
    DrawSlipPage(painter, page);
    if (!painter.end())
        throw std::runtime_error("Cannot write the slip page as PDF");
}

void WriteSlipPdf(const QString& fileName, const SlipPage& page, const QPageLayout& layout,
                  const QString& title)
{
    SavePdfFile(fileName, [&](QIODevice& device) { WriteSlipPdf(device, page, layout, title); });
}
