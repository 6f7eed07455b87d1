#include "search/PartyIndex.h"

#include "register/SlipRecord.h"
#include "search/RegisterColumns.h"
#include "search/SearchFold.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t MaxKey = 255;
constexpr std::size_t KeyRoom = 256; // the key's words are written whole

struct Key
{
    std::size_t length;
    std::uint32_t hash;
};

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
// one. Written to `key`, of KeyRoom bytes, and hashed as it is folded, eight
// bytes at a time.
Key KeyOf(std::string_view stored, char* key)
{
    std::size_t begin = 0;
    std::size_t end = stored.size();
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
            if ((folded & High) == 0) {
                // Plain letters and figures: the capitals lowered all at once.
                const std::uint64_t fromA = folded + 0x3F3F3F3F3F3F3F3Full; // 0x80 - 'A'
                const std::uint64_t pastZ = folded + 0x2525252525252525ull; // 0x80 - 'Z' - 1
                folded |= ((fromA ^ pastZ) & High) >> 2;
                std::memcpy(key + at, &folded, 8);
                return folded;
            }
            folded = 0;
        }
        for (std::size_t i = 0; i < count; ++i)
            folded |= std::uint64_t(fold[bytes[at + i]]) << (8 * i);
        std::memcpy(key + at, &folded, 8);
        return folded;
    };
    std::uint64_t h = length;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8)
        h = Mix(h, word(at, 8));
    return {length, Finish(h, word(at, length - at))};
}

void Prefetch(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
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
    return std::uint64_t(HashOf(record.stored(SlipField::CAUSAL1))) << 32 |
           HashOf(record.stored(SlipField::CAUSAL2));
}

SlipField NameField(PartyIndex::Kind kind)
{
    switch (kind) {
    case PartyIndex::Kind::Payee:
        return SlipField::INTEST1;
    case PartyIndex::Kind::Payer:
        return SlipField::ESEG1;
    case PartyIndex::Kind::Account:
        return SlipField::CCNR;
    }
    return SlipField::INTEST1;
}

SlipField DetailField(PartyIndex::Kind kind)
{
    switch (kind) {
    case PartyIndex::Kind::Payee:
        return SlipField::CCNR;
    case PartyIndex::Kind::Payer:
        return SlipField::LOCAL;
    case PartyIndex::Kind::Account:
        return SlipField::INTEST1;
    }
    return SlipField::CCNR;
}

} // namespace

const PartyIndex::Entry* PartyIndex::List::find(std::string_view key, std::uint32_t hash) const
{
    if (table.empty())
        return nullptr;
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t at = table[slot];
        if (at == 0)
            return nullptr;
        if (std::uint32_t(at >> 32) != hash)
            continue;
        const Entry& entry = entries[std::uint32_t(at) - 1];
        if (nameOf(entry) == key)
            return &entry;
    }
}

void PartyIndex::List::place(std::uint32_t entry)
{
    const std::size_t mask = table.size() - 1;
    std::size_t slot = entries[entry].hash & mask;
    while (table[slot] != 0)
        slot = (slot + 1) & mask;
    table[slot] = std::uint64_t(entries[entry].hash) << 32 | (entry + 1);
}

void PartyIndex::List::rehash(std::size_t size)
{
    table.assign(size, 0);
    for (std::size_t entry = 0; entry < entries.size(); ++entry)
        place(std::uint32_t(entry));
}

void PartyIndex::clear()
{
    for (List& list : lists_) {
        list.entries.clear();
        list.names.clear();
        list.table.clear();
    }
    pendingCount_ = 0;
    read_ = 0;
    end_ = 0;
}

