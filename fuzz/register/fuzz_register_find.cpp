// A register file from arbitrary bytes, searched as the register window and
// the drop-downs search it: the catalogue, the filter with words and amount
// bounds taken from the bytes, the narrowing of a search, a column's
// sort and cell texts, and the offers of payees, payers and accounts.
#include "register/Cp1252.h"
#include "register/RegisterReader.h"
#include "search/PartyIndex.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterParts.h"
#include "search/RegisterSearch.h"

#include "ScratchRegister.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsPermutation(std::vector<qint64> sorted, std::vector<qint64> of)
{
    std::sort(sorted.begin(), sorted.end());
    std::sort(of.begin(), of.end());
    return sorted == of;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first bytes are what the user types; the rest is the register.
    const std::size_t typedLength = size > 0 ? std::min<std::size_t>(data[0] % 16, size - 1) : 0;
    const QString typed =
        Cp1252::decode(reinterpret_cast<const char*>(data) + 1, qsizetype(typedLength));
    const std::size_t skip = size > 0 ? 1 + typedLength : 0;
    {
        QFile out(ScratchRegister("fuzz_register_find"));
        Check(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(out.write(reinterpret_cast<const char*>(data + skip), qint64(size - skip)) ==
              qint64(size - skip));
    }
    const qint64 count = qint64(size - skip) / SlipRecordSize;
    // Read in parts, on threads, as a long register is, from two records up.
    RegisterParts::setSmallestPart(1);

    RegisterReader reader(ScratchRegister("fuzz_register_find"));
    RegisterCatalogue catalogue;
    catalogue.load(reader);
    Check(catalogue.size() == count);

    // The filter: all slips, then the words typed, then one more letter.
    RegisterSearch search;
    search.withDeleted = typedLength % 2 == 1;
    if (typedLength % 3 == 1)
        search.fromCents = typedLength * 100;
    if (typedLength % 5 == 2)
        search.toCents = qint64(typedLength) * 100000;
    const RegisterFound every = FindSlips(reader, catalogue, search);
    Check(std::is_sorted(every.records.begin(), every.records.end()));
    search.words = SlipMatcher(typed);
    const RegisterFound found = FindSlips(reader, catalogue, search);
    Check(std::includes(every.records.begin(), every.records.end(), found.records.begin(),
                        found.records.end()));
    RegisterSearch longer = search;
    longer.words = SlipMatcher(typed + QLatin1Char('a'));
    if (longer.words.narrows(search.words)) {
        const RegisterFound narrowed = FindSlips(reader, catalogue, longer, &found.records);
        Check(narrowed.records == FindSlips(reader, catalogue, longer).records);
    }

    // A column chosen by the bytes, sorted both ways, is the same slips in
    // another order; every cell shows one line.
    const auto column = RegisterColumn(size > 0 ? data[0] / 16 % RegisterColumnCount : 0);
    for (bool descending : {false, true}) {
        std::vector<qint64> records = every.records;
        SortSlips(reader, catalogue, records, column, descending);
        Check(IsPermutation(records, every.records));
    }
    SlipRecord record;
    for (qint64 index : every.records) {
        Check(reader.read(index, record));
        for (int column = 0; column < RegisterColumnCount; ++column)
            for (const QChar c : RegisterCellText(record, RegisterColumn(column)))
                Check(c.unicode() >= 0x20);
    }

    // The drop-downs: offers of live slips only, at most as many as asked.
    PartyIndex index;
    index.follow(reader);
    for (PartyIndex::Kind kind :
         {PartyIndex::Kind::Payee, PartyIndex::Kind::Payer, PartyIndex::Kind::Account}) {
        const std::vector<PartyIndex::Offer> offers = index.offers(reader, kind, typed, 5);
        Check(offers.size() <= 5);
        for (const PartyIndex::Offer& offer : offers) {
            Check(offer.record >= 0 && offer.record < count);
            Check(reader.read(offer.record, record) && !record.isDeleted());
        }
    }
    Check(!index.follow(reader)); // nothing changed since

    // The index kept beside the register and read back, whole or with a
    // byte changed by the input: believed only when whole, and then the
    // same offers; never a read outside what it holds.
    std::string kept = index.saved();
    PartyIndex back;
    Check(back.restore(kept));
    Check(back.offers(reader, PartyIndex::Kind::Payee, typed, 5).size() ==
          index.offers(reader, PartyIndex::Kind::Payee, typed, 5).size());
    if (size > 1) {
        kept[(std::size_t(data[0]) << 8 | data[1]) % kept.size()] ^= char(data[size - 1] | 1);
        PartyIndex damaged;
        Check(!damaged.restore(kept));
        Check(!damaged.restore(std::string_view(reinterpret_cast<const char*>(data), size)));
        damaged.follow(reader);
    }
    return 0;
}
