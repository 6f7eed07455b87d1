/*
 * Keeps for each kind the names most recently saved, each with its newest slip, and for payees
 * whether the slips seen bear one reason. Slips come in through addNewer or addOlder, which fold
 * and hash the names and queue them; apply enters them into the kind's PartyList, a hash table
 * over entries whose names lie in one string. A queued slip is only pointed to, so flush has to be
 * called before its record goes. Read takes a long stretch on several threads from the newest slip
 * back, one PartyNames a part, and joins the parts in order with takeOlder.
 */
#include "search/PartyNames.h"

#include "register/RegisterReader.h"
#include "search/RegisterParts.h"
#include "search/SearchFold.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace {

// Lets a length fit in one byte. It also bounds the writing in KeyOf, which goes eight bytes at a
// time: the last write starts at 248 at most and so ends within the 256 bytes of the buffer.
constexpr std::size_t MaxKey = 255;
// A third of a megabyte a read: each part holds one such block.
constexpr qint64 BlockRecords = 1024;

struct Key
{
    std::size_t length;
    std::uint32_t hash;
};

// The hashes of names and reasons are part of the saved index, so a change here, in Finish or in
// KeyOf needs a new Magic in PartyIndex.cpp; otherwise restored names would no longer be found.
std::uint64_t Mix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint32_t Finish(std::uint64_t h, std::uint64_t tail)
{
    h = (h ^ tail) * 0xFF51AFD7ED558CCDull;
    return std::uint32_t(h >> 32) ^ std::uint32_t(h);
}

// The folded text without the blanks around it: "  Rossi " and "ROSSI" are
// one. Written to `key`, of 256 bytes, and hashed as it is folded, eight
// bytes at a time.
Key KeyOf(std::string_view stored, char* key)
{
    std::size_t begin = 0;
    std::size_t end = stored.size();
    // Everything up to 32 counts as blank, control characters and zero bytes included. The blanks
    // go before the cut to MaxKey, so they use up none of the length.
    while (begin < end && std::uint8_t(stored[begin]) <= 32)
        ++begin;
    while (end > begin && std::uint8_t(stored[end - 1]) <= 32)
        --end;
    const std::size_t length = std::min(end - begin, MaxKey);
    const std::uint8_t* fold = SearchFold::foldTable();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.data()) + begin;
    const auto word = [&](std::size_t at, std::size_t count) {
        std::uint64_t folded = 0;
        if (count == 8) {
            std::memcpy(&folded, bytes + at, 8);
            constexpr std::uint64_t High = 0x8080808080808080ull;
            // With no high bit set in any byte, the additions below cannot carry into the next
            // one.
            if ((folded & High) == 0) {
                // Plain letters and figures: the capitals lowered all at once.
                const std::uint64_t fromA = folded + 0x3F3F3F3F3F3F3F3Full; // 0x80 - 'A'
                const std::uint64_t pastZ = folded + 0x2525252525252525ull; // 0x80 - 'Z' - 1
                // Only a capital reaches 0x80 in fromA but not in pastZ, and 0x80 >> 2 is the 0x20
                // between a capital and its small letter. 'R', 0x52, gives 0x91 and 0x77 and
                // becomes 0x72, 'r'; 'r' itself gives 0xB1 and 0x97 and stays.
                folded |= ((fromA ^ pastZ) & High) >> 2;
                std::memcpy(key + at, &folded, 8);
                return folded;
            }
            folded = 0;
        }
        // Byte i goes to bits 8 * i, as a little-endian machine loads the eight above. The table
        // has to agree with the shortcut on plain letters, because one accented letter sends its
        // whole word through here.
        for (std::size_t i = 0; i < count; ++i)
            folded |= std::uint64_t(fold[bytes[at + i]]) << (8 * i);
        std::memcpy(key + at, &folded, 8);
        return folded;
    };
    // The length goes into the hash because the tail is filled up with zeros.
    std::uint64_t h = length;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8)
        h = Mix(h, word(at, 8));
    // The tail is 0 to 7 bytes long: a name of 12 is one full word and a tail of four, a name of
    // 16 two words and an empty tail.
    return {length, Finish(h, word(at, length - at))};
}

void Prefetch(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    if (at)
        __builtin_prefetch(at);
#else
    (void)at;
#endif
}

