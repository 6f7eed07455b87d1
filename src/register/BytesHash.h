#pragma once

#include <cstddef>
#include <cstdint>

// A hash of bytes taken eight at a time, with the same value on every
// machine: the history keeps it on disk for each slip's record, and the
// register window's sorts tell their keys apart by it.
std::uint64_t BytesHash(const std::uint8_t* bytes, std::size_t size);

// The same hash of four blocks of one size at once, each into `hashes`: each
// block's hash waits on its multiplications, so four go side by side in
// about the time of one, as an export of a million records needs.
constexpr std::size_t HashLanes = 4;
void BytesHashes(const std::uint8_t* const (&blocks)[HashLanes], std::size_t size,
                 std::uint64_t (&hashes)[HashLanes]);
