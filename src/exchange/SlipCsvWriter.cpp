#include "exchange/SlipCsvWriter.h"

#include "exchange/CsvText.h"
#include "register/Cp1252.h"
#include "register/SlipAmount.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CH8BIS_CSV_SSE2 1
#endif
// Where the compiler can make code for a processor it does not build for,
// the marks of a record are also found 32 bytes at a time on those that
// have AVX2.
#if defined(CH8BIS_CSV_SSE2) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define CH8BIS_CSV_AVX2 1
#endif

namespace {

// The UTF-8 form of each Windows-1252 byte, for writing a million slips quickly.
struct Utf8Table
{
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
    Utf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray utf8 =
                QString(QChar(char16_t(Cp1252::toUnicode(std::uint8_t(b))))).toUtf8();
            length[b] = std::uint8_t(utf8.size());
            std::copy(utf8.begin(), utf8.end(), bytes[b].begin());
        }
    }
};

const Utf8Table& Utf8()
{
    static const Utf8Table table;
    return table;
}

// Where each exported field lies in the record.
struct StoredAt
{
    int offset;
    int capacity;
    // The text's first byte among the record's marks, in 64-bit words.
    std::size_t markWord;
    unsigned markShift;
};

const std::array<StoredAt, ExportedColumnCount - 2>& ExportedFields()
{
    static const auto fields = [] {
        std::array<StoredAt, ExportedColumnCount - 2> at{};
        for (std::size_t i = 0; i < at.size(); ++i) {
            SlipField field = SlipField::NUMERO;
            ExportedField(SlipColumn(i), &field);
            const SlipFieldInfo& info = InfoOf(field);
            if (info.capacity >= 64) // RecordMarks::of looks at 63 bytes
                throw std::logic_error("a field longer than the export's marks");
            const int text = info.offset + 1;
            at[i] = {info.offset, info.capacity, std::size_t(text / 64), unsigned(text % 64)};
        }
        return at;
    }();
    return fields;
}

// What a stored text asks of its CSV field.
struct TextNeeds
{
    bool quotes = false; // a separator, a comma, a quote or a line break
    bool wide = false;   // a byte above ASCII, more than one byte in UTF-8
};

#ifdef CH8BIS_CSV_SSE2
constexpr int WordBytes = 16;

// Looked at sixteen bytes at a time. The record goes on to `end`: a short
// tail is read whole where the record allows, the bytes past the text left
// out of the answer.
TextNeeds NeedsOf(const std::uint8_t* text, int length, const std::uint8_t* end)
{
    unsigned high = 0;
    unsigned special = 0;
    for (int at = 0; at < length; at += WordBytes) {
        const int left = length - at;
        __m128i chunk;
        if (text + at + WordBytes <= end) {
            chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        } else {
            alignas(16) std::uint8_t tail[WordBytes] = {};
            std::memcpy(tail, text + at, std::size_t(std::min(left, WordBytes)));
            chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
        }
        const unsigned inText = left >= WordBytes ? 0xFFFFu : (1u << left) - 1;
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(';')),
                                                   _mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'))),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
        high |= unsigned(_mm_movemask_epi8(chunk)) & inText;
        special |= unsigned(_mm_movemask_epi8(marks)) & inText;
    }
    return {special != 0, high != 0};
}
#else
constexpr int WordBytes = 8;
constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// Nonzero when one of the eight bytes is `c`.
constexpr std::uint64_t HoldsByte(std::uint64_t word, std::uint8_t c)
{
    const std::uint64_t x = word ^ (EveryByte * c);
    return (x - EveryByte) & ~x & HighBits;
}

// Looked at eight bytes at a time. The record goes on to `end`: a short tail
// is read whole where the record allows, the bytes past the text masked to
// NULs, which ask nothing.
TextNeeds NeedsOf(const std::uint8_t* text, int length, const std::uint8_t* end)
{
    std::uint64_t high = 0;
    std::uint64_t special = 0;
    for (int at = 0; at < length; at += WordBytes) {
        std::uint64_t word = 0;
        const int left = length - at;
        if (text + at + WordBytes <= end) {
            word = qFromLittleEndian<std::uint64_t>(text + at);
            if (left < WordBytes)
                word &= (std::uint64_t(1) << (8 * left)) - 1;
        } else {
            for (int k = 0; k < left; ++k)
                word |= std::uint64_t(text[at + k]) << (8 * k);
        }
        high |= word & HighBits;
        special |= HoldsByte(word, ';') | HoldsByte(word, ',') | HoldsByte(word, '"') |
                   HoldsByte(word, '\n') | HoldsByte(word, '\r');
    }
    return {special != 0, high != 0};
}
#endif