// Of stored bytes, for the tables in memory alone.
std::uint32_t HashOf(std::string_view bytes)
{
    std::uint64_t h = bytes.size();
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        h = Mix(h, word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    return Finish(h, tail);
}

std::uint64_t ReasonOf(const SlipRecord& record)
{
    // The hashes of the two fields side by side, so that reasons are compared as one number. The
    // stored bytes are not folded: a different capital makes another reason.
    return std::uint64_t(HashOf(record.stored(SlipField::CAUSAL1))) << 32 |
           HashOf(record.stored(SlipField::CAUSAL2));
}

template <typename T> void AppendRaw(std::string& bytes, const T* items, std::size_t count)
{
    bytes.append(reinterpret_cast<const char*>(items), count * sizeof(T));
}

template <typename T> bool TakeRaw(std::string_view& bytes, T* items, std::size_t count)
{
    const std::size_t size = count * sizeof(T);
    if (bytes.size() < size)
        return false;
    // An empty vector may give a null pointer, which memcpy must not be handed even for no bytes.
    if (size > 0)
        std::memcpy(static_cast<void*>(items), bytes.data(), size);
    bytes.remove_prefix(size);
    return true;
}

} // namespace

// A slot holds the entry's number plus one in its low bits, so that 0 means empty, and the high
// bits of the hash as a tag. A slot with another tag is passed over without touching its entry.
std::uint32_t PartyList::find(std::string_view key, std::uint32_t hash) const
{
    if (table_.empty())
        return None;
    // The mask needs a table whose size is a power of two. The loop ends because at least half the
    // slots are kept empty.
    const std::size_t mask = table_.size() - 1;
    const std::uint32_t tag = hash & ~EntryBits;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = table_[slot];
        if (at == 0)
            return None;
        if ((at & ~EntryBits) != tag)
            continue;
        const std::uint32_t entry = (at & EntryBits) - 1;
        if (entries_[entry].hash == hash && nameOf(entries_[entry]) == key)
            return entry;
    }
}

// For a name not yet in the table: this looks for a free slot and compares nothing.
void PartyList::place(std::uint32_t entry)
{
    const std::size_t mask = table_.size() - 1;
    const std::uint32_t hash = entries_[entry].hash;
    std::size_t slot = hash & mask;
    while (table_[slot] != 0)
        slot = (slot + 1) & mask;
    table_[slot] = (hash & ~EntryBits) | (entry + 1);
}

void PartyList::rehash(std::size_t size)
{
    // The slots are placed again from the entries: the old ones go first,
    // so that the list never holds two tables.
    table_ = {};
    table_.assign(size, 0);
    for (std::size_t entry = 0; entry < entries_.size(); ++entry)
        place(std::uint32_t(entry));
}

std::uint32_t PartyList::insert(std::string_view key, std::uint32_t hash, std::uint32_t newest,
                                bool mixed, bool withReason, std::uint64_t reason)
{
    // Grown before it is more than half full: the 33rd name turns 64 slots into 128.
    if (2 * (entries_.size() + 1) > table_.size())
        rehash(std::max<std::size_t>(64, 2 * table_.size()));
    // The offset is taken before the name is appended, and the entry is stored before place is
    // called, which reads the hash from it.
    entries_.push_back(
        {newest, hash, std::uint32_t(names_.size()), std::uint8_t(key.size()), mixed});
    if (withReason) {
        reasons_.resize(entries_.size());
        reasons_.back() = reason;
    }
    names_.append(key);
    place(std::uint32_t(entries_.size() - 1));
    return std::uint32_t(entries_.size() - 1);
}

void PartyList::forgetOldest(std::size_t keep)
{
    if (entries_.size() <= keep)
        return;
    std::uint32_t oldestKept = std::numeric_limits<std::uint32_t>::max();
    if (keep > 0) {
        // Every slip is the newest of at most one name of a kind: no two alike.
        std::vector<std::uint32_t> newest;
        newest.reserve(entries_.size());
        for (const Entry& entry : entries_)
            newest.push_back(entry.newest);
        // The cut falls on the oldest number to keep: of 5, 9, 2 and 7 with keep 2 it is 7, so 7
        // and 9 stay.
        const auto cut = newest.begin() + std::ptrdiff_t(newest.size() - keep);
        std::nth_element(newest.begin(), cut, newest.end());
        oldestKept = *cut;
    }
    std::string names;
    names.reserve(names_.size() / entries_.size() * keep + MaxKey);
    std::size_t kept = 0;
    for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
        if (entries_[entry].newest < oldestKept)
            continue;
        Entry moved = entries_[entry];
        moved.at = std::uint32_t(names.size());
        names.append(nameOf(entries_[entry]));
        if (!reasons_.empty())
            reasons_[kept] = reasons_[entry];
        // kept is never ahead of entry, so moving in place overwrites only entries already dealt
        // with.
        entries_[kept++] = moved;
    }
    entries_.resize(kept);
    entries_.shrink_to_fit();
    if (!reasons_.empty())
        reasons_.resize(kept);
    names_ = std::move(names);
    // The entries left have new numbers, so the slots are placed anew, and a number got earlier
    // from find no longer holds.
    rehash(std::max<std::size_t>(64, std::bit_ceil(2 * (kept + 1))));
}

