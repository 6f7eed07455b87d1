#include "search/RegisterSearch.h"

#include "register/SlipAmount.h"
#include "search/KeyRanks.h"
#include "search/RegisterParts.h"
#include "search/SearchFold.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string_view>

namespace {

bool InRange(const RegisterSearch& search, qint64 cents)
{
    if (!search.fromCents && !search.toCents)
        return true;
    if (cents == SlipAmount::Invalid)
        return false;
    return (!search.fromCents || cents >= *search.fromCents) &&
           (!search.toCents || cents <= *search.toCents);
}

// Whether a record is shown before its text is looked at.
bool Admitted(const RegisterCatalogue& catalogue, const RegisterSearch& search, qint64 index)
{
    return index < catalogue.size() && (search.withDeleted || !catalogue.isDeleted(index)) &&
           InRange(search, catalogue.cents(index));
}

void Take(RegisterFound& found, const RegisterCatalogue& catalogue, qint64 index)
{
    found.records.push_back(index);
    const bool deleted = catalogue.isDeleted(index);
    found.deleted += deleted;
    found.total.add(catalogue.cents(index), deleted);
}

} // namespace

RegisterFound FindSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
                        const RegisterSearch& search, const std::vector<qint64>* within,
                        const std::atomic<bool>* stop)
{
    RegisterFound found;
    if (search.words.isEmpty()) {
        // Nothing to read: the catalogue knows enough.
        auto consider = [&](qint64 index) {
            if (Admitted(catalogue, search, index))
                Take(found, catalogue, index);
        };
        if (within) {
            found.records.reserve(within->size());
            for (qint64 index : *within)
                consider(index);
        } else if (!search.fromCents && !search.toCents) {
            // Every slip, or every live one: the shortest loop there is.
            found.records.reserve(std::size_t(catalogue.size()));
            for (qint64 index = 0; index < catalogue.size(); ++index) {
                const bool deleted = catalogue.isDeleted(index);
                if (deleted && !search.withDeleted)
                    continue;
                found.records.push_back(index);
                found.deleted += deleted;
                found.total.add(catalogue.cents(index), deleted);
            }
        } else {
            found.records.reserve(std::size_t(catalogue.size()));
            for (qint64 index = 0; index < catalogue.size(); ++index)
                consider(index);
        }
        return found;
    }

    std::vector<qint64> candidates;
    if (within) {
        candidates.reserve(within->size());
        for (qint64 index : *within)
            if (Admitted(catalogue, search, index))
                candidates.push_back(index);
        if (!std::is_sorted(candidates.begin(), candidates.end())) // found in another order
            std::sort(candidates.begin(), candidates.end());
    }
    // A long register is searched in parts at once; the parts' slips are
    // then put one after the other, in file order.
    // Parts by the stretch of file to read: slips found far apart are read
    // as whole blocks all the same.
    const qint64 total = within ? qint64(candidates.size()) : catalogue.size();
    const qint64 stretch =
        within ? (candidates.empty() ? 0 : candidates.back() - candidates.front() + 1) : total;
    const int parts = RegisterParts::partsFor(std::min(stretch, total * 64));
    std::vector<RegisterFound> inParts(static_cast<std::size_t>(parts));
    RegisterParts::run(
        reader, 0, total, parts, [&](int k, qint64 first, qint64 until, RegisterReader& part) {
            RegisterFound& mine = inParts[std::size_t(k)];
            auto visit = [&](qint64 index, const SlipRecord& record) {
                if (Admitted(catalogue, search, index) && search.words.matches(record))
                    Take(mine, catalogue, index);
            };
            // A stretch at a time, so that a search no longer wanted stops soon.
            constexpr qint64 Stretch = 16384;
            for (qint64 from = first; from < until; from += Stretch) {
                if (stop && stop->load(std::memory_order_relaxed))
                    return;
                const qint64 to = std::min(from + Stretch, until);
                if (within)
                    part.scanSome(std::span<const qint64>(candidates)
                                      .subspan(std::size_t(from), std::size_t(to - from)),
                                  visit);
                else
                    part.scan(from, visit, to);
            }
        });
    if (parts == 1)
        return std::move(inParts.front());
    std::size_t count = 0;
    for (const RegisterFound& part : inParts)
        count += part.records.size();
    found.records.reserve(count);
    for (const RegisterFound& part : inParts) {
        found.records.insert(found.records.end(), part.records.begin(), part.records.end());
        found.deleted += part.deleted;
        found.total.liveCents += part.total.liveCents;
        found.total.deletedCents += part.total.deletedCents;
        found.total.unreadable += part.total.unreadable;
    }
    return found;
}

