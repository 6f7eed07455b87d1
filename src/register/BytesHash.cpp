/*
 * Folds little-endian words into one running value, then scrambles the result.
 */
#include "register/BytesHash.h"

#include <QtEndian>

#include <cstring>

std::uint64_t BytesHash(const std::uint8_t* bytes, std::size_t size)
{
    // The size enters the seed because the tail is padded with zeros: one byte 1 and the bytes 1,
    // 0 give the same word.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    const auto mix = [&h](std::uint64_t word) {
        h ^= word;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8)
        mix(qFromLittleEndian<std::uint64_t>(bytes + at));
    std::uint8_t tail[8] = {};
    if (at < size)
        std::memcpy(tail, bytes + at, size - at);
    mix(qFromLittleEndian<std::uint64_t>(tail));
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}