void PartyList::reserve(std::size_t names, bool withReasons)
{
    entries_.reserve(names);
    if (withReasons)
        reasons_.reserve(names);
    names_.reserve(names * 12); // a name of twelve letters on average
}

void PartyList::clear()
{
    entries_.clear();
    reasons_.clear();
    names_.clear();
    table_.clear();
}

void PartyList::appendTo(std::string& bytes) const
{
    const std::uint64_t counts[3] = {entries_.size(), reasons_.size(), names_.size()};
    AppendRaw(bytes, counts, 3);
    AppendRaw(bytes, entries_.data(), entries_.size());
    AppendRaw(bytes, reasons_.data(), reasons_.size());
    bytes.append(names_);
}

bool PartyList::readFrom(std::string_view& bytes)
{
    clear();
    std::uint64_t counts[3];
    // The counts are held against the bytes left before any room is made, so that damaged ones
    // cannot ask for a huge amount of memory. Reasons are either absent or one for each entry.
    if (!TakeRaw(bytes, counts, 3) || counts[0] > bytes.size() / sizeof(Entry) ||
        (counts[1] != 0 && counts[1] != counts[0]) || counts[2] > bytes.size())
        return false;
    entries_.resize(counts[0]);
    reasons_.resize(counts[1]);
    bool whole = TakeRaw(bytes, entries_.data(), entries_.size()) &&
                 TakeRaw(bytes, reasons_.data(), reasons_.size()) && bytes.size() >= counts[2];
    if (whole) {
        names_.assign(bytes.substr(0, counts[2]));
        bytes.remove_prefix(counts[2]);
        // Names are found by offset and length, so each has to end within names_. Adding as size_t
        // keeps the sum from wrapping at 32 bits.
        for (const Entry& entry : entries_)
            whole = whole && std::size_t(entry.at) + entry.length <= names_.size();
    }
    if (!whole) {
        clear();
        return false;
    }
    // The table is not among the bytes; it is built again from the hashes in the entries.
    rehash(std::max<std::size_t>(64, std::bit_ceil(2 * (entries_.size() + 1))));
    return true;
}

SlipField PartyNames::NameField(Kind kind)
{
    switch (kind) {
    case Kind::Payee:
        return SlipField::INTEST1;
    case Kind::Payer:
        return SlipField::ESEG1;
    case Kind::Account:
        return SlipField::CCNR;
    }
    return SlipField::INTEST1;
}

std::string PartyNames::FoldedKey(std::string_view stored)
{
    char key[256];
    return std::string(key, KeyOf(stored, key).length);
}

void PartyNames::addNewer(qint64 index, const SlipRecord& record)
{
    add(index, record, false);
}

void PartyNames::addOlder(qint64 index, const SlipRecord& record)
{
    add(index, record, true);
}

