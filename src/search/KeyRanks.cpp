#include "search/KeyRanks.h"

#include "register/BytesHash.h"
#include "search/RegisterParts.h"
#include "search/UnsetAllocator.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

template <typename T> using Unset = std::vector<T, UnsetAllocator<T>>;

// A distinct key: its first 24 bytes as three numbers, which tell most keys
// apart without reaching for the bytes, and where the whole of it lies.
struct Distinct
{
    quint64 head;
    quint64 next;
    quint64 third;
    const char* text;
    quint32 length;
    quint32 id; // within its part, in the order first met
};

quint64 BytesAt(const char* text, std::size_t length, std::size_t from)
{
    if (from + 8 <= length)
        return qFromBigEndian<quint64>(text + from);
    quint64 bytes = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        bytes = (bytes << 8) | (i < length ? quint64(std::uint8_t(text[i])) : 0);
    return bytes;
}

bool Less(const Distinct& a, const Distinct& b)
{
    if (a.head != b.head)
        return a.head < b.head;
    if (a.next != b.next)
        return a.next < b.next;
    if (a.third != b.third)
        return a.third < b.third;
    const std::size_t common = std::min(a.length, b.length);
    const int order = common > 24 ? std::memcmp(a.text + 24, b.text + 24, common - 24) : 0;
    if (order != 0)
        return order < 0;
    return a.length < b.length;
}

void Prefetch(const void* at)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

// The high bits of the hash choose the part, the low ones the slot.
int PartOf(quint32 hash, int parts)
{
    return int((quint64(hash) * quint64(parts)) >> 32);
}

// The largest table a part needs: its keys all distinct, three in four slots
// taken at most.
std::size_t LargestTable(std::size_t keys)
{
    std::size_t size = 16;
    while (size * 3 < keys * 4)
        size *= 2;
    return size;
}

// One part's distinct keys, found through an open table of their ids + 1.
// The table doubles as it fills, each size in a stretch of the room set aside
// for it of its own, [size, 2 size): only the slots used are ever touched.
class PartFinder
{
public:
    PartFinder(Unset<quint32>& room, Unset<Distinct>& distinct, Unset<quint32>& hashes)
        : room_(room), distinct_(distinct), hashes_(hashes)
    {
        use(std::min<std::size_t>(1024, room_.size() / 2));
    }

    struct Sought
    {
        const char* text;
        quint32 length;
        quint32 hash;
        quint32* id; // where its id goes
    };

    quint32 idOf(const Sought& key)
    {
        std::size_t slot = key.hash & mask_;
        for (;;) {
            const quint32 known = table_[slot];
            if (known == 0)
                return add(key, slot);
            if (hashes_[known - 1] == key.hash) {
                const Distinct& seen = distinct_[known - 1];
                if (seen.length == key.length && std::memcmp(seen.text, key.text, key.length) == 0)
                    return known - 1;
            }
            slot = (slot + 1) & mask_;
        }
    }

    // The keys looked up a group at a time: the slots of the group called in
    // first, then the distinct keys they hold, then their bytes, so that the
    // waits for memory overlap in place of following one another.
    template <std::size_t N> void idsOf(const std::array<Sought, N>& group, std::size_t count)
    {
        for (std::size_t g = 0; g < count; ++g)
            Prefetch(&table_[group[g].hash & mask_]);
        for (std::size_t g = 0; g < count; ++g)
            if (const quint32 known = table_[group[g].hash & mask_])
                Prefetch(&distinct_[known - 1]);
        for (std::size_t g = 0; g < count; ++g)
            if (const quint32 known = table_[group[g].hash & mask_])
                Prefetch(distinct_[known - 1].text);
        for (std::size_t g = 0; g < count; ++g)
            *group[g].id = idOf(group[g]);
    }

private:
    void use(std::size_t size)
    {
        table_ = room_.data() + size;
        mask_ = size - 1;
        std::fill(table_, table_ + size, 0);
    }

    quint32 add(const Sought& key, std::size_t slot)
    {
        const quint32 id = quint32(distinct_.size());
        distinct_.push_back({BytesAt(key.text, key.length, 0), BytesAt(key.text, key.length, 8),
                             BytesAt(key.text, key.length, 16), key.text, key.length, id});
        hashes_.push_back(key.hash);
        table_[slot] = id + 1;
        if (distinct_.size() * 4 > (mask_ + 1) * 3) {
            use((mask_ + 1) * 2);
            for (quint32 known = 0; known < distinct_.size(); ++known) {
                std::size_t free = hashes_[known] & mask_;
                while (table_[free] != 0)
                    free = (free + 1) & mask_;
                table_[free] = known + 1;
            }
        }
        return id;
    }

