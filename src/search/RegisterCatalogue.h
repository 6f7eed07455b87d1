#pragma once

#include "register/RegisterReader.h"
#include "search/UnsetAllocator.h"

#include <cstdint>
#include <vector>

// What the register window needs of every record without reading it again:
// deleted or not, its amount in cents, its number. About 13 bytes a record.
class RegisterCatalogue
{
public:
    // Reads the register from start to end.
    void load(RegisterReader& reader);
    // Reads the register again when the file changed since; true if it did.
    bool follow(RegisterReader& reader);

    qint64 size() const { return qint64(deleted_.size()); }
    bool isDeleted(qint64 index) const { return deleted_[std::size_t(index)] != 0; }
    qint64 cents(qint64 index) const { return cents_[std::size_t(index)]; }
    // NUMERO as a number, -1 when it is no number.
    qint32 number(qint64 index) const { return numbers_[std::size_t(index)]; }
    const RegisterStamp& stamp() const { return stamp_; }

private:
    void put(qint64 index, const SlipRecord& record); // within the size already set

    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> deleted_;
    std::vector<qint64, UnsetAllocator<qint64>> cents_;
    std::vector<qint32, UnsetAllocator<qint32>> numbers_;
    RegisterStamp stamp_;
};
