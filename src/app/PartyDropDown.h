#pragma once

#include "search/PartyIndexBuilder.h"

#include <QObject>

#include <functional>
#include <vector>

class QListWidget;
class QWidget;
class SlipEdit;

// The payees, payers or accounts of the register offered under a slip field
// as the user types in it. The field keeps the keyboard: what is typed goes
// through its own filters as always; Down and Up move in the list, Enter or
// a click chooses, Esc closes the list and changes nothing, Tab closes it
// and moves on in the Tab cycle.
class PartyDropDown : public QObject
{
    Q_OBJECT
public:
    using Chosen = std::function<void(const PartyIndex::Offer& offer)>;

    PartyDropDown(SlipEdit* field, PartyIndex::Kind kind, PartyIndexBuilder& index, Chosen chosen);
    ~PartyDropDown() override;

    static constexpr std::size_t MaxOffers = 12;

    // The offers for what the field holds now, shown when there are any.
    void refresh();
    // The offers shown made anew from an index that has grown, the line
    // chosen kept; nothing when the field is not being typed in.
    void complete();
    bool isOpen() const;
    QListWidget* list() const { return list_; } // null until first shown
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row);
    void move(int step);
    void place();

    SlipEdit* field_;
    PartyIndex::Kind kind_;
    PartyIndexBuilder& index_;
    Chosen chosen_;
    QListWidget* list_ = nullptr;
    std::vector<PartyIndex::Offer> offers_;
};
