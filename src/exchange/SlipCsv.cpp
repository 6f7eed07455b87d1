#include "exchange/SlipCsv.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "amount/WordsField.h"
#include "exchange/CsvText.h"
#include "exchange/ImportAmount.h"
#include "exchange/RowEncoding.h"
#include "register/Cp1252.h"
#include "register/FieldText.h"
#include "register/RegisterReader.h"
#include "register/SlipAmount.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CH8BIS_CSV_SSE2 1
#endif
#include <string_view>
#include <unordered_map>

namespace {

struct ColumnInfo
{
    SlipColumn column;
    const char* header; // UTF-8
    int field;          // SlipField, or -1
};

constexpr int NoField = -1;

const std::array<ColumnInfo, 18> Columns = {{
    {SlipColumn::Numero, "Numero", int(SlipField::NUMERO)},
    {SlipColumn::Conto, "Conto", int(SlipField::CCNR)},
    {SlipColumn::Euro, "Euro", int(SlipField::IMPORTO)},
    {SlipColumn::Centesimi, "Centesimi", int(SlipField::CENTES)},
    {SlipColumn::ImportoInLettere, "Importo in lettere", int(SlipField::IMPLETT)},
    {SlipColumn::IntestatoA1, "Intestato a 1", int(SlipField::INTEST1)},
    {SlipColumn::IntestatoA2, "Intestato a 2", int(SlipField::INTEST2)},
    {SlipColumn::Causale1, "Causale 1", int(SlipField::CAUSAL1)},
    {SlipColumn::Causale2, "Causale 2", int(SlipField::CAUSAL2)},
    {SlipColumn::EseguitoDa1, "Eseguito da 1", int(SlipField::ESEG1)},
    {SlipColumn::EseguitoDa2, "Eseguito da 2", int(SlipField::ESEG2)},
    {SlipColumn::Via, "Via", int(SlipField::VIA)},
    {SlipColumn::Cap, "CAP", int(SlipField::CAP)},
    {SlipColumn::Localita, "Località", int(SlipField::LOCAL)},
    {SlipColumn::SalvatoIl, "Salvato il", NoField},
    {SlipColumn::UltimaStampa, "Ultima stampa", NoField},
    {SlipColumn::Importo, "Importo", NoField},
    {SlipColumn::Cancellato, "Cancellato", NoField},
}};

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
            const SlipFieldInfo& info = InfoOf(SlipField(Columns[i].field));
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
    return 2 + ExportedColumnCount + 3 * qsizetype(Columns.size()) + 3 * qsizetype(SlipRecordSize) +
           std::max(WordBytes, FieldCopy);
}

char* PutRow(char* at, const SlipRecord& record, QByteArrayView savedAt, QByteArrayView lastPrint,
             bool deletedColumn);

void AppendText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    AppendCsvField(out, utf8.constData(), utf8.size(), ';');
}

// A character Windows-1252 has no byte for.
bool Unstorable(char32_t c)
{
    return c != U'?' && Cp1252::fromUnicode(c) == '?';
}