    Unset<quint32>& room_;
    Unset<Distinct>& distinct_;
    Unset<quint32>& hashes_;
    quint32* table_ = nullptr;
    std::size_t mask_ = 0;
};

} // namespace

quint32 KeyHash(std::string_view text)
{
    return quint32(BytesHash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

namespace {

bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

bool Before(const Distinct& a, const Distinct& b, bool descending)
{
    return descending ? Less(b, a) : Less(a, b);
}

// What the parts fill, set aside here on the calling thread for as many
// distinct keys as a part has keys: what a thread takes from its own heap
// stays with that heap once freed, and every sort would keep it.
struct PartRooms
{
    std::vector<Unset<Distinct>> distinct;
    std::vector<Unset<quint32>> hashes; // of the distinct keys, by id
    std::vector<Unset<quint32>> tables;
    std::vector<Unset<quint32>> sortedAt; // each id's place in its part

    PartRooms(std::span<const FoldedKey> keys, int parts)
        : distinct(std::size_t(parts)), hashes(std::size_t(parts)), tables(std::size_t(parts)),
          sortedAt(std::size_t(parts))
    {
        std::vector<std::size_t> inPart(std::size_t(parts), 0);
        for (const FoldedKey& key : keys)
            ++inPart[std::size_t(PartOf(key.hash, parts))];
        for (std::size_t k = 0; k < inPart.size(); ++k) {
            distinct[k].reserve(inPart[k]);
            hashes[k].reserve(inPart[k]);
            tables[k].resize(2 * LargestTable(inPart[k]));
            sortedAt[k].reserve(inPart[k]);
        }
    }
};

// Each part finds the distinct keys of its share of the hashes, writing each
// key's id within its part into `ids`, and sorts them.
void FindDistinct(std::span<const FoldedKey> keys, std::span<const KeyRun> runs, bool descending,
                  int parts, PartRooms& rooms, Unset<quint32>& ids, const std::atomic<bool>* stop)
{
    RegisterParts::runEach(parts, [&](int part) {
        const std::size_t k = std::size_t(part);
        PartFinder finder(rooms.tables[k], rooms.distinct[k], rooms.hashes[k]);
        constexpr std::size_t Group = 16;
        std::array<PartFinder::Sought, Group> group{};
        std::size_t inGroup = 0;
        std::size_t run = 0;
        const char* text = nullptr;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i % 65536 == 0 && Stopped(stop))
                return;
            while (run < runs.size() && runs[run].first <= i)
                text = runs[run++].text;
            const FoldedKey& key = keys[i];
            if (PartOf(key.hash, parts) == part) {
                group[inGroup++] = {text, key.length, key.hash, &ids[i]};
                if (inGroup == Group) {
                    finder.idsOf(group, inGroup);
                    inGroup = 0;
                }
            }
            text += key.length;
        }
        finder.idsOf(group, inGroup);
        Unset<Distinct>& mine = rooms.distinct[k];
        std::sort(mine.begin(), mine.end(), [descending](const Distinct& a, const Distinct& b) {
            return Before(a, b, descending);
        });
        rooms.sortedAt[k].resize(mine.size());
        for (std::size_t at = 0; at < mine.size(); ++at)
            rooms.sortedAt[k][mine[at].id] = quint32(at);
    });
}

// Where each share of the merged order begins in every part's sorted keys:
// a sample of every part's keys sorted and cut evenly. from[share][part].
std::vector<std::vector<std::size_t>> ShareBounds(const std::vector<Unset<Distinct>>& distinct,
                                                  bool descending)
{
    const std::size_t partCount = distinct.size();
    const auto before = [descending](const Distinct& a, const Distinct& b) {
        return Before(a, b, descending);
    };
    std::vector<const Distinct*> sample;
    constexpr std::size_t SamplePerPart = 64;
    for (const Unset<Distinct>& mine : distinct)
        for (std::size_t j = 0; j < SamplePerPart && !mine.empty(); ++j)
            sample.push_back(&mine[mine.size() * j / SamplePerPart]);
    std::sort(sample.begin(), sample.end(),
              [&](const Distinct* a, const Distinct* b) { return before(*a, *b); });
    std::vector<std::vector<std::size_t>> from(partCount + 1, std::vector<std::size_t>(partCount));
    for (std::size_t k = 0; k < partCount; ++k) {
        from[0][k] = 0;
        from[partCount][k] = distinct[k].size();
    }
    for (std::size_t share = 1; share < partCount; ++share) {
        if (sample.empty())
            break;
        const Distinct& cut = *sample[sample.size() * share / partCount];
        for (std::size_t k = 0; k < partCount; ++k)
            from[share][k] =
                std::size_t(std::lower_bound(distinct[k].begin(), distinct[k].end(), cut, before) -
                            distinct[k].begin());
    }
    return from;
}

// The parts' sorted keys merged, in shares of the merged order at once: the
// rank of each place in a part. No key is in two parts.
std::vector<Unset<quint32>> MergeParts(const std::vector<Unset<Distinct>>& distinct,
                                       bool descending)
{
    const std::size_t partCount = distinct.size();
    const std::vector<std::vector<std::size_t>> from = ShareBounds(distinct, descending);
    std::vector<Unset<quint32>> rankAt(partCount);
    for (std::size_t k = 0; k < partCount; ++k)
        rankAt[k].resize(distinct[k].size());
    RegisterParts::runEach(int(partCount), [&](int part) {
        const std::size_t share = std::size_t(part);
        std::vector<std::size_t> at = from[share];
        const std::vector<std::size_t>& until = from[share + 1];
        quint32 rank = quint32(std::accumulate(at.begin(), at.end(), std::size_t(0)));
        for (;;) {
            std::size_t first = partCount;
            for (std::size_t k = 0; k < partCount; ++k)
                if (at[k] < until[k] &&
                    (first == partCount ||
                     Before(distinct[k][at[k]], distinct[first][at[first]], descending)))
                    first = k;
            if (first == partCount)
                break;
            rankAt[first][at[first]++] = rank++;
        }
    });
    return rankAt;
}

// Each key's id within its part, in `ranks`, replaced by its rank.
void RanksInPlace(std::span<const FoldedKey> keys, int parts, const PartRooms& rooms,
                  const std::vector<Unset<quint32>>& rankAt, Unset<quint32>& ranks)
{
    const qint64 count = qint64(keys.size());
    RegisterParts::runEach(parts, [&](int share) {
        for (qint64 i = count * share / parts; i < count * (share + 1) / parts; ++i) {
            const std::size_t k = std::size_t(PartOf(keys[std::size_t(i)].hash, parts));
            quint32& rank = ranks[std::size_t(i)];
            rank = rankAt[k][rooms.sortedAt[k][rank]];
        }
    });
}

} // namespace