namespace {

} // namespace

// The records, distinct indices, in file order: marked in a map of the
// register rather than compared, since a sorted list is sorted again at every
// click on a header.
std::vector<qint64> InFileOrder(const std::vector<qint64>& records, qint64 fileRecords)
{
    std::vector<std::uint8_t> present(std::size_t(std::max<qint64>(fileRecords, 0)), 0);
    std::vector<qint64> ordered;
    ordered.reserve(records.size());
    std::vector<qint64> beyond; // no longer in the file
    for (qint64 record : records) {
        if (record >= 0 && record < fileRecords)
            present[std::size_t(record)] = 1;
        else
            beyond.push_back(record);
    }
    for (std::size_t index = 0; index < present.size(); ++index)
        if (present[index])
            ordered.push_back(qint64(index));
    std::sort(beyond.begin(), beyond.end());
    ordered.insert(ordered.end(), beyond.begin(), beyond.end());
    if (ordered.size() != records.size()) { // a record twice: compared after all
        ordered = records;
        std::sort(ordered.begin(), ordered.end());
    }
    return ordered;
}

namespace {

// Puts `records`, in file order, in the order of their keys when these lie
// within 2^32 of each other, as the slips' numbers and amounts do: a key
// and a place of 32 bits each, sorted 16 bits at a time, each pass keeping
// the order of the one before, so that equal keys stay in file order. False
// for keys farther apart.
bool SortByNearKeys(std::vector<qint64>& records, const std::vector<qint64>& keys, bool descending)
{
    const std::size_t count = records.size();
    if (count == 0)
        return true;
    if (count > std::numeric_limits<quint32>::max())
        return false;
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const qint64 least = *low;
    const qint64 most = *high;
    if (quint64(most) - quint64(least) > std::numeric_limits<quint32>::max())
        return false;
    using Item = quint64; // the key above, the place below
    std::vector<Item, UnsetAllocator<Item>> items(count);
    std::vector<Item, UnsetAllocator<Item>> other(count);
    for (std::size_t i = 0; i < count; ++i) {
        const quint64 key =
            descending ? quint64(most) - quint64(keys[i]) : quint64(keys[i]) - quint64(least);
        items[i] = key << 32 | i;
    }
    for (int shift = 32; shift < 64; shift += 16) {
        std::vector<quint32> start(65537, 0);
        for (Item item : items)
            ++start[((item >> shift) & 0xFFFF) + 1];
        if (start[((items[0] >> shift) & 0xFFFF) + 1] == count)
            continue; // every key alike in these bits
        for (std::size_t digit = 0; digit < 65536; ++digit)
            start[digit + 1] += start[digit];
        for (Item item : items)
            other[start[(item >> shift) & 0xFFFF]++] = item;
        items.swap(other);
    }
    const std::vector<qint64> ascending = records;
    for (std::size_t i = 0; i < count; ++i)
        records[i] = ascending[std::size_t(items[i] & 0xFFFFFFFFu)];
    return true;
}

} // namespace

void SortByKeys(std::vector<qint64>& records, std::vector<qint64> keys, bool descending)
{
    if (SortByNearKeys(records, keys, descending))
        return;
    // Ties by record, which is the file order: no stable sort is needed.
    std::vector<std::pair<qint64, qint64>> keyed;
    keyed.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        keyed.emplace_back(keys[i], records[i]);
    keys = {};
    std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        if (a.first != b.first)
            return descending ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].second;
}