// A control character (a line break, a tab, a NUL): the register holds it,
// but no edit box of the slip shows it and the slip would print it oddly.
bool Control(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

std::uint64_t FieldsKeyOf(const SlipRecord& record)
{
    std::uint64_t h = 1469598103934665603ull;
    for (SlipField field : SlipFieldsInCopyOrder()) {
        const std::string_view s = record.stored(field);
        h = (h ^ s.size()) * 1099511628211ull;
        for (char c : s)
            h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    }
    return h;
}

bool SameFieldsOf(const SlipRecord& a, const SlipRecord& b)
{
    for (SlipField field : SlipFieldsInCopyOrder()) {
        if (a.stored(field) != b.stored(field))
            return false;
    }
    return true;
}

// The column header that names a field, for the preview's messages.
QString HeaderOf(SlipField field)
{
    for (const ColumnInfo& info : Columns) {
        if (info.field == int(field))
            return QString::fromUtf8(info.header);
    }
    return QString::fromLatin1(InfoOf(field).name);
}

// Accents typed as a letter and a combining mark become one character, as
// the register stores them; a text without marks is so already.
QString Composed(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

// Marks a row read in an encoding the rest of the file does not have, or in
// none, on the fields whose letters it may have changed.
void MarkCoding(Coding coding, const FileCoding& file, const QString (&texts)[15], ImportRow& row)
{
    QString text;
    if (coding == Coding::Neither)
        text = QStringLiteral("byte che non sono lettere né in UTF-8 né in Windows-1252 "
                              "(mostrati come ?)");
    else if (coding == file.odd && coding == Coding::Cp1252)
        text = QStringLiteral("riga letta come Windows-1252, mentre il resto del file è UTF-8: "
                              "controllate le lettere accentate");
    else if (coding == file.odd && coding == Coding::Utf8)
        text = QStringLiteral("riga letta come UTF-8, mentre il resto del file è Windows-1252: "
                              "controllate le lettere accentate");
    else
        return;
    row.problems.append(text);
    for (SlipField field : SlipFieldsInCopyOrder()) {
        bool wide = false;
        for (QChar c : texts[int(field)])
            wide = wide || c.unicode() >= 0x80 || c == QLatin1Char('?');
        if (wide && !row.problemFields.contains(field))
            row.problemFields.append(field);
    }
}

constexpr int CapDigits = 5;

} // namespace

void ImportRow::addProblem(SlipField field, const QString& text)
{
    problems.append(text);
    if (!problemFields.contains(field))
        problemFields.append(field);
}

std::uint64_t SlipFieldsKey(const SlipRecord& record)
{
    return FieldsKeyOf(record);
}

bool SameSlipFields(const SlipRecord& a, const SlipRecord& b)
{
    return SameFieldsOf(a, b);
}

QString SeparatorName(char separator)
{
    return separator == '\t'  ? QStringLiteral("tabulazione")
           : separator == ',' ? QStringLiteral("virgola")
                              : QStringLiteral("punto e virgola");
}

QString ColumnHeader(SlipColumn column)
{
    return QString::fromUtf8(Columns[std::size_t(column)].header);
}

bool ColumnField(SlipColumn column, SlipField* field)
{
    const int f = Columns[std::size_t(column)].field;
    if (f == NoField || column == SlipColumn::Numero)
        return false;
    *field = SlipField(f);
    return true;
}

QString NormalizedHeader(const QString& header)
{
    const QString decomposed = header.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.isSpace() || c.category() == QChar::Mark_NonSpacing || c == QChar(0xFEFF))
            continue;
        out.append(c.toCaseFolded());
    }
    return out;
}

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

