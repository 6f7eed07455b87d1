#pragma once

#include <cstddef>
#include <cstdint>

// A hash of bytes taken eight at a time, with the same value on every
// machine: the history keeps it on disk for each slip's record, and the
// register window's sorts tell their keys apart by it.
std::uint64_t BytesHash(const std::uint8_t* bytes, std::size_t size);