void PartyIndex::add(qint64 index, const SlipRecord& record)
{
    read_ = index + 1;
    if (record.isDeleted())
        return;
    if (pendingCount_ == Ahead) {
        apply(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % Ahead;
        --pendingCount_;
    }
    Pending& slip = pending_[(pendingFirst_ + pendingCount_++) % Ahead];
    slip.index = index;
    slip.reason = ReasonOf(record);
    for (int kind = 0; kind < 3; ++kind) {
        const Key key = KeyOf(record.stored(NameField(Kind(kind))), slip.key[kind]);
        slip.length[kind] = std::uint8_t(key.length);
        slip.hash[kind] = key.hash;
        const List& list = lists_[kind];
        if (!list.table.empty())
            Prefetch(&list.table[slip.hash[kind] & (list.table.size() - 1)]);
    }
}

void PartyIndex::flush()
{
    for (; pendingCount_ > 0; --pendingCount_) {
        apply(pending_[pendingFirst_]);
        pendingFirst_ = (pendingFirst_ + 1) % Ahead;
    }
    pendingFirst_ = 0;
}

void PartyIndex::apply(const Pending& slip)
{
    for (int kind = 0; kind < 3; ++kind) {
        const std::string_view name(slip.key[kind], slip.length[kind]);
        if (name.empty())
            continue;
        // Only a payee's slips are asked whether they share one reason.
        const bool payee = Kind(kind) == Kind::Payee;
        List& list = lists_[kind];
        const std::uint32_t hash = slip.hash[kind];
        if (Entry* found = const_cast<Entry*>(list.find(name, hash))) {
            found->newest = slip.index;
            if (payee && !found->mixed)
                found->mixed = found->reason != slip.reason;
            continue;
        }
        if (2 * (list.entries.size() + 1) > list.table.size())
            list.rehash(std::max<std::size_t>(64, 2 * list.table.size()));
        list.entries.push_back({slip.index, payee ? slip.reason : 0, hash,
                                std::uint32_t(list.names.size()), std::uint8_t(name.size()),
                                false});
        list.names.append(name);
        list.place(std::uint32_t(list.entries.size() - 1));
        // Forgotten in bulk, so that a register of ever new names costs a
        // few moves a name, not a rebuild every few.
        if (list.entries.size() > 2 * maxNames_)
            forgetOldest(list, maxNames_);
    }
}

void PartyIndex::forgetOldest(List& list, std::size_t keep)
{
    if (list.entries.size() <= keep)
        return;
    qint64 oldestKept = std::numeric_limits<qint64>::max();
    if (keep > 0) {
        // Every slip is the newest of at most one name of a kind: no two alike.
        std::vector<qint64> newest;
        newest.reserve(list.entries.size());
        for (const Entry& entry : list.entries)
            newest.push_back(entry.newest);
        const auto cut = newest.begin() + std::ptrdiff_t(newest.size() - keep);
        std::nth_element(newest.begin(), cut, newest.end());
        oldestKept = *cut;
    }
    std::string names;
    names.reserve(list.names.size() / list.entries.size() * keep + MaxKey);
    std::size_t kept = 0;
    for (const Entry& entry : list.entries) {
        if (entry.newest < oldestKept)
            continue;
        Entry moved = entry;
        moved.at = std::uint32_t(names.size());
        names.append(list.nameOf(entry));
        list.entries[kept++] = moved;
    }
    list.entries.resize(kept);
    list.names = std::move(names);
    list.rehash(list.table.size());
}

bool PartyIndex::follow(RegisterReader& reader)
{
    bool read = false;
    while (!followPart(reader, std::numeric_limits<qint64>::max(), read)) {
    }
    return read;
}

bool PartyIndex::followPart(RegisterReader& reader, qint64 records)
{
    bool read = false;
    return followPart(reader, records, read);
}

bool PartyIndex::followPart(RegisterReader& reader, qint64 records, bool& read)
{
    const RegisterStamp now = StampOf(reader.path());
    if (now != stamp_) {
        // Only slips saved since, when the same file just grew; a change made
        // in the same moment as a save shows in the offers' texts, which are
        // read afresh, and in the names at the next change. A file written
        // over in place (another register copied onto it) grows too: the
        // last slip read is no longer the same.
        SlipRecord last;
        const bool onlySaved =
            now.sameFileAs(stamp_) && now.size > stamp_.size &&
            (read_ == 0 || (reader.read(read_ - 1, last) && last.bytes == lastRead_.bytes));
        if (!onlySaved) {
            clear();
            reader.reopen();
        }
        stamp_ = now;
        end_ = now.exists ? now.size / SlipRecordSize : 0;
        read = true;
    }
    if (read_ >= end_)
        return true;
    const qint64 until = read_ + std::min(records, end_ - read_);
    reader.scan(
        read_, [this](qint64 index, const SlipRecord& record) { add(index, record); }, until);
    flush();
    read = true;
    if (read_ > 0 && !reader.read(read_ - 1, lastRead_))
        lastRead_ = SlipRecord(); // gone already: the next look reads the register anew
    if (read_ < until)
        end_ = read_; // the file is shorter than it was: its change brings the index up
    if (read_ < end_)
        return false;
    for (List& list : lists_)
        forgetOldest(list, maxNames_);
    return true;
}

const PartyIndex::Entry* PartyIndex::payeeOf(const SlipRecord& record) const
{
    char bytes[KeyRoom];
    const Key key = KeyOf(record.stored(SlipField::INTEST1), bytes);
    return lists_[int(Kind::Payee)].find(std::string_view(bytes, key.length), key.hash);
}

bool PartyIndex::StillOffered(Kind kind, const Offer& offer, const SlipRecord& record)
{
    return RegisterFieldText(record, NameField(kind)) == offer.name &&
           RegisterFieldText(record, DetailField(kind)) == offer.detail;
}

std::vector<PartyIndex::Offer> PartyIndex::offers(RegisterReader& reader, Kind kind,
                                                  QStringView typed, std::size_t limit) const
{
    const QByteArray needle = SearchFold::foldText(typed.trimmed());
    if (needle.isEmpty() || limit == 0)
        return {};
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    std::vector<const Entry*> found;
    const List& list = lists_[int(kind)];
    for (const Entry& entry : list.entries)
        if (list.nameOf(entry).find(wanted) != std::string_view::npos)
            found.push_back(&entry);
    const std::size_t shown = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(shown), found.end(),
                      [](const Entry* a, const Entry* b) { return a->newest > b->newest; });

    std::vector<Offer> offers;
    SlipRecord record;
    char key[KeyRoom];
    for (std::size_t i = 0; i < shown; ++i) {
        if (!reader.read(found[i]->newest, record))
            continue; // the register became shorter: the next key brings the index up
        if (std::string_view(key, KeyOf(record.stored(NameField(kind)), key).length) !=
            list.nameOf(*found[i]))
            continue; // written over since it was read: the next change brings the index up
        const Entry* payee = kind == Kind::Payee ? found[i] : payeeOf(record);
        offers.push_back({found[i]->newest, RegisterFieldText(record, NameField(kind)),
                          RegisterFieldText(record, DetailField(kind)), payee && !payee->mixed});
    }
    return offers;
}
