#pragma once

#include "page/PageSource.h"
#include "page/SlipLayout.h"
#include "page/SlipPainter.h"

#include <QRectF>

#include <array>
#include <cstdint>

// The calibration sheet "Foglio di prova": printed on plain paper and laid
// over a CH8-BIS form against the light, it shows where every label of the
// slip page lands with the corrections given: each label's box outlined and
// named with the caption the form and the window give it, its field's name
// small beside, a cross at the point where its text begins, and millimetre
// scales along the top and left, inside the margin the printer can print,
// counting from the sheet's edges.

struct CalibrationBox
{
    int label;       // index into SlipLabelTable()
    QString name;    // the field the label shows: "CCNR", "IMPORTO", ...
    QString caption; // as the form and the window name it: "sul C/C n.", "di Euro", ...
    QRectF mm;       // millimetres from the sheet's top-left corner
};

// The box of a label that is as wide as its text: the room its field's full
// capacity takes in the monospaced face, 8 units a character.
constexpr int CalibrationUnitsPerCharacter = 8;
// The name sits this far inside its box's top-left corner, clear of the cross.
constexpr double CalibrationNameInsetMm = 0.6;
constexpr double CalibrationCrossArmMm = 2.0;
constexpr double CalibrationLineMm = 0.15;
// Nothing is drawn nearer the paper's edges than the slip's own margin.
constexpr double CalibrationEdgeMm = SlipMarginMm;

// A text that is no number throws ConversionError.
std::array<CalibrationBox, SlipLabelCount> CalibrationBoxes(const QString& vertical,
                                                            const QString& horizontal);

class CalibrationSheet : public PageSource
{
public:
    // The corrections as the window shows them now; checked here.
    CalibrationSheet(const QString& vertical, const QString& horizontal);

    int pageCount() const override { return 1; }
    void drawPage(QPainter& painter, int page) override;
    QString pageName(int page) const override;

    const std::array<CalibrationBox, SlipLabelCount>& boxes() const { return boxes_; }

private:
    std::int32_t vertical_;
    std::int32_t horizontal_;
    std::array<CalibrationBox, SlipLabelCount> boxes_;
};
