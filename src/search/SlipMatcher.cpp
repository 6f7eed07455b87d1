#include "search/SlipMatcher.h"

#include "amount/ItalianAmount.h"
#include "register/SlipAmount.h"
#include "register/SlipRecord.h"
#include "search/SearchFold.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CH8BIS_MATCH_SSE2 1
#endif

namespace {

// The fields of the window's columns.
constexpr std::array<SlipField, 13> Searched = {
    SlipField::INTEST1, SlipField::INTEST2, SlipField::ESEG1,  SlipField::ESEG2, SlipField::CAUSAL1,
    SlipField::CAUSAL2, SlipField::LOCAL,   SlipField::VIA,    SlipField::CAP,   SlipField::CCNR,
    SlipField::NUMERO,  SlipField::IMPORTO, SlipField::CENTES,
};

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The searched fields lie side by side in the record: a word is looked for
// in that one stretch of bytes, and each place found is checked to lie in the
// stored text of one field. Which field each byte of the stretch belongs to:
struct Stretch
{
    int begin = SlipRecordSize;
    int end = 0;
    std::array<std::int16_t, SlipRecordSize> lengthByte{}; // of the field, -1 for none
};

Stretch MakeStretch()
{
    Stretch stretch;
    stretch.lengthByte.fill(-1);
    for (SlipField field : Searched) {
        const SlipFieldInfo& info = InfoOf(field);
        stretch.begin = std::min(stretch.begin, info.offset + 1);
        stretch.end = std::max(stretch.end, info.offset + 1 + info.capacity);
        for (int at = info.offset + 1; at < info.offset + 1 + info.capacity; ++at)
            stretch.lengthByte[std::size_t(at)] = std::int16_t(info.offset);
    }
    return stretch;
}

const Stretch& TheStretch()
{
    static const Stretch stretch = MakeStretch();
    return stretch;
}

int CapacityAt(int lengthByte)
{
    static const auto capacities = [] {
        std::array<std::uint8_t, SlipRecordSize> table{};
        for (const SlipFieldInfo& info : SlipFieldTable())
            table[std::size_t(info.offset)] = std::uint8_t(info.capacity);
        return table;
    }();
    return capacities[std::size_t(lengthByte)];
}

// The needle starts at `at` and ends within the stored text of one field.
bool FoundAt(const std::uint8_t* record, const Stretch& stretch, int at, std::string_view needle)
{
    const int lengthByte = stretch.lengthByte[std::size_t(at)];
    if (lengthByte < 0)
        return false;
    const int stored = std::min<int>(record[lengthByte], CapacityAt(lengthByte));
    const int end = lengthByte + 1 + stored;
    if (at + int(needle.size()) > end)
        return false;
    const std::uint8_t* fold = SearchFold::foldTable();
    for (std::size_t k = 1; k < needle.size(); ++k)
        if (fold[record[at + int(k)]] != std::uint8_t(needle[k]))
            return false;
    return true;
}

bool InFields(const SlipRecord& record, std::string_view needle)
{
    const Stretch& stretch = TheStretch();
    const std::uint8_t* bytes = record.bytes.data();
    const std::uint8_t first = std::uint8_t(needle[0]);
    const std::uint8_t* fold = SearchFold::foldTable();
    int at = stretch.begin;
#ifdef CH8BIS_MATCH_SSE2
    // Sixteen bytes at a time, the places where the first letter may be: the
    // byte itself, its capital, or any byte above 127 (the accented letters),
    // which the fold then decides on.
    const __m128i wanted = _mm_set1_epi8(char(first));
    const __m128i lower = _mm_set1_epi8(0x20);
    for (; at + 16 <= SlipRecordSize && at < stretch.end; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(chunk, wanted),
                                          _mm_cmpeq_epi8(_mm_or_si128(chunk, lower), wanted));
        unsigned places = unsigned(_mm_movemask_epi8(same) | _mm_movemask_epi8(chunk));
        while (places != 0) {
            const int place = at + std::countr_zero(places);
            places &= places - 1;
            if (place < stretch.end && fold[bytes[place]] == first &&
                FoundAt(bytes, stretch, place, needle))
                return true;
        }
    }
#endif
    for (; at < stretch.end; ++at)
        if (fold[bytes[at]] == first && FoundAt(bytes, stretch, at, needle))
            return true;
    return false;
}

} // namespace

SlipMatcher::SlipMatcher(QStringView words)
{
    cut_ = words.size() > MostCharacters;
    if (cut_)
        words = words.left(MostCharacters);
    for (const QStringView word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringView trimmed = word.trimmed();
        if (trimmed.isEmpty())
            continue;
        Word w{SearchFold::foldText(trimmed), false};
        // A word typed twice finds what it finds once.
        if (std::any_of(words_.cbegin(), words_.cend(),
                        [&](const Word& seen) { return seen.folded == w.folded; }))
            continue;
        for (char c : w.folded)
            w.amountLike = w.amountLike || (c >= '0' && c <= '9') || c == ',' || c == '.';
        words_.append(w);
    }
}

bool SlipMatcher::matches(const SlipRecord& record) const
{
    for (const Word& word : words_) {
        const std::string_view needle = View(word.folded);
        if (needle.empty() || InFields(record, needle))
            continue;
        if (!word.amountLike)
            return false;
        std::array<char, 32> buffer;
        const std::size_t shown = FormatAmount(SlipAmount::centsOf(record), buffer.data());
        if (SearchFold::containsFolded({buffer.data(), shown}, needle))
            continue;
        // The amount as typed, "1234,5", even when it is no number.
        const std::string_view euro = record.stored(SlipField::IMPORTO);
        const std::string_view cents = record.stored(SlipField::CENTES);
        std::memcpy(buffer.data(), euro.data(), euro.size());
        buffer[euro.size()] = ',';
        std::memcpy(buffer.data() + euro.size() + 1, cents.data(), cents.size());
        if (!SearchFold::containsFolded({buffer.data(), euro.size() + 1 + cents.size()}, needle))
            return false;
    }
    return true;
}

bool SlipMatcher::narrows(const SlipMatcher& wider) const
{
    // Each wider word must be contained in some word of this one.
    for (const Word& w : wider.words_) {
        bool covered = false;
        for (const Word& mine : words_)
            covered = covered || mine.folded.contains(w.folded);
        if (!covered)
            return false;
    }
    return true;
}
