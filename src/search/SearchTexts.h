#pragma once

#include "search/KeyRanks.h"

#include <array>
#include <vector>

// Short texts that differ from slip to slip, as N. and the amount as typed:
// one slot each slip, its length, then its bytes as stored.
struct SlipSlots
{
    std::vector<char, UnsetAllocator<char>> bytes;
    std::size_t width = 0;
    std::array<bool, 256> folded{}; // the bytes that occur, folded
};

// Every text the filter box looks in, held apart from the file: each
// column's distinct texts, folded, and each slip's rank among them. The box
// then reads no slip at all.
struct SearchTexts
{
    struct Column
    {
        const KeyRanking* ranks;
        const KeyTexts* texts;
    };
    std::vector<Column> columns;
    std::vector<const SlipSlots*> bySlip;
    qint64 records = 0; // ranked
};
