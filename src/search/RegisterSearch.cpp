#include "search/RegisterSearch.h"

#include "amount/ItalianAmount.h"
#include "register/SlipAmount.h"
#include "search/KeyRanks.h"
#include "search/RegisterParts.h"
#include "search/SearchFold.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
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

// The parts' slips one after the other, in file order.
RegisterFound Joined(std::vector<RegisterFound> inParts)
{
    if (inParts.size() == 1)
        return std::move(inParts.front());
    RegisterFound found;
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
    return Joined(std::move(inParts));
}

namespace {

// A word's hits in one column: hits[rank] for each distinct text, or, for
// a column with more texts than there are slips to look at, the texts
// themselves, looked in slip by slip.
struct ColumnHits
{
    const KeyRanking* ranks;
    std::vector<std::uint8_t> hits;
    const KeyTexts* texts = nullptr;
    std::string_view word;
    const SlipSlots* slip = nullptr;
    const RegisterCatalogue* shown = nullptr; // the amount as the window shows it

    bool holds(qint64 index) const
    {
        if (shown) {
            std::array<char, 32> buffer;
            const std::size_t length = FormatAmount(shown->cents(index), buffer.data());
            return SearchFold::findFolded({buffer.data(), length}, word) != std::string_view::npos;
        }
        if (slip) {
            const char* slot = slip->bytes.data() + std::size_t(index) * slip->width;
            return SearchFold::findFolded({slot + 1, std::size_t(std::uint8_t(slot[0]))}, word) !=
                   std::string_view::npos;
        }
        const quint32 rank = ranks->ranks[std::size_t(index)];
        if (!texts)
            return hits[rank] != 0;
        const quint32 start = texts->starts[rank];
        const std::string_view text(texts->text.data() + start,
                                    texts->starts[rank + 1] - start - 1);
        return SearchFold::findFolded(text, word) != std::string_view::npos;
    }
};

// Marks the ranks whose text holds the word, in parts at once; how many.
std::size_t MarkHits(const KeyTexts& texts, std::string_view word, std::vector<std::uint8_t>& hits,
                     int parts)
{
    const std::size_t count = texts.starts.empty() ? 0 : texts.starts.size() - 1;
    hits.assign(count, 0);
    std::vector<std::size_t> marked(std::size_t(parts), 0);
    const quint32* starts = texts.starts.data();
    RegisterParts::runEach(parts, [&](int k) {
        const std::size_t first = count * std::size_t(k) / std::size_t(parts);
        const std::size_t until = count * std::size_t(k + 1) / std::size_t(parts);
        const std::size_t base = starts[first];
        // The texts lie one after the other, each followed by a blank: a word
        // with none found there lies within one text.
        const std::string_view all(texts.text.data() + base, starts[until] - base);
        std::size_t rank = first;
        std::size_t at = 0;
        while ((at = SearchFold::findFolded(all, word, at)) != std::string_view::npos) {
            while (starts[rank + 1] <= base + at)
                ++rank;
            hits[rank] = 1;
            ++marked[std::size_t(k)];
            at = starts[rank + 1] - base;
        }
    });
    return std::accumulate(marked.begin(), marked.end(), std::size_t(0));
}

} // namespace

