/*
 * Folds a block into a 64-bit state one eight-byte word at a time, then a last padded word, then a
 * closing scramble. BytesHash does this for one block and BytesHashes for four of equal size in
 * step; seed, steps and their order must stay the same in both, or their values part. Words are
 * read as little-endian, so the machine's byte order does not change the result.
 */
#include "register/BytesHash.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr std::uint64_t Seed = 0x9E3779B97F4A7C15ull;

inline void Mix(std::uint64_t& h, std::uint64_t word)
{
    h ^= word;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
}

inline std::uint64_t Tail(const std::uint8_t* bytes, std::size_t size, std::size_t at)
{
    // Zero to seven bytes are left: size 11 with at 8 copies three and leaves five zeros. With
    // none left the word is zero and the block is not touched.
    std::uint8_t tail[8] = {};
    if (at < size)
        std::memcpy(tail, bytes + at, size - at);
    return qFromLittleEndian<std::uint64_t>(tail);
}

inline std::uint64_t Finish(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

std::uint64_t BytesHash(const std::uint8_t* bytes, std::size_t size)
{
    // The size enters the seed because the zero padding alone would let a block ending in a zero
    // byte hash like the same block without it.
    std::uint64_t h = Seed ^ size;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8)
        Mix(h, qFromLittleEndian<std::uint64_t>(bytes + at));
    Mix(h, Tail(bytes, size, at));
    return Finish(h);
}

void BytesHashes(const std::uint8_t* const (&blocks)[HashLanes], std::size_t size,
                 std::uint64_t (&hashes)[HashLanes])
{
    static_assert(HashLanes == 4);
    // Four variables, not an array: each stays in a register of its own.
    std::uint64_t h0 = Seed ^ size;
    std::uint64_t h1 = h0;
    std::uint64_t h2 = h0;
    std::uint64_t h3 = h0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        Mix(h0, qFromLittleEndian<std::uint64_t>(blocks[0] + at));
        Mix(h1, qFromLittleEndian<std::uint64_t>(blocks[1] + at));
        Mix(h2, qFromLittleEndian<std::uint64_t>(blocks[2] + at));
        Mix(h3, qFromLittleEndian<std::uint64_t>(blocks[3] + at));
    }
    Mix(h0, Tail(blocks[0], size, at));
    Mix(h1, Tail(blocks[1], size, at));
    Mix(h2, Tail(blocks[2], size, at));
    Mix(h3, Tail(blocks[3], size, at));
    hashes[0] = Finish(h0);
    hashes[1] = Finish(h1);
    hashes[2] = Finish(h2);
    hashes[3] = Finish(h3);
}
