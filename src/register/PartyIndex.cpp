#include "register/PartyIndex.h"

#include "register/BytesHash.h"
#include "register/RegisterColumns.h"
#include "register/SearchFold.h"
#include "register/SlipRecord.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t MaxKey = 255;

// The folded text without the blanks around it: "  Rossi " and "ROSSI" are
// one. Its length; the key is written to `key`, of MaxKey bytes.
std::size_t KeyOf(std::string_view stored, char* key)
{
    std::size_t begin = 0;
    std::size_t end = stored.size();
    while (begin < end && std::uint8_t(stored[begin]) <= 32)
        ++begin;
    while (end > begin && std::uint8_t(stored[end - 1]) <= 32)
        --end;
    const std::size_t length = std::min(end - begin, MaxKey);
    const std::uint8_t* fold = SearchFold::foldTable();
    for (std::size_t i = 0; i < length; ++i)
        key[i] = char(fold[std::uint8_t(stored[begin + i])]);
    return length;
}

std::uint32_t HashOf(std::string_view key)
{
    return std::uint32_t(BytesHash(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
}

std::uint64_t ReasonOf(const SlipRecord& record)
{
    const auto hash = [](std::string_view text) {
        return BytesHash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const std::uint64_t first = hash(record.stored(SlipField::CAUSAL1));
    return first ^ (hash(record.stored(SlipField::CAUSAL2)) + 0x9e3779b97f4a7c15u + (first << 6) +
                    (first >> 2));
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
        const std::uint32_t at = table[slot];
        if (at == 0)
            return nullptr;
        const Entry& entry = entries[at - 1];
        if (entry.hash == hash && nameOf(entry) == key)
            return &entry;
    }
}

void PartyIndex::List::place(std::uint32_t entry)
{
    const std::size_t mask = table.size() - 1;
    std::size_t slot = entries[entry].hash & mask;
    while (table[slot] != 0)
        slot = (slot + 1) & mask;
    table[slot] = entry + 1;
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
    read_ = 0;
    end_ = 0;
}

void PartyIndex::add(qint64 index, const SlipRecord& record)
{
    read_ = index + 1;
    if (record.isDeleted())
        return;
    char key[MaxKey];
    for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account}) {
        const std::string_view name(key, KeyOf(record.stored(NameField(kind)), key));
        if (name.empty())
            continue;
        // Only a payee's slips are asked whether they share one reason.
        const bool payee = kind == Kind::Payee;
        List& list = lists_[int(kind)];
        const std::uint32_t hash = HashOf(name);
        if (Entry* found = const_cast<Entry*>(list.find(name, hash))) {
            found->newest = index;
            if (payee && !found->mixed)
                found->mixed = found->reason != ReasonOf(record);
            continue;
        }
        if (2 * (list.entries.size() + 1) > list.table.size())
            list.rehash(std::max<std::size_t>(64, 2 * list.table.size()));
        list.entries.push_back({index, payee ? ReasonOf(record) : 0, hash,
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
    char key[MaxKey];
    const std::string_view name(key, KeyOf(record.stored(SlipField::INTEST1), key));
    return lists_[int(Kind::Payee)].find(name, HashOf(name));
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
    char key[MaxKey];
    for (std::size_t i = 0; i < shown; ++i) {
        if (!reader.read(found[i]->newest, record))
            continue; // the register became shorter: the next key brings the index up
        if (std::string_view(key, KeyOf(record.stored(NameField(kind)), key)) !=
            list.nameOf(*found[i]))
            continue; // written over since it was read: the next change brings the index up
        const Entry* payee = kind == Kind::Payee ? found[i] : payeeOf(record);
        offers.push_back({found[i]->newest, RegisterFieldText(record, NameField(kind)),
                          RegisterFieldText(record, DetailField(kind)), payee && !payee->mixed});
    }
    return offers;
}
