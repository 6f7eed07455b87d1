#pragma once

#include "page/PageSource.h"
#include "page/SlipLayout.h"
#include "register/SlipRecord.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

class SlipFile;

// The page STAMPA would print had the record been loaded into the window:
// every field as stored, the words composed afresh from the stored amount
// (the stored words may be cut short; a stored amount that is no number
// keeps them), placed by the corrections. A correction that is no number
// throws ConversionError.
SlipPage SlipPageForRecord(const SlipRecord& record, const QString& vertical,
                           const QString& horizontal);

// The slip page as it stands, as a one-page document.
class SinglePage : public PageSource
{
public:
    explicit SinglePage(const SlipPage& page) : page_(page) {}
    int pageCount() const override { return 1; }
    void drawPage(QPainter& painter, int page) override;
    QString pageName(int page) const override;

private:
    const SlipPage& page_;
};

// Slips of the register, one page each in the order given, read from the
// register as each page is drawn.
class SlipBatch : public PageSource
{
public:
    // The corrections are checked here: a text that is no number throws
    // ConversionError before any page is drawn.
    SlipBatch(SlipFile& file, std::vector<qint64> indexes, const QString& vertical,
              const QString& horizontal);

    int pageCount() const override { return int(indexes_.size()); }
    void loadPage(int page) override;
    void drawPage(QPainter& painter, int page) override;
    QString pageName(int page) const override;
    QString pageDetail(int page) const override;
    bool countsPages() const override { return true; }

    const std::vector<qint64>& indexes() const { return indexes_; }
    // Reads every slip as it is now, when the user chose them: a page drawn
    // later (after the question to load the forms, or from the preview) that
    // finds its slip changed or deleted throws PageChanged. A slip that cannot
    // be read now fails when its page is drawn.
    void holdAsChosen();

    // Takes out the pages whose slip, as held, `out` names; slips that could
    // not be read stay. Returns how many went.
    int leaveOut(const std::function<bool(const SlipRecord&)>& out);
    // How many slips, as held, `which` names.
    int countHeld(const std::function<bool(const SlipRecord&)>& which) const;

    // The record as it was read for a page drawn (334 bytes a slip: what
    // went to paper, for the slips' history). A page read again (the print
    // of a preview) must find the same bytes, or throws PageChanged.
    const SlipRecord& recordOf(int page) const { return records_.at(std::size_t(page)); }

private:
    SlipFile& file_;
    std::vector<qint64> indexes_;
    std::int32_t vertical_;
    std::int32_t horizontal_;
    std::vector<SlipRecord> records_;
    std::vector<bool> held_; // read once already: its slip must still be the same
    SlipPage page_;
    QString payee_;
    int loaded_ = -1;
};
