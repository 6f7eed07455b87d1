#pragma once

#include "register/RegisterReader.h"

#include <QString>

#include <string>
#include <unordered_map>
#include <vector>

// The payees, payers and account numbers found in the live slips of the
// register, for the drop-downs of the main window. Built once by reading the
// register, then kept up to date: after a save only the new slips are read.
// Of each kind it keeps the names most recently saved, at most a set number,
// so that a register of millions of different accounts stays a small index.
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

    // Names kept of each kind by default: far more payees than an office has.
    static constexpr std::size_t DefaultMaxNames = 100000;
    explicit PartyIndex(std::size_t maxNames = DefaultMaxNames) : maxNames_(maxNames) {}

    // Brings the index to the register as it is on disk now; cheap when
    // nothing changed. True when it read anything.
    bool follow(RegisterReader& reader);
    // The same, in steps of at most `records` records, so that a window can
    // build it while it answers the user. True once the index is up to date.
    bool followPart(RegisterReader& reader, qint64 records);

    // Those whose name contains the typed text ignoring case and accents,
    // the most recently saved first, at most `limit`. A slip that no longer
    // bears the name it was indexed by (written over since) is not offered.
    std::vector<Offer> offers(RegisterReader& reader, Kind kind, QStringView typed,
                              std::size_t limit) const;

    std::size_t size(Kind kind) const { return lists_[int(kind)].entries.size(); }

    // Whether the slip still bears the name and detail its offer showed.
    static bool StillOffered(Kind kind, const Offer& offer, const SlipRecord& record);

private:
    struct Entry
    {
        std::string folded;
        qint64 newest;
        std::size_t reason; // hash of CAUSAL1 and CAUSAL2 of the first slip (payees only)
        bool mixed;         // another slip bears another reason
    };
    struct List
    {
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> byKey;
    };

    void clear();
    void add(qint64 index, const SlipRecord& record);
    // Keeps the maxNames_ names of the list saved most recently.
    void forgetOldest(List& list) const;
    bool followPart(RegisterReader& reader, qint64 records, bool& read);
    const Entry* payeeOf(const SlipRecord& record) const;

    std::size_t maxNames_;
    List lists_[3];
    RegisterStamp stamp_; // the register as the index is built to
    qint64 read_ = 0;     // records read so far
    SlipRecord lastRead_; // the last of them as it was read
    qint64 end_ = 0;      // records in the register as stamped
    std::string key_;     // reused for every lookup
};