namespace {

// Equal keys stay in file order.
void SortByNumber(std::vector<qint64>& records, bool descending,
                  const std::function<qint64(qint64)>& key)
{
    std::vector<qint64> keys(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        keys[i] = key(records[i]);
    SortByKeys(records, std::move(keys), descending);
}

// The records, in file order in `ascending`, put in the order of their keys'
// ranks, in file order among equal ones: the i-th one's rank is rankOf(i).
template <typename RankOf>
void PlaceByRank(const std::vector<qint64>& ascending, quint32 distinct,
                 std::vector<qint64>& records, const RankOf& rankOf)
{
    std::vector<quint32> start(std::size_t(distinct) + 1, 0); // as ranks, 32-bit
    for (std::size_t i = 0; i < ascending.size(); ++i)
        ++start[rankOf(i) + 1];
    for (std::size_t rank = 0; rank < distinct; ++rank)
        start[rank + 1] += start[rank];
    for (std::size_t i = 0; i < ascending.size(); ++i)
        records[start[rankOf(i)]++] = ascending[i];
}

} // namespace

KeyRanking RankRecords(RegisterReader& reader, std::span<const qint64> ascending,
                       RegisterColumn column, bool descending, const std::atomic<bool>* stop)
{
    const ColumnFields fields = FieldsOf(column);
    // Every record's key, folded, with its hash; a long register in parts at
    // once, each part writing its keys one after another into an arena of its
    // own, reserved for the longest keys so that it never moves.
    const std::uint8_t* fold = SearchFold::foldTable();
    std::vector<FoldedKey, UnsetAllocator<FoldedKey>> keys(
        ascending.size()); // in `ascending` order
    const std::size_t longest = std::size_t(InfoOf(fields.fields[0]).capacity) +
                                (fields.count == 2 ? 1 + InfoOf(fields.fields[1]).capacity : 0);
    const qint64 stretch = ascending.empty() ? 0 : ascending.back() - ascending.front() + 1;
    const int parts =
        RegisterParts::partsFor(std::min<qint64>(stretch, qint64(ascending.size()) * 64));
    std::vector<std::vector<char, UnsetAllocator<char>>> arenas(static_cast<std::size_t>(parts));
    // Reserved here rather than on the parts' threads: what a thread takes
    // from its own heap stays with that heap once freed, and every sort of a
    // long register would then keep the room of its keys.
    for (int k = 0; k < parts; ++k)
        arenas[std::size_t(k)].reserve(std::size_t(qint64(ascending.size()) * (k + 1) / parts -
                                                   qint64(ascending.size()) * k / parts) *
                                       longest);
    // Where each part's keys begin, and their bytes: parts not run, as for a
    // short list, begin past the end.
    std::vector<KeyRun> runs(std::size_t(parts), KeyRun{ascending.size(), nullptr});
    RegisterParts::run(
        reader, 0, qint64(ascending.size()), parts,
        [&](int k, qint64 firstAt, qint64 untilAt, RegisterReader& part) {
            std::vector<char, UnsetAllocator<char>>& arena = arenas[std::size_t(k)];
            arena.reserve(std::size_t(untilAt - firstAt) * longest); // when run as one part
            runs[std::size_t(k)] = {std::size_t(firstAt), arena.data()};
            const std::span<const qint64> some = std::span<const qint64>(ascending).subspan(
                std::size_t(firstAt), std::size_t(untilAt - firstAt));
            FoldedKey* out = keys.data() + firstAt;
            auto addKey = [&](std::string_view first, std::string_view second) {
                const std::size_t offset = arena.size();
                const bool both = !first.empty() && !second.empty();
                arena.resize(offset + first.size() + (both ? 1 : 0) + second.size());
                char* to = arena.data() + offset;
                for (char c : first)
                    *to++ = char(fold[std::uint8_t(c)]);
                if (both)
                    *to++ = ' ';
                for (char c : second)
                    *to++ = char(fold[std::uint8_t(c)]);
                *out++ = FoldedKeyOf({arena.data() + offset, arena.size() - offset});
            };
            std::size_t next = 0;
            const auto visit = [&](qint64 index, const SlipRecord& record) {
                // Records the file no longer holds sort first, with an empty key.
                while (next < some.size() && some[next] < index) {
                    addKey({}, {});
                    ++next;
                }
                ++next;
                addKey(record.stored(fields.fields[0]),
                       fields.count == 2 ? record.stored(fields.fields[1]) : std::string_view());
            };
            // A stretch at a time, so that a ranking no longer wanted stops soon.
            constexpr std::size_t Stretch = 16384;
            for (std::size_t from = 0; from < some.size(); from += Stretch) {
                if (stop && stop->load(std::memory_order_relaxed))
                    return;
                const std::span<const qint64> stretch =
                    some.subspan(from, std::min(Stretch, some.size() - from));
                part.scanSome(stretch, visit);
                // A stretch that ended early: the file is shorter than it was.
                while (next < from + stretch.size()) {
                    addKey({}, {});
                    ++next;
                }
            }
            while (out < keys.data() + untilAt)
                addKey({}, {});
        });
    if (stop && stop->load(std::memory_order_relaxed))
        return {};
    return RankKeys(keys, runs, descending, parts, stop);
}

void SortSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
               std::vector<qint64>& records, RegisterColumn column, bool descending)
{
    if (column == RegisterColumn::Numero || column == RegisterColumn::Importo) {
        records = InFileOrder(records, catalogue.size()); // ties in file order
        SortByNumber(records, descending, [&](qint64 record) -> qint64 {
            if (record >= catalogue.size())
                return std::numeric_limits<qint64>::min();
            return column == RegisterColumn::Numero ? qint64(catalogue.number(record))
                                                    : catalogue.cents(record);
        });
        return;
    }

    const std::vector<qint64> ascending = InFileOrder(records, catalogue.size());
    const KeyRanking ranking = RankRecords(reader, ascending, column, descending);
    PlaceByRank(ascending, ranking.distinct, records,
                [&](std::size_t i) { return ranking.ranks[i]; });
}

