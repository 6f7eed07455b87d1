#pragma once

#include "page/SlipLayout.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <functional>

class QIODevice;
class QPainter;

// A4 landscape with 5 mm margins, in full-page mode: the painter's origin is
// the paper's corner on every device, so positions are taken from the
// sheet's edges and not from a printer's printable area.
QPageLayout SlipPageLayout();
constexpr double SlipMarginMm = 5.0;

// 10 pt bold in the label's face, or its stand-in where the face is missing.
QFont SlipFont(SlipFace face);

// The one line a fixed box prints of a text too wide for it: lines break
// after a blank, a hyphen or a line end, and a single word wider than the box
// keeps the characters that fit. `advance` measures a text on the device.
QString FirstLineThatFits(const QString& text, qreal width,
                          const std::function<qreal(const QString&)>& advance);

// Draws the 26 labels on a paged device whose painter starts at the paper's
// corner; one unit is 1/96 inch at the device's resolution. The page itself
// is not filled, so a test can tell the white boxes from the paper. The
// amount in words is never cut: too wide for the receipt's box, or for the
// room left before the page's right margin, it is drawn narrower.
void DrawSlipPage(QPainter& painter, const SlipPage& page);

// The page as a one-page PDF with the given title; throws
// std::runtime_error when it cannot be drawn, PdfSaveError (PdfFile.h) when
// the file cannot be saved.
void WriteSlipPdf(QIODevice& device, const SlipPage& page,
                  const QPageLayout& layout = SlipPageLayout(), const QString& title = {});
void WriteSlipPdf(const QString& fileName, const SlipPage& page,
                  const QPageLayout& layout = SlipPageLayout(), const QString& title = {});
