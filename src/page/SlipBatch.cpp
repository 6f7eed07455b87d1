#include "page/SlipBatch.h"

#include "amount/NumberText.h"
#include "amount/WordsField.h"
#include "page/SlipPainter.h"
#include "register/IoError.h"
#include "register/SlipFile.h"

namespace {

// The words field shows its text in capitals, whatever reached it.
QString WordsOf(const SlipRecord& record)
{
    try {
        return WordsFieldText(record.text(SlipField::IMPORTO), record.text(SlipField::CENTES))
            .toUpper();
    } catch (const ConversionError&) {
        return record.text(SlipField::IMPLETT).toUpper();
    }
}

SlipPage PageOf(const SlipRecord& record, std::int32_t vertical, std::int32_t horizontal)
{
    SlipPage page;
    const QString words = WordsOf(record);
    CopyFieldsToSlip(page, [&](SlipField field) {
        return field == SlipField::IMPLETT ? words : record.text(field);
    });
    PlaceSlipLabels(page, QString::number(vertical), QString::number(horizontal));
    return page;
}

} // namespace

SlipPage SlipPageForRecord(const SlipRecord& record, const QString& vertical,
                           const QString& horizontal)
{
    return PageOf(record, TextToInt32(vertical), TextToInt32(horizontal));
}

void SinglePage::drawPage(QPainter& painter, int)
{
    DrawSlipPage(painter, page_);
}

QString SinglePage::pageName(int) const
{
    return QStringLiteral("il bollettino");
}

SlipBatch::SlipBatch(SlipFile& file, std::vector<qint64> indexes, const QString& vertical,
                     const QString& horizontal)
    : file_(file), indexes_(std::move(indexes)), vertical_(TextToInt32(vertical)),
      horizontal_(TextToInt32(horizontal)), records_(indexes_.size()), held_(indexes_.size())
{
}

void SlipBatch::holdAsChosen()
{
    for (std::size_t k = 0; k < indexes_.size(); ++k) {
        try {
            records_[k] = file_.ReadRecord(indexes_[k]);
        } catch (const IoError&) {
            continue; // told when its page is drawn
        }
        held_[k] = true;
    }
}

int SlipBatch::leaveOut(const std::function<bool(const SlipRecord&)>& out)
{
    std::size_t kept = 0;
    for (std::size_t k = 0; k < indexes_.size(); ++k) {
        if (held_[k] && out(records_[k]))
            continue;
        indexes_[kept] = indexes_[k];
        records_[kept] = records_[k];
        held_[kept] = held_[k];
        ++kept;
    }
    const int gone = int(indexes_.size() - kept);
    indexes_.resize(kept);
    records_.resize(kept);
    held_.resize(kept);
    loaded_ = -1;
    return gone;
}

int SlipBatch::countHeld(const std::function<bool(const SlipRecord&)>& which) const
{
    int count = 0;
    for (std::size_t k = 0; k < indexes_.size(); ++k)
        count += held_[k] && which(records_[k]);
    return count;
}

void SlipBatch::loadPage(int page)
{
    loaded_ = -1;
    const std::size_t at = std::size_t(page);
    const SlipRecord record = file_.ReadRecord(indexes_.at(at));
    // What the user chose, and the preview showed, is what goes to paper, or
    // nothing does.
    if (held_.at(at) && records_.at(at).bytes != record.bytes)
        throw PageChanged("The slip changed since it was chosen");
    records_.at(at) = record;
    held_.at(at) = true;
    page_ = PageOf(record, vertical_, horizontal_);
    payee_ = record.text(SlipField::INTEST1).trimmed();
    loaded_ = page;
}

void SlipBatch::drawPage(QPainter& painter, int page)
{
    if (loaded_ != page)
        loadPage(page);
    DrawSlipPage(painter, page_);
}

QString SlipBatch::pageName(int page) const
{
    return QStringLiteral("N. %1").arg(indexes_.at(std::size_t(page)));
}

QString SlipBatch::pageDetail(int page) const
{
    if (loaded_ != page)
        return pageName(page);
    return payee_.isEmpty() ? pageName(page) : pageName(page) + QStringLiteral(" - ") + payee_;
}