KeyRanking RankNumbers(const RegisterCatalogue& catalogue, RegisterColumn column)
{
    const qint64 count = catalogue.size();
    std::vector<qint64> order(static_cast<std::size_t>(count));
    std::vector<qint64> keys(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        order[std::size_t(i)] = i;
        keys[std::size_t(i)] =
            column == RegisterColumn::Numero ? qint64(catalogue.number(i)) : catalogue.cents(i);
    }
    SortByKeys(order, keys, false);
    KeyRanking ranking;
    ranking.ranks.resize(std::size_t(count));
    for (std::size_t at = 0; at < order.size(); ++at) {
        const std::size_t record = std::size_t(order[at]);
        if (at > 0 && keys[record] != keys[std::size_t(order[at - 1])])
            ++ranking.distinct;
        ranking.ranks[record] = ranking.distinct;
    }
    if (count > 0)
        ++ranking.distinct;
    return ranking;
}

bool SortByRanking(const KeyRanking& ranking, std::vector<qint64>& records, bool descending)
{
    const qint64 ranked = qint64(ranking.ranks.size());
    if (std::any_of(records.begin(), records.end(),
                    [ranked](qint64 record) { return record < 0 || record >= ranked; }))
        return false;
    const std::vector<qint64> ascending = InFileOrder(records, ranked);
    const quint32 last = ranking.distinct - 1;
    PlaceByRank(ascending, ranking.distinct, records, [&](std::size_t i) {
        const quint32 rank = ranking.ranks[std::size_t(ascending[i])];
        return descending ? last - rank : rank;
    });
    return true;
}