std::optional<RegisterFound>
FindSlipsInMemory(const SearchTexts& texts, const RegisterCatalogue& catalogue,
                  const RegisterSearch& search, const std::vector<qint64>* within,
                  const SlipMatcher* withinWords, const std::atomic<bool>* stop)
{
    if (texts.records != catalogue.size() || search.words.isEmpty())
        return std::nullopt;
    for (const SlipMatcher::Word& word : search.words.words())
        if (word.folded.contains(' '))
            return std::nullopt;
    // Each word, the columns where it holds: a word found in every text of a
    // column finds every slip, and is left out.
    std::vector<std::vector<ColumnHits>> words;
    for (const SlipMatcher::Word& word : search.words.words()) {
        const std::string_view needle(word.folded.constData(), std::size_t(word.folded.size()));
        if (needle.empty())
            continue;
        // Every slip of `within` holds the words of the search that found them.
        if (within && withinWords &&
            std::any_of(
                withinWords->words().begin(), withinWords->words().end(),
                [&](const SlipMatcher::Word& found) { return found.folded == word.folded; }))
            continue;
        std::vector<ColumnHits> columns;
        bool everywhere = false;
        for (const SearchTexts::Column& column : texts.columns) {
            const std::size_t distinct =
                column.texts->starts.empty() ? 0 : column.texts->starts.size() - 1;
            // Marking goes through the texts in a row, some times faster a
            // text than looking in one slip by slip.
            if (within && distinct > 8 * within->size()) {
                columns.push_back({column.ranks, {}, column.texts, needle, nullptr, nullptr});
                continue;
            }
            ColumnHits hits{column.ranks, {}, nullptr, needle, nullptr, nullptr};
            // Threads only for long columns: each one started costs more
            // than a short column's look.
            const std::size_t marked = MarkHits(*column.texts, needle, hits.hits,
                                                RegisterParts::partsFor(qint64(distinct)));
            if (stop && stop->load(std::memory_order_relaxed))
                return RegisterFound();
            everywhere = everywhere || (marked == hits.hits.size() && marked > 0);
            if (marked > 0)
                columns.push_back(std::move(hits));
        }
        for (const SlipSlots* slip : texts.bySlip) {
            // Looked in slip by slip, unless a byte of the word occurs in none.
            bool may = true;
            for (char c : needle)
                may = may && slip->folded[std::uint8_t(c)];
            if (may)
                columns.push_back({nullptr, {}, nullptr, needle, slip, nullptr});
        }
        // The amount as shown holds digits, '.' and ',' alone.
        if (word.amountLike && std::all_of(needle.begin(), needle.end(), [](char c) {
                return (c >= '0' && c <= '9') || c == '.' || c == ',';
            }))
            columns.push_back({nullptr, {}, nullptr, needle, nullptr, &catalogue});
        // The columns marked already first: their slips cost a look-up each.
        std::stable_partition(columns.begin(), columns.end(), [](const ColumnHits& column) {
            return column.texts == nullptr && column.slip == nullptr && column.shown == nullptr;
        });
        if (!everywhere)
            words.push_back(std::move(columns));
    }
    const auto matches = [&](qint64 index) {
        for (const std::vector<ColumnHits>& columns : words) {
            bool found = false;
            for (const ColumnHits& column : columns)
                if (column.holds(index)) {
                    found = true;
                    break;
                }
            if (!found)
                return false;
        }
        return true;
    };
    const qint64 total = within ? qint64(within->size()) : catalogue.size();
    // A slip costs some look-ups here, more than its reading from the file.
    const int parts = RegisterParts::partsFor(total * 8);
    std::vector<RegisterFound> inParts(static_cast<std::size_t>(parts));
    const std::vector<qint64>* candidates = within;
    std::vector<qint64> sorted;
    if (within && !std::is_sorted(within->begin(), within->end())) {
        sorted = *within;
        std::sort(sorted.begin(), sorted.end());
        candidates = &sorted;
    }
    RegisterParts::runEach(parts, [&](int k) {
        RegisterFound& mine = inParts[std::size_t(k)];
        const qint64 first = total * k / parts;
        const qint64 until = total * (k + 1) / parts;
        constexpr qint64 Stretch = 65536;
        for (qint64 from = first; from < until; from += Stretch) {
            if (stop && stop->load(std::memory_order_relaxed))
                return;
            const qint64 to = std::min(from + Stretch, until);
            for (qint64 at = from; at < to; ++at) {
                const qint64 index = candidates ? (*candidates)[std::size_t(at)] : at;
                if (Admitted(catalogue, search, index) && matches(index))
                    Take(mine, catalogue, index);
            }
        }
    });
    return Joined(std::move(inParts));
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

namespace {

KeyRanking RankFields(RegisterReader& reader, std::span<const qint64> ascending,
                      const ColumnFields fields, bool descending, const std::atomic<bool>* stop,
                      KeyTexts* texts)
{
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
    return RankKeys(keys, runs, descending, parts, stop, texts);
}

} // namespace

KeyRanking RankRecords(RegisterReader& reader, std::span<const qint64> ascending,
                       RegisterColumn column, bool descending, const std::atomic<bool>* stop,
                       KeyTexts* texts)
{
    return RankFields(reader, ascending, FieldsOf(column), descending, stop, texts);
}

std::array<SlipSlots, 2> ReadNumbersAndAmounts(RegisterReader& reader, qint64 records,
                                               const std::atomic<bool>* stop)
{
    std::array<SlipSlots, 2> made;
    SlipSlots& numbers = made[0];
    SlipSlots& amounts = made[1];
    numbers.width = 1 + std::size_t(InfoOf(SlipField::NUMERO).capacity);
    amounts.width = 2 + std::size_t(InfoOf(SlipField::IMPORTO).capacity) +
                    std::size_t(InfoOf(SlipField::CENTES).capacity);
    numbers.bytes.resize(numbers.width * std::size_t(records));
    amounts.bytes.resize(amounts.width * std::size_t(records));
    // A slip the file no longer holds has empty texts.
    for (qint64 i = 0; i < records; ++i) {
        numbers.bytes[std::size_t(i) * numbers.width] = 0;
        amounts.bytes[std::size_t(i) * amounts.width] = 0;
    }
    const int parts = RegisterParts::partsFor(records);
    std::vector<std::array<bool, 256>> seen(std::size_t(parts) * 2);
    const std::uint8_t* fold = SearchFold::foldTable();
    RegisterParts::run(
        reader, 0, records, parts, [&](int k, qint64 first, qint64 until, RegisterReader& part) {
            std::array<bool, 256>& inNumbers = seen[std::size_t(k) * 2];
            std::array<bool, 256>& inAmounts = seen[std::size_t(k) * 2 + 1];
            constexpr qint64 Stretch = 16384;
            for (qint64 from = first; from < until; from += Stretch) {
                if (stop && stop->load(std::memory_order_relaxed))
                    return;
                part.scan(
                    from,
                    [&](qint64 index, const SlipRecord& record) {
                        const std::string_view number = record.stored(SlipField::NUMERO);
                        char* slot = numbers.bytes.data() + std::size_t(index) * numbers.width;
                        slot[0] = char(number.size());
                        std::memcpy(slot + 1, number.data(), number.size());
                        for (char c : number)
                            inNumbers[fold[std::uint8_t(c)]] = true;
                        // The amount as typed, "1234,5": euro, a comma, cents.
                        const std::string_view euro = record.stored(SlipField::IMPORTO);
                        const std::string_view cents = record.stored(SlipField::CENTES);
                        slot = amounts.bytes.data() + std::size_t(index) * amounts.width;
                        slot[0] = char(euro.size() + 1 + cents.size());
                        std::memcpy(slot + 1, euro.data(), euro.size());
                        slot[1 + euro.size()] = ',';
                        std::memcpy(slot + 2 + euro.size(), cents.data(), cents.size());
                        for (char c : euro)
                            inAmounts[fold[std::uint8_t(c)]] = true;
                        for (char c : cents)
                            inAmounts[fold[std::uint8_t(c)]] = true;
                    },
                    std::min(from + Stretch, until));
            }
        });
    amounts.folded[std::uint8_t(',')] = true;
    for (std::size_t k = 0; k < seen.size(); ++k)
        for (std::size_t b = 0; b < 256; ++b)
            made[k % 2].folded[b] = made[k % 2].folded[b] || seen[k][b];
    return made;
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
