/*
 * Finds the slips that match a search and puts a list of slips in the order of a column. Both jobs
 * work on record indices: the catalogue answers for number, amount and deletion, and the reader is
 * used only where the text of the records is needed. A search leaves out records past the end of
 * the catalogue, while a sort keeps them in the list.
 */
#include "register/RegisterSearch.h"

#include "register/SearchFold.h"
#include "register/SlipAmount.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

bool InRange(const RegisterSearch& search, qint64 cents)
{
    if (!search.fromCents && !search.toCents)
        return true;
    // With no limit set any amount passes; with either limit set an invalid one never does.
    if (cents == SlipAmount::Invalid)
        return false;
    return (!search.fromCents || cents >= *search.fromCents) &&
           (!search.toCents || cents <= *search.toCents);
}

// Whether a record is shown before its text is looked at.
bool Admitted(const RegisterCatalogue& catalogue, const RegisterSearch& search, qint64 index)
{
    // The size is checked first, so the catalogue is not asked about a record past its end.
    return index < catalogue.size() && (search.withDeleted || !catalogue.isDeleted(index)) &&
           InRange(search, catalogue.cents(index));
}

void Take(RegisterFound& found, const RegisterCatalogue& catalogue, qint64 index)
{
    found.records.push_back(index);
    found.deleted += catalogue.isDeleted(index);
    const qint64 cents = catalogue.cents(index);
    // A slip with an invalid amount is still listed, but adds nothing to the sum.
    if (cents != SlipAmount::Invalid)
        found.sumCents += cents;
}

} // namespace

// Looks through the whole register, or only through the indices in within. Without words the
// result keeps the order of within; with words it comes in file order, as the records are read.
RegisterFound FindSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
                        const RegisterSearch& search, const std::vector<qint64>* within)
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
        // The list may come in any order, but scanSome takes its indices ascending.
        std::sort(candidates.begin(), candidates.end());
    }
    auto visit = [&](qint64 index, const SlipRecord& record) {
        // A full scan has had no check yet, and the file may hold more records than the catalogue.
        if (Admitted(catalogue, search, index) && search.words.matches(record))
            Take(found, catalogue, index);
    };
    if (within)
        reader.scanSome(candidates, visit);
    else
        reader.scan(0, visit);
    return found;
}

namespace {

struct SortItem
{
    quint64 prefix; // the key's first eight bytes, for most comparisons
    quint32 offset; // of the whole key in the arena
    quint32 length;
    qint64 record;
};

quint64 PrefixOf(const char* key, std::size_t length)
{
    quint64 prefix = 0;
    // The first byte ends up highest, so comparing two prefixes as numbers compares the bytes in
    // order. A shorter key is filled with zeros: "AB" gives 0x4142000000000000.
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? quint64(std::uint8_t(key[i])) : 0);
    return prefix;
}

// Records come in file order; the stable sort keeps it among equal keys.
void SortByNumber(std::vector<qint64>& records, bool descending,
                  const std::function<qint64(qint64)>& key)
{
    std::vector<std::pair<qint64, qint64>> keyed;
    keyed.reserve(records.size());
    for (qint64 record : records)
        keyed.emplace_back(key(record), record);
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        // Descending swaps the comparison instead of reversing the result, which would turn equal
        // keys out of file order.
        return descending ? a.first > b.first : a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].second;
}

} // namespace

