#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

// Fields of a register record, in their order in the 334 bytes.
enum class SlipField
{
    STATO,
    NUMERO,
    ESEG1,
    ESEG2,
    INTEST1,
    INTEST2,
    VIA,
    CAP,
    LOCAL,
    CCNR,
    IMPORTO,
    CENTES,
    CAUSAL1,
    CAUSAL2,
    IMPLETT,
};

struct SlipFieldInfo
{
    SlipField field;
    const char* name;
    int offset;   // of the length byte
    int capacity; // characters after it
};

constexpr int SlipRecordSize = 334;

// All fifteen fields, in record order.
const std::array<SlipFieldInfo, 15>& SlipFieldTable();
const SlipFieldInfo& InfoOf(SlipField field);

// The thirteen slip fields (everything but STATO and NUMERO), in the order the
// register operations copy them between the window and the record.
const std::array<SlipField, 13>& SlipFieldsInCopyOrder();

// One 334-byte register record. Text is Windows-1252 in the bytes and Unicode
// outside; conversion happens here and nowhere else.
struct SlipRecord
{
    std::array<std::uint8_t, SlipRecordSize> bytes{};

    // The stored text; a length byte above capacity reads as the capacity.
    QString text(SlipField field) const;
    // Keeps the first `capacity` characters; characters Windows-1252 lacks become '?'.
    // The bytes past the new length are zeroed.
    void setText(SlipField field, const QString& value);
    // Stores bytes that are the stored text already (plain ASCII, or
    // Windows-1252), cut to the capacity as setText cuts them.
    void setStored(SlipField field, std::string_view stored);
    // The stored bytes at their stored length (for fast comparisons).
    QByteArray raw(SlipField field) const;
    // The same bytes in place, for comparisons over a whole register.
    std::string_view stored(SlipField field) const;

    // STATO trimmed of bytes 0..32 equals "*".
    bool isDeleted() const;
};
