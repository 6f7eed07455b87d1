// One register record from arbitrary bytes: every field's text, the deleted
// test, and the record put together again from its texts.
#include "register/SlipRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SlipRecord record;
    std::memcpy(record.bytes.data(), data, size < record.bytes.size() ? size : record.bytes.size());

    SlipRecord copy;
    copy.bytes.fill(0xCC);
    for (const SlipFieldInfo& info : SlipFieldTable()) {
        const QString text = record.text(info.field);
        if (text.size() > info.capacity || record.raw(info.field).size() != text.size()) {
            std::abort();
        }
        copy.setText(info.field, text);
        // Every byte decodes to a character that encodes back to it.
        if (copy.raw(info.field) != record.raw(info.field) || copy.text(info.field) != text) {
            std::abort();
        }
    }
    if (copy.isDeleted() != record.isDeleted()) {
        std::abort();
    }
    // Bytes after each length were set to zero, the rest equals the original.
    for (const SlipFieldInfo& info : SlipFieldTable()) {
        const int length = static_cast<int>(copy.raw(info.field).size());
        for (int i = length; i < info.capacity; ++i) {
            if (copy.bytes[info.offset + 1 + i] != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