// Copies a word at a time: the row has room past the text, and the record
// is read no further than `end`.
char* CopyWords(char* at, const std::uint8_t* text, int length, const std::uint8_t* end)
{
    int done = 0;
    for (; done + WordBytes <= length || (done < length && text + done + WordBytes <= end);
         done += WordBytes)
        std::memcpy(at + done, text + done, WordBytes);
    for (; done < length; ++done)
        at[done] = char(text[done]);
    return at + length;
}

// A plain field is copied whole, its bytes up to the longest field's 45 in
// three moves of sixteen, and the row goes on after its length: the same
// moves for any length, where a loop would guess its end wrongly.
constexpr int FieldCopy = 48;

// Which bytes of a record ask more than a copy, one bit a byte, found for
// the whole record at once rather than field by field: a separator, a comma,
// a quote, a line break or a byte above ASCII.
struct RecordMarks
{
    static constexpr int Words = (SlipRecordSize + 63) / 64;
    std::array<std::uint64_t, Words + 1> either{}; // a word more, always empty

    explicit RecordMarks(const std::uint8_t* record)
    {
#ifdef CH8BIS_CSV_AVX2
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2) {
            findWide(record);
            return;
        }
#endif
#ifdef CH8BIS_CSV_SSE2
        static_assert(SlipRecordSize >= 16);
        // Sixteen bytes' marks, those at `at` in bit 0; the last sixteen end
        // with the record, their first bytes seen already.
        const auto marksAt = [record](int at) {
            const int from = std::min(at, SlipRecordSize - 16);
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + from));
            const __m128i quotes = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'));
            const __m128i marks = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(';')),
                                          _mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))),
                             _mm_or_si128(quotes, chunk)), // a byte above ASCII has its top bit
                _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')),
                             _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))));
            return std::uint64_t(unsigned(_mm_movemask_epi8(marks)) >> (at - from));
        };
        // A word at a time, in registers: or-ing each sixteen into memory
        // would wait on the store before.
        for (int word = 0; word < Words; ++word) {
            std::uint64_t marks = 0;
            for (int part = 0; part < 4 && word * 64 + part * 16 < SlipRecordSize; ++part)
                marks |= marksAt(word * 64 + part * 16) << (16 * part);
            either[std::size_t(word)] = marks;
        }
#else
        for (int at = 0; at < SlipRecordSize; ++at) {
            const std::uint8_t b = record[at];
            const std::uint64_t bit = std::uint64_t(1) << (at % 64);
            if (b == ';' || b == ',' || b == '"' || b == '\n' || b == '\r' || b >= 0x80)
                either[std::size_t(at / 64)] |= bit;
        }
#endif
    }

#ifdef CH8BIS_CSV_AVX2
    // Thirty-two bytes' marks, those at `at` in bit 0, as marksAt below.
    __attribute__((target("avx2"))) static std::uint64_t wideMarksAt(const std::uint8_t* record,
                                                                     int at)
    {
        const int from = std::min(at, SlipRecordSize - 32);
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + from));
        const __m256i marks = _mm256_or_si256(
            _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(';')),
                                _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(','))),
                _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('"')), chunk)),
            _mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n')),
                            _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\r'))));
        return std::uint64_t(unsigned(_mm256_movemask_epi8(marks)) >> (at - from));
    }

    __attribute__((target("avx2"))) void findWide(const std::uint8_t* record)
    {
        static_assert(SlipRecordSize >= 32);
        for (int word = 0; word < Words; ++word) {
            std::uint64_t marks = wideMarksAt(record, word * 64);
            if (word * 64 + 32 < SlipRecordSize)
                marks |= wideMarksAt(record, word * 64 + 32) << 32;
            either[std::size_t(word)] = marks;
        }
    }
