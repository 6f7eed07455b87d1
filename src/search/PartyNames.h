#pragma once

#include "register/SlipRecord.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One kind of name (payees, payers or accounts) with the newest slip that
// bears each: the folded names interned once, one after another in a single
// string, found through a flat table of slots, with no node per name.
class PartyList
{
public:
    struct Entry
    {
        std::uint32_t newest; // the newest live slip bearing the name
        std::uint32_t hash;   // of the folded name, to find its slot again
        std::uint32_t at;     // where the folded name begins in names
        std::uint8_t length;
        bool mixed; // its slips bear more than one reason for payment
        std::uint16_t unused = 0;
    };
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    // The entries a list can hold: the low bits of a slot.
    static constexpr std::uint32_t EntryBits = (1u << 20) - 1;

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    std::string_view nameOf(const Entry& entry) const
    {
        return std::string_view(names_).substr(entry.at, entry.length);
    }
    // The hash of CAUSAL1 and CAUSAL2 of the oldest slip read (payees only).
    std::uint64_t reasonOf(std::uint32_t entry) const
    {
        return entry < reasons_.size() ? reasons_[entry] : 0;
    }
    std::uint32_t find(std::string_view key, std::uint32_t hash) const;
    // Where the slot of a name of that hash lies, to be fetched ahead.
    const void* slotOf(std::uint32_t hash) const
    {
        return table_.empty() ? nullptr : &table_[hash & (table_.size() - 1)];
    }

    std::uint32_t insert(std::string_view key, std::uint32_t hash, std::uint32_t newest, bool mixed,
                         bool withReason, std::uint64_t reason);
    Entry& at(std::uint32_t entry) { return entries_[entry]; }
    // Room for `names` names, so that the list never holds two copies of
    // itself as it grows to them.
    void reserve(std::size_t names, bool withReasons);
    void setReason(std::uint32_t entry, std::uint64_t reason) { reasons_[entry] = reason; }
    // Keeps the `keep` names saved most recently.
    void forgetOldest(std::size_t keep);
    void clear();

    // The list as bytes, and back; false (and the list empty) for bytes that
    // do not make a whole list.
    void appendTo(std::string& bytes) const;
    bool readFrom(std::string_view& bytes);

private:
    void place(std::uint32_t entry);
    void rehash(std::size_t size);

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> reasons_; // by entry, for payees only
    std::string names_;                  // the folded names one after another
    // Per slot the entry + 1 (0 for none) under the top bits of the name's
    // hash, so that a slot of another name seldom reads the entries; a
    // power of two long.
    std::vector<std::uint32_t> table_;
};

// The payees, payers and accounts of a run of slips, read one slip at a
// time, either forward (each slip newer than all before) or backward (each
// older): read backward, a kind that already holds the names to keep takes
// no more, since all its later names are older than those.
class PartyNames
{
public:
    enum class Kind
    {
        Payee,   // INTEST1
        Payer,   // ESEG1
        Account, // CCNR
    };
    static constexpr int Kinds = 3;

    // Of each kind at most `keep` names, and never more than half the
    // entries a list can hold: a reading forward holds twice as many.
    static constexpr std::size_t MostKept = PartyList::EntryBits / 2 - 1;
    explicit PartyNames(std::size_t keep) : keep_(std::min(keep, MostKept)) {}

    const PartyList& list(Kind kind) const { return lists_[int(kind)]; }
    std::size_t keep() const { return keep_; }

    // A live slip newer than every one read so far.
    void addNewer(qint64 index, const SlipRecord& record);
    // A live slip older than every one read so far.
    void addOlder(qint64 index, const SlipRecord& record);
    // Every slip given is in the lists: the records may be let go.
    void flush();

    // Takes in `older`, whose slips all come before these.
    void takeOlder(const PartyNames& older);
    // Keeps, of each kind, the names saved most recently.
    void forgetOldest();
    void clear();
    // Room for the names of `slips` slips, at most those to keep.
    void reserve(qint64 slips);

    // The payee of a slip, or None.
    std::uint32_t payeeOf(const SlipRecord& record) const;
    // The folded key of a stored name, as the lists hold it.
    static std::string FoldedKey(std::string_view stored);
    static SlipField NameField(Kind kind);

    // The names of the live slips in [from, until) of the register at
    // `path`, read in parts at once, each part backward, in as many parts as
    // the cores this process may use, or `mostParts`. `reached` is where the
    // reading stopped: `until`, or less where the file was cut short.
    static PartyNames Read(const QString& path, qint64 from, qint64 until, std::size_t keep,
                           qint64& reached, int mostParts = 0);

    void appendTo(std::string& bytes) const;
    bool readFrom(std::string_view& bytes);

private:
    // A slip's names folded and hashed, waiting a few slips for their slots
    // to come from memory, so that the waits overlap.
    struct Pending
    {
        const SlipRecord* record;
        std::uint32_t index;
        bool older;
        bool wanted[Kinds];
        std::uint32_t hash[Kinds];
        std::uint8_t length[Kinds];
        char key[Kinds][256]; // whole words of at most 255 bytes
    };
    static constexpr std::size_t Ahead = 8;

    void add(qint64 index, const SlipRecord& record, bool older);
    void apply(const Pending& slip);

    std::size_t keep_;
    std::array<PartyList, Kinds> lists_;
    // Read backward, kinds whose names to keep are known from newer slips.
    std::array<bool, Kinds> closed_{};
    std::array<Pending, Ahead> pending_; // a ring, read but not yet in the lists
    std::size_t pendingFirst_ = 0;
    std::size_t pendingCount_ = 0;
};
