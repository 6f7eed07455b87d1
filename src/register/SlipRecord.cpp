/*
 * Reads and writes the fields of a fixed-size record, each a length byte followed by room for its
 * characters. The table gives every field's place and is checked at compile time. The methods here
 * read through stored(), which bounds the length, and write through setStored(), which cuts and
 * pads.
 */
#include "register/SlipRecord.h"

#include "register/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<SlipFieldInfo, 15> Table = {{
    {SlipField::STATO, "STATO", 0, 1},
    {SlipField::NUMERO, "NUMERO", 2, 6},
    {SlipField::ESEG1, "ESEG1", 9, 23},
    {SlipField::ESEG2, "ESEG2", 33, 23},
    {SlipField::INTEST1, "INTEST1", 57, 34},
    {SlipField::INTEST2, "INTEST2", 92, 34},
    {SlipField::VIA, "VIA", 127, 23},
    {SlipField::CAP, "CAP", 151, 5},
    {SlipField::LOCAL, "LOCAL", 157, 17},
    {SlipField::CCNR, "CCNR", 175, 10},
    {SlipField::IMPORTO, "IMPORTO", 186, 6},
    {SlipField::CENTES, "CENTES", 193, 2},
    {SlipField::CAUSAL1, "CAUSAL1", 196, 45},
    {SlipField::CAUSAL2, "CAUSAL2", 242, 45},
    {SlipField::IMPLETT, "IMPLETT", 288, 45},
}};

// Each field follows the one before without a gap, and the last ends the record.
constexpr bool tableIsTight()
{
    // next is where the coming field must start: STATO takes bytes 0 and 1, so NUMERO starts at 2,
    // and 2 + 1 + 6 puts ESEG1 at 9. IMPLETT ends the record at 288 + 1 + 45 = 334.
    int next = 0;
    for (std::size_t i = 0; i < Table.size(); ++i) {
        // The second test keeps the rows in enum order, which InfoOf needs to index the table by
        // field.
        if (Table[i].offset != next || static_cast<std::size_t>(Table[i].field) != i) {
            return false;
        }
        next += 1 + Table[i].capacity;
    }
    return next == SlipRecordSize;
}
static_assert(tableIsTight());

constexpr std::array<SlipField, 13> CopyOrder = {
    SlipField::ESEG1,   SlipField::ESEG2,  SlipField::INTEST1, SlipField::INTEST2,
    SlipField::VIA,     SlipField::CAP,    SlipField::LOCAL,   SlipField::CCNR,
    SlipField::IMPORTO, SlipField::CENTES, SlipField::CAUSAL1, SlipField::CAUSAL2,
    SlipField::IMPLETT,
};

} // namespace

const std::array<SlipFieldInfo, 15>& SlipFieldTable()
{
    return Table;
}

const SlipFieldInfo& InfoOf(SlipField field)
{
    return Table[static_cast<std::size_t>(field)];
}

const std::array<SlipField, 13>& SlipFieldsInCopyOrder()
{
    return CopyOrder;
}

// The view points into this record's bytes: it must not outlive the record, and a later write to
// the field changes what it shows.
std::string_view SlipRecord::stored(SlipField field) const
{
    const SlipFieldInfo& info = InfoOf(field);
    // Only a file written elsewhere can hold a length above the capacity.
    const int length = std::min<int>(bytes[info.offset], info.capacity);
    return {reinterpret_cast<const char*>(bytes.data() + info.offset + 1), std::size_t(length)};
}

QByteArray SlipRecord::raw(SlipField field) const
{
    const std::string_view view = stored(field);
    return QByteArray(view.data(), qsizetype(view.size()));
}

QString SlipRecord::text(SlipField field) const
{
    return Cp1252::decode(raw(field));
}

void SlipRecord::setText(SlipField field, const QString& value)
{
    const QByteArray encoded = Cp1252::encode(value);
    setStored(field, std::string_view(encoded.constData(), std::size_t(encoded.size())));
}

void SlipRecord::setStored(SlipField field, std::string_view stored)
{
    const SlipFieldInfo& info = InfoOf(field);
    // The minimum is taken as size_t, before the cast, so a huge size cannot turn into a negative
    // length.
    const int length =
        static_cast<int>(std::min<std::size_t>(stored.size(), std::size_t(info.capacity)));
    std::uint8_t* at = bytes.data() + info.offset;
    at[0] = static_cast<std::uint8_t>(length);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (length > 0)
        std::memcpy(at + 1, stored.data(), static_cast<std::size_t>(length));
    // With the rest zeroed, no tail of a longer earlier text remains and equal texts leave equal
    // bytes in the field.
    std::memset(at + 1 + length, 0, static_cast<std::size_t>(info.capacity - length));
}

bool SlipRecord::isDeleted() const
{
    const std::string_view status = stored(SlipField::STATO);
    std::size_t begin = 0;
    std::size_t end = status.size();
    // Without the cast, bytes from 128 up would be negative where char is signed, and be trimmed
    // as blanks.
    while (begin < end && static_cast<std::uint8_t>(status[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<std::uint8_t>(status[end - 1]) <= 32) {
        --end;
    }
    // A blank or empty status leaves begin equal to end, and the length test then keeps
    // status[begin] from being read.
    return end - begin == 1 && status[begin] == '*';
}