void PartyNames::add(qint64 index, const SlipRecord& record, bool older)
{
    if (record.isDeleted())
        return;
    // The queue gives a prefetched slot time to arrive: a slip is applied when the Ahead-th live
    // slip after it comes in, or at flush.
    if (pendingCount_ == Ahead) {
        apply(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % Ahead;
        --pendingCount_;
    }
    Pending& slip = pending_[(pendingFirst_ + pendingCount_++) % Ahead];
    slip.record = &record;
    slip.index = std::uint32_t(index);
    slip.older = older;
    for (int kind = 0; kind < Kinds; ++kind) {
        const PartyList& list = lists_[kind];
        // Read backward, a kind with its names complete takes no new one; a
        // payee is still looked for, to learn whether its reasons differ.
        slip.wanted[kind] =
            !older || (list.size() < keep_ && !closed_[kind]) || Kind(kind) == Kind::Payee;
        if (!slip.wanted[kind])
            continue;
        const Key key = KeyOf(record.stored(NameField(Kind(kind))), slip.key[kind]);
        slip.length[kind] = std::uint8_t(key.length);
        slip.hash[kind] = key.hash;
        Prefetch(list.slotOf(key.hash));
    }
}

void PartyNames::flush()
{
    for (; pendingCount_ > 0; --pendingCount_) {
        apply(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % Ahead;
    }
    pendingFirst_ = 0;
}

void PartyNames::apply(const Pending& slip)
{
    for (int kind = 0; kind < Kinds; ++kind) {
        // A blank name is not entered, so payeeOf answers None for a slip without a payee.
        if (!slip.wanted[kind] || slip.length[kind] == 0)
            continue;
        const std::string_view name(slip.key[kind], slip.length[kind]);
        // Only a payee's slips are asked whether they share one reason.
        const bool payee = Kind(kind) == Kind::Payee;
        PartyList& list = lists_[kind];
        const std::uint32_t hash = slip.hash[kind];
        const std::uint32_t found = list.find(name, hash);
        if (found != PartyList::None) {
            PartyList::Entry& entry = list.at(found);
            // Read forward, this slip is the newest so far; read backward, the entry already holds
            // a newer one.
            if (!slip.older)
                entry.newest = slip.index;
            // Until an entry is mixed, all its slips seen share the reason kept, so comparing with
            // that one is enough.
            if (payee && !entry.mixed) {
                const std::uint64_t reason = ReasonOf(*slip.record);
                entry.mixed = list.reasonOf(found) != reason;
                if (slip.older)
                    list.setReason(found, reason);
            }
            continue;
        }
        // Asked again, because slips applied since this one was queued may have filled the list,
        // and a payee is queued even when there is no room.
        if (slip.older && (list.size() >= keep_ || closed_[kind]))
            continue;
        list.insert(name, hash, slip.index, false, payee, payee ? ReasonOf(*slip.record) : 0);
        // Forgotten in bulk, so that a register of ever new names costs a
        // few moves a name, not a rebuild every few.
        if (list.size() > 2 * keep_)
            list.forgetOldest(keep_);
    }
}

void PartyNames::takeOlder(const PartyNames& older)
{
    for (int kind = 0; kind < Kinds; ++kind) {
        PartyList& list = lists_[kind];
        const PartyList& from = older.lists_[kind];
        const bool payee = Kind(kind) == Kind::Payee;
        // Settled once, before the loop, so that all the older names go in and forgetOldest
        // chooses among them. With keep 3, two newer names held and older ones last saved in slips
        // 4 and 9, both enter and 4 is dropped.
        const bool roomLeft = list.size() < keep_;
        if (!roomLeft && !payee)
            continue; // all its names are older than the ones kept
        for (std::uint32_t e = 0; e < from.size(); ++e) {
            const PartyList::Entry& entry = from.entries()[e];
            const std::string_view name = from.nameOf(entry);
            const std::uint32_t found = list.find(name, entry.hash);
            if (found == PartyList::None) {
                if (roomLeft)
                    list.insert(name, entry.hash, entry.newest, entry.mixed, payee,
                                from.reasonOf(e));
                continue;
            }
            if (payee) {
                PartyList::Entry& kept = list.at(found);
                // One reason from each side is enough, since an entry that is not mixed has the
                // same one in all its slips.
                kept.mixed = kept.mixed || entry.mixed || list.reasonOf(found) != from.reasonOf(e);
                list.setReason(found, from.reasonOf(e));
            }
        }
        if (list.size() > keep_)
            list.forgetOldest(keep_);
    }
}

void PartyNames::forgetOldest()
{
    for (PartyList& list : lists_)
        list.forgetOldest(keep_);
}

void PartyNames::reserve(qint64 slips)
{
    const std::size_t names = std::min(keep_, std::size_t(std::max<qint64>(slips, 0)));
    for (int kind = 0; kind < Kinds; ++kind)
        lists_[kind].reserve(names, Kind(kind) == Kind::Payee);
}

void PartyNames::clear()
{
    for (PartyList& list : lists_)
        list.clear();
    pendingCount_ = 0;
    pendingFirst_ = 0;
}

std::uint32_t PartyNames::payeeOf(const SlipRecord& record) const
{
    char key[256];
    const Key k = KeyOf(record.stored(SlipField::INTEST1), key);
    return lists_[int(Kind::Payee)].find(std::string_view(key, k.length), k.hash);
}

PartyNames PartyNames::Read(const QString& path, qint64 from, qint64 until, std::size_t keep,
                            qint64& reached, int mostParts)
{
    // Stays so when the reading fails, which tells the caller that nothing was read.
    reached = from;
    if (until <= from)
        return PartyNames(keep);
    // No more threads than the cores this process runs on; a few parts
    // each, so that a thread slowed by others costs little, taken from the
    // newest back. A part is taken into the result, newest first, once
    // read: a kind whose names to keep are known, from the result or from
    // any one newer part alone, takes no more names in the older parts.
    const int cores = mostParts > 0 ? mostParts : QThread::idealThreadCount();
    const int threads = std::max(1, std::min(RegisterParts::partsFor(until - from), cores));
    const qint64 span = until - from;
    // About three parts a thread, rounded up: 100000 slips on 4 threads make 12 parts, eleven of
    // 8334 and the oldest with the 8326 left.
    const qint64 partRecords =
        std::max<qint64>(1, (span + 3 * qint64(threads) - 1) / (3 * qint64(threads)));
    const int parts = int((span + partRecords - 1) / partRecords);

    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Per kind the newest part already holding the names to keep.
    std::array<std::atomic<int>, Kinds> newestFull;
    // One past the last part, so that no part finds its kinds closed at the start.
    for (std::atomic<int>& part : newestFull)
        part = parts;
    // Only ever lowers the number: a failed exchange loads what another thread put there, and the
    // loop ends if that part is as new or newer.
    const auto noteFull = [&](int kind, int part) {
        int known = newestFull[std::size_t(kind)].load();
        while (part < known && !newestFull[std::size_t(kind)].compare_exchange_weak(known, part)) {
        }
    };
    std::mutex merging;
    std::vector<std::optional<PartyNames>> done(static_cast<std::size_t>(parts));
    int taken = 0;
    PartyNames result{keep};

    const auto readPart = [&](int k, RegisterReader& own) {
        const qint64 end = until - qint64(k) * partRecords;
        const qint64 first = std::max(from, end - partRecords);
        PartyNames part{keep};
        part.reserve(end - first); // memory taken only as it is filled
        for (qint64 last = end; last > first && !failed;) {
            for (int kind = 0; kind < Kinds; ++kind) {
                if (Kind(kind) == Kind::Payee)
                    continue; // learns its reasons from every slip
                if (part.list(Kind(kind)).size() >= keep)
                    noteFull(kind, k);
                // Only a newer part closes a list here; one filled by this part itself is stopped
                // by its size in add.
                part.closed_[kind] = newestFull[std::size_t(kind)].load() < k;
            }
            const qint64 begin = std::max(first, last - BlockRecords);
            const std::span<const SlipRecord> block = own.block(begin, last - begin);
            // Unlike readForward, which goes on from where a short block ends, reading backward
            // would leave a gap.
            if (qint64(block.size()) != last - begin) {
                failed = true; // cut short: the register has changed
                return;
            }
            for (qint64 i = last - begin; i-- > 0;)
                part.addOlder(begin + i, block[std::size_t(i)]);
            part.flush();
            last = begin;
        }
        for (int kind = 0; kind < Kinds; ++kind)
            if (part.closed_[kind] || newestFull[std::size_t(kind)].load() < k)
                part.lists_[kind].clear(); // older than names known newer
        const std::lock_guard lock(merging);
        done[std::size_t(k)] = std::move(part);
        // takeOlder needs the parts newest first, so one done early waits: with 0 and 2 done only
        // 0 is taken, and when 1 arrives both 1 and 2 are.
        for (; taken < parts && done[std::size_t(taken)]; ++taken) {
            if (taken == 0)
                result = std::move(*done[0]);
            else
                result.takeOlder(*done[std::size_t(taken)]);
            done[std::size_t(taken)].reset();
            // The parts taken so far may hold enough names together where none does alone; the
            // parts older than them can then leave the kind out.
            for (int kind = 0; kind < Kinds; ++kind)
                if (Kind(kind) != Kind::Payee && result.list(Kind(kind)).size() >= keep)
                    noteFull(kind, taken);
        }
    };
    // Each thread reads through a reader of its own and takes the next part number, so the parts
    // are begun from the newest.
    RegisterParts::runEach(threads, [&](int) {
        RegisterReader own(path);
        for (int k = next++; k < parts && !failed; k = next++)
            readPart(k, own);
    });
    // What the other parts read is dropped as well, since the names have to cover the whole
    // stretch.
    if (failed)
        return PartyNames(keep); // read anew once the register's change is seen
    reached = until;
    result.closed_ = {};
    return result;
}

void PartyNames::appendTo(std::string& bytes) const
{
    for (const PartyList& list : lists_)
        list.appendTo(bytes);
}

bool PartyNames::readFrom(std::string_view& bytes)
{
    clear();
    for (PartyList& list : lists_)
        if (!list.readFrom(bytes)) {
            // The lists read before the failing one are emptied too, so that the names are not
            // left half restored.
            clear();
            return false;
        }
    return true;
}
