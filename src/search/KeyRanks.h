#pragma once

#include "search/UnsetAllocator.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// A record's key in a text column, folded already: how long it is and the
// hash of its bytes. The bytes of the keys lie one after the other in runs.
struct FoldedKey
{
    quint32 length;
    quint32 hash;
};

// The keys from `first` on, up to the next run's, whose bytes lie one after
// the other from `text`.
struct KeyRun
{
    std::size_t first;
    const char* text;
};

// The hash of a key's bytes, eight at a time.
quint32 KeyHash(std::string_view text);
inline FoldedKey FoldedKeyOf(std::string_view text)
{
    return {quint32(text.size()), KeyHash(text)};
}

struct KeyRanking
{
    std::vector<quint32, UnsetAllocator<quint32>> ranks; // of each key, in the keys' order
    quint32 distinct = 0;                                // ranks run from 0 to distinct - 1
};

// The distinct keys' bytes in the order of their ranks, each followed by a
// blank: a word holding no blank found in `text` lies within one key.
struct KeyTexts
{
    std::vector<char, UnsetAllocator<char>> text;
    std::vector<quint32, UnsetAllocator<quint32>> starts; // of each rank, then the end
};

// Each key's place among the distinct keys, in the order of their bytes (a
// key before the longer keys it begins), or the reverse when descending;
// equal keys share a place. A register repeats its payers and towns: each
// distinct key is found and sorted once, in `parts` at once, each part
// taking the keys of its share of the hashes. Once `stop` is set it ends
// soon, with no ranks.
KeyRanking RankKeys(std::span<const FoldedKey> keys, std::span<const KeyRun> runs, bool descending,
                    int parts, const std::atomic<bool>* stop = nullptr, KeyTexts* texts = nullptr);
