#pragma once

#include "register/RegisterReader.h"
#include "search/UnsetAllocator.h"

#include <cstdint>
#include <memory>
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

    // A copy shares what was read, which no copy changes: a search run off
    // the window's thread takes one in no time. A reading makes new tables.
    qint64 size() const { return qint64(read_->deleted.size()); }
    bool isDeleted(qint64 index) const { return read_->deleted[std::size_t(index)] != 0; }
    qint64 cents(qint64 index) const { return read_->cents[std::size_t(index)]; }
    // NUMERO as a number, -1 when it is no number.
    qint32 number(qint64 index) const { return read_->numbers[std::size_t(index)]; }
    const RegisterStamp& stamp() const { return stamp_; }
    // Whether one of the slips at `records` is deleted: from the tables
    // where they reach, from the register past them (slips shown before the
    // tables were read, or added since).
    bool anyDeleted(const std::vector<qint64>& records, RegisterReader& reader) const;

private:
    struct Tables
    {
        std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> deleted;
        std::vector<qint64, UnsetAllocator<qint64>> cents;
        std::vector<qint32, UnsetAllocator<qint32>> numbers;
        void put(qint64 index, const SlipRecord& record); // within the size already set
        void resize(qint64 records);
    };

    std::shared_ptr<const Tables> read_ = std::make_shared<const Tables>();
    RegisterStamp stamp_;
};
