#pragma once

#include "register/RegisterReader.h"

#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

// The payees, payers and account numbers found in the live slips of the
// register, for the drop-downs of the main window. Built once by reading the
// register, then kept up to date: after a save only the new slips are read.
class PartyIndex
{
public:
    enum class Kind
    {
        Payee,   // INTEST1
        Payer,   // ESEG1
        Account, // CCNR
    };

    struct Offer
    {
        qint64 record;  // the newest live slip of this payee, payer or account
        QString name;   // as stored in that slip
        QString detail; // its account (payee), town (payer) or payee (account)
        // The payee's slips all bear the same reason for payment.
        bool oneReason;
    };

    // Brings the index to the register as it is on disk now; cheap when
    // nothing changed. True when it read anything.
    bool follow(RegisterReader& reader);

    // Those whose name contains the typed text ignoring case and accents,
    // the most recently saved first, at most `limit`.
    std::vector<Offer> offers(RegisterReader& reader, Kind kind, QStringView typed,
                              std::size_t limit) const;

    std::size_t size(Kind kind) const { return lists_[int(kind)].entries.size(); }

private:
    struct Entry
    {
        std::string folded;
        qint64 newest;
        std::size_t reason; // hash of CAUSAL1 and CAUSAL2 of the first slip
        bool mixed;         // another slip bears another reason
    };
    struct List
    {
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> byKey;
    };

    void clear();
    void add(qint64 index, const SlipRecord& record);
    const Entry* payeeOf(const SlipRecord& record) const;

    List lists_[3];
    RegisterStamp stamp_;
    qint64 read_ = 0; // records read so far
    std::string key_; // reused for every lookup
};