ImportPlan PlanImport(const QByteArray& fileBytes)
{
    ImportPlan plan;
    QByteArray bytes = fileBytes;
    QString declared; // by a byte-order mark
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        declared = QStringLiteral("UTF-8");
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // A spreadsheet's "Unicode text": UTF-16 with its mark, read as UTF-8 from here on.
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        bytes = QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
        declared = QStringLiteral("UTF-16");
    }
    if (QByteArrayView(bytes).trimmed().isEmpty())
        throw CsvError(QStringLiteral("Il file è vuoto: non contiene né intestazione né "
                                      "bollettini."));

    plan.separator = DetectSeparator(bytes);
    const CsvRows table = ParseCsv(bytes, plan.separator);
    if (table.rows.isEmpty())
        throw CsvError(QStringLiteral("Il file è vuoto: non contiene né intestazione né "
                                      "bollettini."));
    const FileCoding coding = JudgeCoding(table, declared);
    plan.encoding = coding.name;

    // Which column of the file feeds which slip column.
    QHash<QString, SlipColumn> known;
    for (const ColumnInfo& info : Columns)
        known.insert(NormalizedHeader(QString::fromUtf8(info.header)), info.column);
    std::array<int, Columns.size()> at;
    at.fill(-1);
    const QList<QByteArray>& header = table.rows.front();
    bool anySlipColumn = false;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = DecodeAs(header[i], coding.rows.front());
        const auto found = known.constFind(NormalizedHeader(name));
        if (found == known.constEnd() || at[std::size_t(*found)] >= 0) {
            if (!name.trimmed().isEmpty())
                plan.ignoredColumns.append(name.trimmed());
            continue;
        }
        at[std::size_t(*found)] = i;
        SlipField field;
        anySlipColumn =
            anySlipColumn || ColumnField(*found, &field) || *found == SlipColumn::Importo;
    }
    if (!anySlipColumn)
        throw CsvError(QStringLiteral(
            "La prima riga del file non nomina nessuna colonna dei bollettini (Conto, Euro, "
            "Centesimi, Importo, Intestato a 1, Causale 1, Eseguito da 1, Via, CAP, Località, "
            "...). Aggiungete la riga d'intestazione e importate di nuovo il file."));

    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QList<QByteArray>& cells = table.rows[r];
        bool blank = true;
        for (const QByteArray& c : cells)
            blank = blank && c.trimmed().isEmpty();
        if (blank)
            continue; // the empty lines a spreadsheet leaves at the end

        ImportRow row;
        row.line = table.lines[r];
        const auto problem = [&](SlipField field, const QString& text) {
            row.addProblem(field, text);
        };
        const Coding rowCoding = coding.rows[std::size_t(r)];
        const auto cell = [&](SlipColumn column) {
            const int i = at[std::size_t(column)];
            return i >= 0 && i < cells.size() ? DecodeAs(cells[i], rowCoding) : QString();
        };

        // A text with the separator and no quotes splits in two: the columns
        // after it hold their neighbours' texts and the last one is lost.
        qsizetype fields = cells.size();
        while (fields > header.size() && cells[fields - 1].trimmed().isEmpty())
            --fields;
        if (fields > header.size())
            row.problems.append(
                QStringLiteral("la riga ha %1 campi, l'intestazione %2: un testo che contiene "
                               "il separatore (%3) va tra virgolette, e i campi dopo di esso "
                               "sono fuori posto")
                    .arg(fields)
                    .arg(header.size())
                    .arg(SeparatorName(plan.separator)));

        QString texts[15];
        for (int c = 0; c < int(Columns.size()); ++c) {
            SlipField field;
            if (ColumnField(SlipColumn(c), &field))
                texts[int(field)] = WithoutFormulaGuard(cell(SlipColumn(c)));
        }
        MarkCoding(rowCoding, coding, texts, row);
        if (at[std::size_t(SlipColumn::Cancellato)] >= 0) {
            const QString mark = cell(SlipColumn::Cancellato).trimmed();
            const QString folded = NormalizedHeader(mark);
            if (folded == QLatin1String("si") || folded == QLatin1String("x") ||
                folded == QLatin1String("*") || folded == QLatin1String("cancellato"))
                row.deleted = true;
            else if (!folded.isEmpty() && folded != QLatin1String("no"))
                problem(SlipField::STATO, QStringLiteral("Cancellato «%1» non è né «sì» né vuoto: "
                                                         "il bollettino è preso come non "
                                                         "cancellato")
                                              .arg(mark));
        }
        ReadImportAmount(texts[int(SlipField::IMPORTO)], texts[int(SlipField::CENTES)],
                         cell(SlipColumn::Importo).trimmed(), texts[int(SlipField::IMPLETT)], row);
        QString& cap = texts[int(SlipField::CAP)];
        if (!AllDigits(cap))
            problem(SlipField::CAP, QStringLiteral("CAP «%1» non è un numero").arg(cap));
        else if (!cap.isEmpty() && cap.size() < CapDigits) {
            // A spreadsheet reads 00100 as the number 100.
            const QString whole = cap.rightJustified(CapDigits, QLatin1Char('0'));
            problem(SlipField::CAP, QStringLiteral("CAP «%1» completato con gli zeri iniziali: "
                                                   "%2")
                                        .arg(cap, whole));
            cap = whole;
        }

        for (SlipField field : SlipFieldsInCopyOrder()) {
            // The words come last, from the amount as it will be stored.
            QString value = field == SlipField::IMPLETT
                                ? WordsFieldTextOrEmpty(row.record.text(SlipField::IMPORTO),
                                                        row.record.text(SlipField::CENTES))
                                : Composed(texts[int(field)]);
            bool bad = false;
            bool control = false;
            const qsizetype size = value.size();
            for (qsizetype i = 0; i < size; ++i) {
                const QChar c = value.at(i);
                if (c.isSurrogate() || Unstorable(c.unicode()))
                    bad = true;
                else if (Control(c.unicode()))
                    control = true;
            }
            if (bad) {
                QString shown;
                shown.reserve(value.size());
                for (qsizetype i = 0; i < value.size(); ++i) {
                    const QChar c = value.at(i);
                    if (c.isHighSurrogate() && i + 1 < value.size() &&
                        value.at(i + 1).isLowSurrogate())
                        ++i; // one character, one '?'
                    shown.append(c.isSurrogate() || Unstorable(c.unicode()) ? QLatin1Char('?') : c);
                }
                value = shown;
                problem(field, QStringLiteral("%1: caratteri che il registro non può contenere "
                                              "(mostrati come ?)")
                                   .arg(HeaderOf(field)));
            }
            if (control)
                problem(field, QStringLiteral("%1: caratteri di controllo (a capo, tabulazione "
                                              "o NUL)")
                                   .arg(HeaderOf(field)));
            const int capacity = InfoOf(field).capacity;
            if (field != SlipField::IMPLETT && value.size() > capacity)
                problem(field, QStringLiteral("%1: testo di %2 caratteri, il campo ne contiene "
                                              "%3 (tagliato)")
                                   .arg(HeaderOf(field))
                                   .arg(value.size())
                                   .arg(capacity));
            value.truncate(capacity);
            row.record.setText(field, value);
        }
        // What a column of formulas copied down past the list leaves behind.
        bool onlyAmount = !row.record.stored(SlipField::IMPORTO).empty() ||
                          !row.record.stored(SlipField::CENTES).empty();
        for (SlipField field : SlipFieldsInCopyOrder()) {
            if (field != SlipField::IMPORTO && field != SlipField::CENTES &&
                field != SlipField::IMPLETT && !row.record.stored(field).empty())
                onlyAmount = false;
        }
        if (onlyAmount)
            problem(SlipField::INTEST1, QStringLiteral("la riga ha solo l'importo: nessun conto, "
                                                       "intestatario, causale o esecutore"));
        plan.rows.append(std::move(row));
    }
    return plan;
}