#endif

    // The marks of a field's text of `length` bytes, the first byte's in
    // bit 0; a field holds fewer than 64 bytes, so two words hold it.
    static std::uint64_t of(const std::array<std::uint64_t, Words + 1>& bits, const StoredAt& field,
                            int length)
    {
        const std::uint64_t first = bits[field.markWord];
        const std::uint64_t second = bits[field.markWord + 1];
        if ((first | second) == 0) // most words of most records: no shift by a variable
            return 0;
        const unsigned shift = field.markShift;
        // Shifted in two steps: a shift by 64 is undefined.
        const std::uint64_t window = (first >> shift) | ((second << 1) << (63 - shift));
        return window & ((std::uint64_t(1) << length) - 1);
    }
};

// A field of plain letters with a separator, a comma or quotes in it, quoted
// as PutQuotedCsvBytes does: copied whole between its quotes, each of them
// doubled. The record goes on to `end`.
char* PutQuotedPlain(char* at, const std::uint8_t* text, int length, bool guard,
                     const std::uint8_t* end)
{
    *at++ = '"';
    if (guard)
        *at++ = FormulaGuard;
    int done = 0;
    for (const std::uint8_t* quote = text;
         (quote = static_cast<const std::uint8_t*>(
              std::memchr(quote, '"', std::size_t(length - (quote - text))))) != nullptr;
         ++quote) {
        const int upTo = int(quote - text) + 1;
        at = CopyWords(at, text + done, upTo - done, end);
        *at++ = '"';
        done = upTo;
    }
    at = CopyWords(at, text + done, length - done, end);
    *at++ = '"';
    return at;
}

// The first byte of a text that may run as a formula, or may have had an
// apostrophe put before it for that: RunsAsFormula says.
bool MayRunAsFormula(std::uint8_t first)
{
    static constexpr auto Starts = [] {
        std::array<bool, 256> starts{};
        for (const char c : {FormulaGuard, '=', '+', '-', '@', '\t', '\r'})
            starts[std::uint8_t(c)] = true;
        return starts;
    }();
    return Starts[first];
}

// A stored text as UTF-8 at `at`, quoted by the rules of AppendCsvField and
// kept from running as a formula; returns the end. Room for three bytes a
// character, an apostrophe, two quotes and a word more is there.
char* PutStored(char* at, const std::uint8_t* stored, int length, const std::uint8_t* end,
                TextNeeds needs)
{
    const bool guard = length > 0 && MayRunAsFormula(stored[0]) &&
                       RunsAsFormula(reinterpret_cast<const char*>(stored), length);
    if (!needs.quotes && !needs.wide && !guard) // the common case: plain letters and digits
        return CopyWords(at, stored, length, end);
    const Utf8Table& table = Utf8();
    // Four bytes copied for every one, however many its UTF-8 takes: no branch.
    const auto put = [&table](char* to, std::uint8_t b) {
        std::memcpy(to, table.bytes[b].data(), 4);
        return to + table.length[b];
    };
    if (needs.quotes)
        return PutQuotedCsvBytes(at, stored, std::size_t(length), guard, put);
    if (guard)
        *at++ = FormulaGuard;
    for (int i = 0; i < length; ++i)
        at = put(at, stored[i]);
    return at;
}

// A UTF-8 text at `at` by the same rules; room for twice its bytes and two
// quotes is there.
char* PutUtf8(char* at, QByteArrayView text)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const bool quote = NeedsOf(begin, int(text.size()), begin + text.size()).quotes;
    if (!quote) { // the dates of the history, always
        if (!text.isEmpty())
            std::memcpy(at, text.data(), std::size_t(text.size()));
        return at + text.size();
    }
    return PutQuotedCsvField(at, 2 * std::size_t(text.size()) + 2, text.data(),
                             std::size_t(text.size()));
}

// The most bytes a row takes besides its two dates.
constexpr qsizetype MaxRowBytes()
{
    // CRLF, separators, quotes, formula guards, at most three bytes a stored
    // byte, and what a copy of a whole field may write past the end
    return 2 + ExportedColumnCount + 3 * qsizetype(SlipColumnCount) +
           3 * qsizetype(SlipRecordSize) + std::max(WordBytes, FieldCopy);
}

char* PutRow(char* at, const SlipRecord& record, QByteArrayView savedAt, QByteArrayView lastPrint,
             bool deletedColumn);

void AppendText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    AppendCsvField(out, utf8.constData(), utf8.size(), ';');
}

} // namespace

