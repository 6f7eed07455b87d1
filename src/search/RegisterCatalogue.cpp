#include "search/RegisterCatalogue.h"

#include "register/SlipAmount.h"
#include "search/RegisterParts.h"

#include <algorithm>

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

void RegisterCatalogue::Tables::put(qint64 index, const SlipRecord& record)
{
    const std::size_t at = std::size_t(index);
    deleted[at] = record.isDeleted();
    cents[at] = SlipAmount::centsOf(record);
    numbers[at] = NumberOf(record);
}

void RegisterCatalogue::Tables::resize(qint64 records)
{
    deleted.resize(std::size_t(records));
    cents.resize(std::size_t(records));
    numbers.resize(std::size_t(records));
}

void RegisterCatalogue::load(RegisterReader& reader)
{
    stamp_ = StampOf(reader.path());
    reader.reopen();
    // Sized once for the records there now and filled in parts at once: a
    // million of them are read in about the time the file takes to read.
    const qint64 expected = reader.count();
    // Every entry up to where the reading stops is written by a part.
    auto tables = std::make_shared<Tables>();
    tables->resize(expected);
    const int parts = RegisterParts::partsFor(expected);
    std::vector<qint64> ends(std::size_t(parts), 0);
    std::vector<qint64> untils(std::size_t(parts), 0);
    RegisterParts::run(reader, 0, expected, parts,
                       [&](int k, qint64 first, qint64 until, RegisterReader& part) {
                           qint64 end = first;
                           part.scan(
                               first,
                               [&](qint64 index, const SlipRecord& record) {
                                   tables->put(index, record);
                                   end = index + 1;
                               },
                               until);
                           ends[std::size_t(k)] = end;
                           untils[std::size_t(k)] = until;
                       });
    // A file that became shorter while it was read: what was read up to the
    // first part that stopped short.
    qint64 read = expected;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        if (ends[k] < untils[k]) {
            read = ends[k];
            break;
        }
    }
    if (read < expected)
        tables->resize(read);
    read_ = std::move(tables);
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

bool RegisterCatalogue::anyDeleted(const std::vector<qint64>& records, RegisterReader& reader) const
{
    std::vector<qint64> past;
    for (const qint64 index : records) {
        if (index >= 0 && index < size()) {
            if (isDeleted(index))
                return true;
        } else if (index >= 0) {
            past.push_back(index);
        }
    }
    std::sort(past.begin(), past.end());
    bool deleted = false;
    reader.scanSome(
        past, [&](qint64, const SlipRecord& record) { deleted = deleted || record.isDeleted(); });
    return deleted;
}
