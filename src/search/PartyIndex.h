#pragma once

#include "register/RegisterReader.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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
    // The same, saying in `read` whether it read anything.
    bool followPart(RegisterReader& reader, qint64 records, bool& read);

    // Those whose name contains the typed text ignoring case and accents,
    // the most recently saved first, at most `limit`. A slip that no longer
    // bears the name it was indexed by (written over since) is not offered.
    std::vector<Offer> offers(RegisterReader& reader, Kind kind, QStringView typed,
                              std::size_t limit) const;

    std::size_t size(Kind kind) const { return lists_[int(kind)].entries.size(); }

    // Whether the slip still bears the name and detail its offer showed.
    static bool StillOffered(Kind kind, const Offer& offer, const SlipRecord& record);

private:
    // One name of a kind: its folded text lies in the list's names, interned
    // once; the table finds it by hash with no node of its own.
    struct Entry
    {
        qint64 newest;
        std::uint64_t reason; // hash of CAUSAL1 and CAUSAL2 of the first slip (payees only)
        std::uint32_t hash;   // of the folded name, to find its slot again
        std::uint32_t at;     // where the folded name begins in names
        std::uint8_t length;
        bool mixed; // another slip bears another reason
    };
    struct List
    {
        std::vector<Entry> entries;
        std::string names; // the folded names one after another
        // Per slot the name's hash over the entry + 1 (0 for none), so that a
        // miss never reads the entries; a power of two long.
        std::vector<std::uint64_t> table;
        std::string_view nameOf(const Entry& entry) const
        {
            return std::string_view(names).substr(entry.at, entry.length);
        }
        const Entry* find(std::string_view key, std::uint32_t hash) const;
        void place(std::uint32_t entry);
        void rehash(std::size_t size);
    };

    // A slip's three names folded and hashed, waiting a few slips for their
    // slots to come from memory, so that the waits overlap.
    struct Pending
    {
        qint64 index;
        std::uint64_t reason;
        std::uint32_t hash[3];
        std::uint8_t length[3];
        char key[3][256]; // whole words of at most 255 bytes
    };
    static constexpr std::size_t Ahead = 8;

    void clear();
    void add(qint64 index, const SlipRecord& record);
    void apply(const Pending& slip);
    void flush();
    // Keeps the `keep` names of the list saved most recently.
    static void forgetOldest(List& list, std::size_t keep);
    const Entry* payeeOf(const SlipRecord& record) const;

    std::size_t maxNames_;
    List lists_[3];
    RegisterStamp stamp_;                // the register as the index is built to
    qint64 read_ = 0;                    // records read so far
    SlipRecord lastRead_;                // the last of them as it was read
    qint64 end_ = 0;                     // records in the register as stamped
    std::array<Pending, Ahead> pending_; // a ring, read but not yet in the lists
    std::size_t pendingFirst_ = 0;
    std::size_t pendingCount_ = 0;
};