void SortSlips(RegisterReader& reader, const RegisterCatalogue& catalogue,
               std::vector<qint64>& records, RegisterColumn column, bool descending)
{
    if (column == RegisterColumn::Numero || column == RegisterColumn::Importo) {
        std::sort(records.begin(), records.end()); // ties in file order
        SortByNumber(records, descending, [&](qint64 record) -> qint64 {
            // A record the catalogue does not hold comes first ascending and last descending.
            if (record >= catalogue.size())
                return std::numeric_limits<qint64>::min();
            return column == RegisterColumn::Numero ? qint64(catalogue.number(record))
                                                    : catalogue.cents(record);
        });
        return;
    }

    std::vector<qint64> ascending = records;
    std::sort(ascending.begin(), ascending.end());
    const ColumnFields fields = FieldsOf(column);
    std::vector<char> arena;
    std::vector<SortItem> items;
    items.reserve(ascending.size());
    auto append = [&](std::string_view text) {
        for (char c : text)
            arena.push_back(char(SearchFold::foldByte(std::uint8_t(c))));
    };
    std::size_t next = 0;
    auto addKey = [&](qint64 record, std::string_view first, std::string_view second) {
        const std::size_t offset = arena.size();
        append(first);
        // The space goes only between two filled fields: texts of 5 and 4 bytes give a key of 10,
        // and a lone second field starts its key directly.
        if (!second.empty()) {
            if (!first.empty())
                arena.push_back(' ');
            append(second);
        }
        // Offsets are kept because the arena may move as it grows. The prefix stays 0 here and is
        // worked out once for each distinct key.
        items.push_back({0, quint32(offset), quint32(arena.size() - offset), record});
    };
    reader.scanSome(ascending, [&](qint64 index, const SlipRecord& record) {
        // Records the file no longer holds sort first, with an empty key.
        while (next < ascending.size() && ascending[next] < index)
            addKey(ascending[next++], {}, {});
        ++next;
        addKey(index, record.stored(fields.fields[0]),
               fields.count == 2 ? record.stored(fields.fields[1]) : std::string_view());
    });
    // Records after the last one read get their empty keys here, so that none drops out of the
    // list.
    while (next < ascending.size())
        addKey(ascending[next++], {}, {});

    // A register repeats its payees, payers and towns: each distinct key is
    // sorted once, and the records are then put in the order of their keys,
    // in file order among equal ones.
    const char* base = arena.data();
    // The arena no longer grows, so the views into it that serve as map keys stay valid.
    const auto keyOf = [base](const SortItem& item) {
        return std::string_view(base + item.offset, item.length);
    };
    std::unordered_map<std::string_view, quint32> ids;
    ids.reserve(std::min<std::size_t>(items.size(), 1 << 16));
    std::vector<SortItem> distinct;
    std::vector<quint32> idOf;
    idOf.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A key met before returns its first id: the keys b, a, b give idOf 0, 1, 0.
        const auto [at, added] = ids.try_emplace(keyOf(items[i]), quint32(distinct.size()));
        if (added) {
            distinct.push_back(items[i]);
            distinct.back().record = qint64(distinct.size() - 1); // the key's id
            distinct.back().prefix = PrefixOf(base + items[i].offset, items[i].length);
        }
        idOf.push_back(at->second);
    }
    auto less = [base](const SortItem& a, const SortItem& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // With equal prefixes only bytes from the ninth on can still differ. If the common part
        // holds no difference, the shorter key comes first.
        const std::size_t common = std::min(a.length, b.length);
        const int order =
            common > 8 ? std::memcmp(base + a.offset + 8, base + b.offset + 8, common - 8) : 0;
        if (order != 0)
            return order < 0;
        return a.length < b.length;
    };
    std::sort(distinct.begin(), distinct.end(), [&](const SortItem& a, const SortItem& b) {
        return descending ? less(b, a) : less(a, b);
    });
    // Counting sort by the rank of each record's key.
    const quint32 keys = quint32(distinct.size()); // ids are 32-bit
    std::vector<std::size_t> start(std::size_t(keys) + 1, 0);
    std::vector<quint32> rankOf(keys, 0);
    for (std::size_t rank = 0; rank < keys; ++rank)
        rankOf[std::size_t(distinct[rank].record)] = quint32(rank);
    // Counts go one place up, so that the sums below turn them into first positions. For b, a, b
    // sorted ascending, rankOf is 1, 0 and start goes from 0, 1, 2 to 0, 1, 3: a begins at 0, b at
    // 1.
    for (quint32 id : idOf)
        ++start[rankOf[id] + 1];
    for (std::size_t rank = 0; rank < keys; ++rank)
        start[rank + 1] += start[rank];
    // Items are in file order and each moves its key's position on by one, so equal keys stay in
    // file order in both directions.
    for (std::size_t i = 0; i < items.size(); ++i)
        records[start[rankOf[idOf[i]]]++] = items[i].record;
}