namespace {

void KeepTexts(const std::vector<Unset<Distinct>>& distinct,
               const std::vector<Unset<quint32>>& rankAt, quint32 count, KeyTexts& texts)
{
    texts.starts.assign(std::size_t(count) + 1, 0);
    for (std::size_t k = 0; k < distinct.size(); ++k)
        for (std::size_t at = 0; at < distinct[k].size(); ++at)
            texts.starts[rankAt[k][at] + 1] = distinct[k][at].length + 1;
    for (std::size_t rank = 0; rank < count; ++rank)
        texts.starts[rank + 1] += texts.starts[rank];
    texts.text.resize(texts.starts.back());
    for (std::size_t k = 0; k < distinct.size(); ++k)
        for (std::size_t at = 0; at < distinct[k].size(); ++at) {
            const Distinct& key = distinct[k][at];
            char* to = texts.text.data() + texts.starts[rankAt[k][at]];
            std::memcpy(to, key.text, key.length);
            to[key.length] = ' ';
        }
}

} // namespace

KeyRanking RankKeys(std::span<const FoldedKey> keys, std::span<const KeyRun> runs, bool descending,
                    int parts, const std::atomic<bool>* stop, KeyTexts* texts)
{
    parts = std::max(parts, 1);
    PartRooms rooms(keys, parts);
    KeyRanking ranking;
    ranking.ranks.resize(keys.size());
    FindDistinct(keys, runs, descending, parts, rooms, ranking.ranks, stop);
    if (Stopped(stop))
        return {};
    rooms.tables.clear();
    rooms.hashes.clear();
    const std::vector<Unset<quint32>> rankAt = MergeParts(rooms.distinct, descending);
    for (const Unset<Distinct>& mine : rooms.distinct)
        ranking.distinct += quint32(mine.size());
    if (texts)
        KeepTexts(rooms.distinct, rankAt, ranking.distinct, *texts);
    rooms.distinct.clear();
    RanksInPlace(keys, parts, rooms, rankAt, ranking.ranks);
    return ranking;
}