std::array<QString, ExportedColumnCount - 2> ExportedTexts(const SlipRecord& stored)
{
    const SlipRecord record = SlipAmount::asShown(stored); // two cent digits
    std::array<QString, ExportedColumnCount - 2> texts;
    const auto& fields = ExportedFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::uint8_t* bytes = record.bytes.data() + fields[i].offset;
        texts[i] = Cp1252::decode(reinterpret_cast<const char*>(bytes + 1),
                                  std::min<int>(bytes[0], fields[i].capacity));
    }
    return texts;
}

QByteArray SlipCsvWriter::header(bool deletedColumn)
{
    QByteArray out("\xEF\xBB\xBF");
    for (int i = 0; i < ExportedColumnCount; ++i) {
        if (i)
            out.append(';');
        AppendText(out, ColumnHeader(SlipColumn(i)));
    }
    if (deletedColumn) {
        out.append(';');
        AppendText(out, ColumnHeader(SlipColumn::Cancellato));
    }
    out.append("\r\n");
    return out;
}

void SlipCsvWriter::appendRow(QByteArray& out, const SlipRecord& record, const QString& savedAt,
                              const QString& lastPrint, bool deletedColumn)
{
    appendRow(out, record, QByteArrayView(savedAt.toUtf8()), QByteArrayView(lastPrint.toUtf8()),
              deletedColumn);
}

// Written straight into the buffer: an export of a million slips spends its
// time here.
void SlipCsvWriter::appendRow(QByteArray& out, const SlipRecord& stored, QByteArrayView savedAt,
                              QByteArrayView lastPrint, bool deletedColumn)
{
    const qsizetype start = out.size();
    out.resize(start + mostRowBytes(savedAt.size() + lastPrint.size()));
    out.resize(putRow(out.data() + start, stored, savedAt, lastPrint, deletedColumn) -
               out.constData());
}

qsizetype SlipCsvWriter::mostRowBytes(qsizetype datesBytes)
{
    return MaxRowBytes() + 2 * datesBytes + 4;
}

char* SlipCsvWriter::putRow(char* at, const SlipRecord& stored, QByteArrayView savedAt,
                            QByteArrayView lastPrint, bool deletedColumn)
{
    // A slip stored with one cent digit goes out with the two it means.
    if (stored.stored(SlipField::CENTES).size() == 1)
        return PutRow(at, SlipAmount::asShown(stored), savedAt, lastPrint, deletedColumn);
    return PutRow(at, stored, savedAt, lastPrint, deletedColumn);
}

namespace {

char* PutRow(char* at, const SlipRecord& record, QByteArrayView savedAt, QByteArrayView lastPrint,
             bool deletedColumn)
{
    static_assert(int(SlipColumn::SalvatoIl) == ExportedColumnCount - 2 &&
                  int(SlipColumn::UltimaStampa) == ExportedColumnCount - 1);
    const std::uint8_t* bytes = record.bytes.data();
    const std::uint8_t* end = bytes + SlipRecordSize;
    const RecordMarks marks(bytes);
    for (const StoredAt& field : ExportedFields()) {
        // Only a file written elsewhere can hold a length above the capacity.
        const int length = std::min<int>(bytes[field.offset], field.capacity);
        const std::uint8_t* text = bytes + field.offset + 1;
        const bool marked = RecordMarks::of(marks.either, field, length) != 0;
        if (!marked && !(length > 0 && MayRunAsFormula(text[0])) && text + FieldCopy <= end) {
            std::memcpy(at, text, FieldCopy);
            at += length;
        } else if (!marked) {
            at = PutStored(at, text, length, end, TextNeeds{});
        } else {
            const TextNeeds needs = NeedsOf(text, length, end);
            if (needs.quotes && !needs.wide)
                at = PutQuotedPlain(at, text, length,
                                    length > 0 && MayRunAsFormula(text[0]) &&
                                        RunsAsFormula(reinterpret_cast<const char*>(text), length),
                                    end);
            else
                at = PutStored(at, text, length, end, needs);
        }
        *at++ = ';';
    }
    at = PutUtf8(at, savedAt);
    *at++ = ';';
    at = PutUtf8(at, lastPrint);
    if (deletedColumn) {
        *at++ = ';';
        if (record.isDeleted())
            at = PutUtf8(at, QByteArrayView("s\xC3\xAC")); // sì
    }
    *at++ = '\r';
    *at++ = '\n';
    return at;
}

} // namespace
