#pragma once

#include "register/SlipRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// The 26 labels of the slip page: each slip field printed twice, on the
// receipt half (names ending in 1 or 2) and on the slip half (11 or 12).
// Positions and widths are report units of 1/96 inch, measured from the
// corner of the page's 5 mm margins.

enum class SlipFace
{
    Arial,    // proportional sans
    Spaziato, // monospaced
};

enum class SlipAlign
{
    Left,
    Right
};

struct SlipLabelInfo
{
    const char* name;
    SlipField shows;
    int baseTop;
    int baseLeft;
    int width; // 0: as wide as its text
    SlipAlign align;
    SlipFace face;

    bool fitsText() const { return width == 0; }
};

constexpr int SlipLabelCount = 26;
constexpr int SlipLabelHeight = 17; // units

const std::array<SlipLabelInfo, SlipLabelCount>& SlipLabelTable();
// Index into the table, or -1.
int SlipLabelIndex(const char* name);

struct SlipLabel
{
    QString caption;
    // Corrections are added without a range, so the sums may pass 32 bits.
    std::int64_t top = 0;
    std::int64_t left = 0;
};

// Captions and positions of the 26 labels, in table order. They keep their
// last values between prints and previews.
struct SlipPage
{
    std::array<SlipLabel, SlipLabelCount> labels;

    SlipPage(); // base positions, empty captions
};

// Sets every caption to the text of the field its label shows, as it is.
void CopyFieldsToSlip(SlipPage& page, const std::function<QString(SlipField)>& fieldText);

// Vertical correction, then every Top; horizontal correction, then every
// Left. A text that is no 32-bit integer throws ConversionError, so a bad
// horizontal correction leaves the new Tops and the old Lefts.
void PlaceSlipLabels(SlipPage& page, const QString& vertical, const QString& horizontal);
