#include "register/PartyIndex.h"

#include "register/RegisterColumns.h"
#include "register/SearchFold.h"
#include "register/SlipRecord.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// The folded text without the blanks around it: "  Rossi " and "ROSSI" are one.
void KeyOf(std::string_view stored, std::string& key)
{
    key.clear();
    std::size_t begin = 0;
    std::size_t end = stored.size();
    while (begin < end && std::uint8_t(stored[begin]) <= 32)
        ++begin;
    while (end > begin && std::uint8_t(stored[end - 1]) <= 32)
        --end;
    for (std::size_t i = begin; i < end; ++i)
        key.push_back(char(SearchFold::foldByte(std::uint8_t(stored[i]))));
}

std::size_t ReasonOf(const SlipRecord& record)
{
    const std::hash<std::string_view> hash;
    const std::size_t first = hash(record.stored(SlipField::CAUSAL1));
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

void PartyIndex::clear()
{
    for (List& list : lists_) {
        list.entries.clear();
        list.byKey.clear();
    }
    read_ = 0;
    end_ = 0;
}

void PartyIndex::add(qint64 index, const SlipRecord& record)
{
    read_ = index + 1;
    if (record.isDeleted())
        return;
    for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account}) {
        KeyOf(record.stored(NameField(kind)), key_);
        if (key_.empty())
            continue;
        // Only a payee's slips are asked whether they share one reason.
        const bool payee = kind == Kind::Payee;
        List& list = lists_[int(kind)];
        const auto found = list.byKey.find(key_);
        if (found == list.byKey.end()) {
            list.byKey.emplace(key_, list.entries.size());
            list.entries.push_back({key_, index, payee ? ReasonOf(record) : 0, false});
            if (list.entries.size() > maxNames_ + maxNames_ / 4)
                forgetOldest(list);
            continue;
        }
        Entry& entry = list.entries[found->second];
        entry.newest = index;
        if (payee && !entry.mixed)
            entry.mixed = entry.reason != ReasonOf(record);
    }
}

void PartyIndex::forgetOldest(List& list) const
{
    // Every slip is the newest of at most one name of a kind: no two alike.
    std::vector<qint64> newest;
    newest.reserve(list.entries.size());
    for (const Entry& entry : list.entries)
        newest.push_back(entry.newest);
    const auto cut = newest.begin() + std::ptrdiff_t(newest.size() - maxNames_);
    std::nth_element(newest.begin(), cut, newest.end());
    const qint64 oldestKept = *cut;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < list.entries.size(); ++at) {
        Entry& entry = list.entries[at];
        if (entry.newest < oldestKept) {
            list.byKey.erase(entry.folded);
            continue;
        }
        if (kept != at) {
            list.byKey.find(entry.folded)->second = kept;
            list.entries[kept] = std::move(entry);
        }
        ++kept;
    }
    list.entries.resize(kept);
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
    return read_ >= end_;
}

const PartyIndex::Entry* PartyIndex::payeeOf(const SlipRecord& record) const
{
    std::string key;
    KeyOf(record.stored(SlipField::INTEST1), key);
    const List& payees = lists_[int(Kind::Payee)];
    const auto found = payees.byKey.find(key);
    return found == payees.byKey.end() ? nullptr : &payees.entries[found->second];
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
    for (const Entry& entry : lists_[int(kind)].entries)
        if (entry.folded.find(wanted) != std::string::npos)
            found.push_back(&entry);
    const std::size_t shown = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(shown), found.end(),
                      [](const Entry* a, const Entry* b) { return a->newest > b->newest; });

    std::vector<Offer> offers;
    SlipRecord record;
    std::string key;
    for (std::size_t i = 0; i < shown; ++i) {
        if (!reader.read(found[i]->newest, record))
            continue; // the register became shorter: the next key brings the index up
        KeyOf(record.stored(NameField(kind)), key);
        if (key != found[i]->folded)
            continue; // written over since it was read: the next change brings the index up
        const Entry* payee = kind == Kind::Payee ? found[i] : payeeOf(record);
        offers.push_back({found[i]->newest, RegisterFieldText(record, NameField(kind)),
                          RegisterFieldText(record, DetailField(kind)), payee && !payee->mixed});
    }
    return offers;
}
