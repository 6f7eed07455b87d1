#include "page/SlipLayout.h"

#include "amount/CentsRule.h"
#include "amount/NumberText.h"

#include <cstring>

namespace {

using F = SlipField;
constexpr SlipAlign L = SlipAlign::Left;
constexpr SlipAlign R = SlipAlign::Right;
constexpr SlipFace A = SlipFace::Arial;
constexpr SlipFace S = SlipFace::Spaziato;

// Laid over the boxes of the pre-printed CH8-BIS form.
constexpr std::array<SlipLabelInfo, SlipLabelCount> Table = {{
    {"QRCCNR1", F::CCNR, 3, 102, 0, L, S},         {"QRCCNR11", F::CCNR, 3, 604, 0, L, S},
    {"QRIMP1", F::IMPORTO, 3, 280, 137, R, S},     {"QRIMP11", F::IMPORTO, 3, 903, 137, R, S},
    {"QRCENT1", F::CENTES, 3, 418, 41, L, S},      {"QRCENT11", F::CENTES, 3, 1041, 40, L, S},
    {"QRIMPLETT1", F::IMPLETT, 27, 86, 377, L, A}, {"QRIMPLETT11", F::IMPLETT, 27, 634, 0, L, A},
    {"QRINTEST1", F::INTEST1, 74, 30, 0, L, A},    {"QRINTEST11", F::INTEST1, 59, 501, 0, L, S},
    {"QRINTEST2", F::INTEST2, 94, 30, 0, L, A},    {"QRINTEST12", F::INTEST2, 79, 501, 0, L, S},
    {"QRESEG1", F::ESEG1, 147, 34, 0, L, A},       {"QRESEG11", F::ESEG1, 165, 684, 0, L, S},
    {"QRESEG2", F::ESEG2, 166, 34, 0, L, A},       {"QRESEG12", F::ESEG2, 184, 684, 0, L, S},
    {"QRVIA1", F::VIA, 187, 34, 0, L, A},          {"QRVIA11", F::VIA, 214, 684, 0, L, S},
    {"QRCAP1", F::CAP, 206, 34, 0, L, A},          {"QRCAP11", F::CAP, 244, 684, 89, L, S},
    {"QRLOC1", F::LOCAL, 206, 74, 0, L, A},        {"QRLOC11", F::LOCAL, 244, 782, 0, L, S},
    {"QRCAUS1", F::CAUSAL1, 289, 30, 0, L, A},     {"QRCAUS11", F::CAUSAL1, 108, 501, 0, L, A},
    {"QRCAUS2", F::CAUSAL2, 308, 30, 0, L, A},     {"QRCAUS12", F::CAUSAL2, 126, 501, 0, L, A},
}};

} // namespace

const std::array<SlipLabelInfo, SlipLabelCount>& SlipLabelTable()
{
    return Table;
}

int SlipLabelIndex(const char* name)
{
    for (int i = 0; i < SlipLabelCount; ++i) {
        if (std::strcmp(Table[i].name, name) == 0)
            return i;
    }
    return -1;
}

SlipPage::SlipPage()
{
    for (int i = 0; i < SlipLabelCount; ++i) {
        labels[i].top = Table[i].baseTop;
        labels[i].left = Table[i].baseLeft;
    }
}

void CopyFieldsToSlip(SlipPage& page, const std::function<QString(SlipField)>& fieldText)
{
    // The cents print as two digits: one stored digit is the tens.
    for (int i = 0; i < SlipLabelCount; ++i) {
        const QString text = fieldText(Table[i].shows);
        page.labels[i].caption = Table[i].shows == SlipField::CENTES ? TwoCentDigits(text) : text;
    }
}

void PlaceSlipLabels(SlipPage& page, const QString& vertical, const QString& horizontal)
{
    const std::int64_t v = TextToInt32(vertical);
    for (int i = 0; i < SlipLabelCount; ++i)
        page.labels[i].top = v + Table[i].baseTop;
    const std::int64_t h = TextToInt32(horizontal);
    for (int i = 0; i < SlipLabelCount; ++i)
        page.labels[i].left = h + Table[i].baseLeft;
}