void MarkSlipsInRegister(ImportPlan& plan, RegisterReader& reader)
{
    std::unordered_multimap<std::uint64_t, qsizetype> byKey;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        plan.rows[i].sameAs = -1;
        byKey.emplace(SlipFieldsKey(plan.rows[i].record), i);
    }
    if (byKey.empty())
        return;
    reader.reopen();
    reader.scan(0, [&](qint64 index, const SlipRecord& stored) {
        // As the export wrote it: one cent digit as the two it means.
        const bool oneDigit = stored.stored(SlipField::CENTES).size() == 1;
        const SlipRecord shown = oneDigit ? SlipAmount::asShown(stored) : SlipRecord();
        const SlipRecord& slip = oneDigit ? shown : stored;
        const bool deleted = slip.isDeleted();
        // Each slip of the register stands for one row: a file that holds the
        // same slip twice has its second row added after a failure too.
        const auto [from, to] = byKey.equal_range(SlipFieldsKey(slip));
        qsizetype first = -1;
        for (auto it = from; it != to; ++it) {
            const ImportRow& row = plan.rows[it->second];
            if (row.sameAs < 0 && row.deleted == deleted && SameFieldsOf(row.record, slip) &&
                (first < 0 || it->second < first))
                first = it->second;
        }
        if (first >= 0)
            plan.rows[first].sameAs = index;
    });
}
