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
    std::uint64_t h[HashLanes];
    for (std::size_t lane = 0; lane < HashLanes; ++lane)
        h[lane] = Seed ^ size;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        for (std::size_t lane = 0; lane < HashLanes; ++lane)
            Mix(h[lane], qFromLittleEndian<std::uint64_t>(blocks[lane] + at));
    }
    for (std::size_t lane = 0; lane < HashLanes; ++lane) {
        Mix(h[lane], Tail(blocks[lane], size, at));
        hashes[lane] = Finish(h[lane]);
    }
}
