#include "register/RegisterCatalogue.h"

#include "register/SlipAmount.h"

namespace {

qint32 NumberOf(const SlipRecord& record)
{
    const std::string_view text = record.stored(SlipField::NUMERO);
    if (text.empty())
        return -1;
    qint32 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void RegisterCatalogue::add(qint64 index, const SlipRecord& record)
{
    const std::size_t at = std::size_t(index);
    if (at >= deleted_.size()) { // the file grew while it was read
        deleted_.resize(at + 1);
        cents_.resize(at + 1);
        numbers_.resize(at + 1);
    }
    deleted_[at] = record.isDeleted();
    cents_[at] = SlipAmount::centsOf(record);
    numbers_[at] = NumberOf(record);
}

void RegisterCatalogue::load(RegisterReader& reader)
{
    stamp_ = StampOf(reader.path());
    reader.reopen();
    // Sized once for the records there now: a million of them are read in
    // little more than the time the file takes to read.
    const std::size_t expected = std::size_t(reader.count());
    deleted_.assign(expected, 0);
    cents_.assign(expected, SlipAmount::Invalid);
    numbers_.assign(expected, -1);
    qint64 read = 0;
    reader.scan(0, [this, &read](qint64 index, const SlipRecord& record) {
        add(index, record);
        read = index + 1;
    });
    if (std::size_t(read) < expected) { // the file became shorter while it was read
        deleted_.resize(std::size_t(read));
        cents_.resize(std::size_t(read));
        numbers_.resize(std::size_t(read));
    }
}

bool RegisterCatalogue::follow(RegisterReader& reader)
{
    if (StampOf(reader.path()) == stamp_)
        return false;
    // Read whole even after a save: another program may have changed a slip
    // in the same moment, and a read costs little more than the file's size.
    load(reader);
    return true;
}
