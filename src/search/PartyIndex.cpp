/*
 * Finds the payees, payers or accounts that match typed text, from an index that follows the
 * register as slips are added, and turns that index into bytes and back. A reading starts in look,
 * which compares the file's stamp with the one the index was built to and decides whether to go on
 * from read_ or start over. followPart then reads a short stretch forward, or a long one through
 * readBulk and adopt. The index is up to date once read_ reaches end_. For an offer the index
 * gives the slip's number, and the texts come from the register itself.
 */
#include "search/PartyIndex.h"

#include "register/BytesHash.h"
#include "register/SlipRecord.h"
#include "search/PartyIndexFile.h"
#include "search/RegisterColumns.h"
#include "search/SearchFold.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// What a kept index begins with; a change of layout is a new one.
constexpr std::string_view Magic = "ch8bis nomi 2\n";

// The counterpart of PartyNames::NameField: a payee is shown with the account and an account with
// the payee, each being the other's detail.
SlipField DetailField(PartyIndex::Kind kind)
{
    switch (kind) {
    case PartyIndex::Kind::Payee:
        return SlipField::CCNR;
    case PartyIndex::Kind::Payer:
        return SlipField::LOCAL;
    case PartyIndex::Kind::Account:
        return SlipField::INTEST1;
    }
    return SlipField::CCNR;
}

std::uint64_t HashOfBytes(std::string_view bytes)
{
    return BytesHash(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void AppendWord(std::string& bytes, std::int64_t word)
{
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
}

bool TakeWord(std::string_view& bytes, std::int64_t& word)
{
    if (bytes.size() < sizeof word)
        return false;
    std::memcpy(&word, bytes.data(), sizeof word);
    bytes.remove_prefix(sizeof word);
    return true;
}

} // namespace

// Leaves stamp_ alone, as look and restore set it themselves; lastRead_ has no meaning while read_
// is 0.
void PartyIndex::clear()
{
    names_.clear();
    read_ = 0;
    end_ = 0;
}

bool PartyIndex::follow(RegisterReader& reader)
{
    bool read = false;
    while (!followPart(reader, std::numeric_limits<qint64>::max(), read)) {
    }
    return read;
}

bool PartyIndex::followPart(RegisterReader& reader, qint64 records)
{
    bool read = false;
    return followPart(reader, records, read);
}

bool PartyIndex::look(RegisterReader& reader)
{
    const RegisterStamp now = StampOf(reader.path());
    if (now == stamp_)
        return false;
    // Only slips saved since, when the same file just grew; a change made
    // in the same moment as a save shows in the offers' texts, which are
    // read afresh, and in the names at the next change. A file written
    // over in place (another register copied onto it) grows too: the
    // last slip read is no longer the same.
    SlipRecord last;
    const bool onlySaved =
        now.sameFileAs(stamp_) && now.size > stamp_.size &&
        (read_ == 0 || (reader.read(read_ - 1, last) && last.bytes == lastRead_.bytes));
    if (!onlySaved) {
        clear();
        reader.reopen();
    }
    stamp_ = now;
    still_ = PartyIndexFile::StillWhenStamped(reader.path());
    // Whole records only: a piece of one at the end of the file is not counted.
    end_ = now.exists ? now.size / SlipRecordSize : 0;
    return true;
}

// Keeps the last slip read for look to compare. It has to follow each advance of read_, or a file
// that merely grew would be taken for one written over.
void PartyIndex::noteLastRead(RegisterReader& reader)
{
    if (read_ > 0 && !reader.read(read_ - 1, lastRead_))
        lastRead_ = SlipRecord(); // gone already: the next look reads the register anew
}

void PartyIndex::readForward(RegisterReader& reader, qint64 until)
{
    while (read_ < until) {
        const std::span<const SlipRecord> block = reader.block(read_, until - read_);
        if (block.empty())
            return; // the file is shorter than it was
        for (std::size_t k = 0; k < block.size(); ++k)
            names_.addNewer(read_ + qint64(k), block[k]);
        // The names hold pointers to the slips still queued, so these are applied before the next
        // block is asked for.
        names_.flush();
        read_ += qint64(block.size());
    }
}

bool PartyIndex::followPart(RegisterReader& reader, qint64 records, bool& read)
{
    read = look(reader) || read;
    if (read_ >= end_)
        return true;
    // The smaller number is chosen before adding: follow asks for the largest qint64, which would
    // overflow if added to read_.
    const qint64 until = read_ + std::min(records, end_ - read_);
    if (until - read_ >= BulkFrom) {
        const Bulk bulk{read_, until, stamp_};
        qint64 reached = read_;
        PartyNames newer = readBulk(bulk, reader.path(), reached);
        adopt(reader, bulk, std::move(newer), reached);
    } else {
        readForward(reader, until);
        noteLastRead(reader);
        if (read_ < until)
            end_ = read_; // the file is shorter than it was: its change brings the index up
    }
    read = true;
    if (read_ < end_)
        return false;
    // While a reading goes on a list may hold up to twice the names to keep; it is cut down once
    // at the end.
    names_.forgetOldest();
    return true;
}

std::optional<PartyIndex::Bulk> PartyIndex::bulkBeyond(RegisterReader& reader, qint64 records,
                                                       bool& read)
{
    read = look(reader) || read;
    if (end_ - read_ <= records)
        return std::nullopt;
    return Bulk{read_, end_, stamp_};
}

// Uses nothing of the index but the number of names to keep, so the builder can let go of its lock
// meanwhile. When the register turns out cut short, reached comes back as bulk.from.
PartyNames PartyIndex::readBulk(const Bulk& bulk, const QString& path, qint64& reached,
                                int mostParts) const
{
    return PartyNames::Read(path, bulk.from, bulk.until, names_.keep(), reached, mostParts);
}

void PartyIndex::adopt(RegisterReader& reader, const Bulk& bulk, PartyNames&& names, qint64 reached)
{
    if (stamp_ != bulk.stamp || read_ != bulk.from)
        return; // read anew meanwhile
    // The order matters: the names just read come from newer slips, so they take in the older ones
    // and then replace them. After a failed reading they are empty, and the index keeps what it
    // had.
    names.takeOlder(names_);
    names_ = std::move(names);
    read_ = reached;
    noteLastRead(reader);
    if (reached < bulk.until)
        end_ = reached; // the file is shorter than it was: its change brings the index up
}

bool PartyIndex::StillOffered(Kind kind, const Offer& offer, const SlipRecord& record)
{
    return RegisterFieldText(record, PartyNames::NameField(kind)) == offer.name &&
           RegisterFieldText(record, DetailField(kind)) == offer.detail;
}

std::vector<PartyIndex::Offer> PartyIndex::offers(RegisterReader& reader, Kind kind,
                                                  QStringView typed, std::size_t limit) const
{
    const QByteArray needle = SearchFold::foldText(typed.trimmed());
    if (needle.isEmpty() || limit == 0)
        return {};
    const std::string_view wanted(needle.constData(), std::size_t(needle.size()));
    const PartyList& list = names_.list(kind);
    std::vector<const PartyList::Entry*> found;
    for (const PartyList::Entry& entry : list.entries())
        if (list.nameOf(entry).find(wanted) != std::string_view::npos)
            found.push_back(&entry);
    // Only the offers to be shown are put in order: with 5000 matches and a limit of 10, the ten
    // newest are sorted to the front and the others stay unordered.
    const std::size_t shown = std::min(limit, found.size());
    std::partial_sort(
        found.begin(), found.begin() + std::ptrdiff_t(shown), found.end(),
        [](const PartyList::Entry* a, const PartyList::Entry* b) { return a->newest > b->newest; });

    std::vector<Offer> offers;
    SlipRecord record;
    const PartyList& payees = names_.list(Kind::Payee);
    const SlipField field = PartyNames::NameField(kind);
    for (std::size_t i = 0; i < shown; ++i) {
        // A slip passed over here or below is not made up for by a further match, so fewer than
        // limit may come back.
        if (!reader.read(found[i]->newest, record))
            continue; // the register became shorter: the next key brings the index up
        if (PartyNames::FoldedKey(record.stored(field)) != list.nameOf(*found[i]))
            continue; // written over since it was read: the next change brings the index up
        // A payee's place in the list is its distance from the first entry. For the other kinds
        // the payee named in the slip is looked up, and may be one that was forgotten.
        const std::uint32_t payee = kind == Kind::Payee
                                        ? std::uint32_t(found[i] - &list.entries()[0])
                                        : names_.payeeOf(record);
        const bool oneReason = payee != PartyList::None && !payees.entries()[payee].mixed;
        offers.push_back({qint64(found[i]->newest), RegisterFieldText(record, field),
                          RegisterFieldText(record, DetailField(kind)), oneReason});
    }
    return offers;
}

// Layout: Magic, nine words, the last slip read, the lists, then a hash of all that comes before
// it. restore takes them in the same order, so the two have to change together.
std::string PartyIndex::saved() const
{
    std::string bytes(Magic);
    for (std::int64_t word :
         {std::int64_t(names_.keep()), std::int64_t(stamp_.exists), std::int64_t(stamp_.device),
          std::int64_t(stamp_.file), std::int64_t(stamp_.size), std::int64_t(stamp_.modified),
          std::int64_t(stamp_.changed), std::int64_t(read_), std::int64_t(end_)})
        AppendWord(bytes, word);
    bytes.append(reinterpret_cast<const char*>(lastRead_.bytes.data()), SlipRecordSize);
    names_.appendTo(bytes);
    AppendWord(bytes, std::int64_t(HashOfBytes(bytes)));
    return bytes;
}

bool PartyIndex::restore(std::string_view bytes)
{
    clear();
    // A blank stamp and nothing read, so that after a failure below the index is built from the
    // start.
    stamp_ = RegisterStamp();
    std::int64_t sum = 0;
    if (bytes.size() < Magic.size() + sizeof sum || bytes.substr(0, Magic.size()) != Magic)
        return false;
    std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
    bytes.remove_suffix(sizeof sum);
    if (std::uint64_t(sum) != HashOfBytes(bytes))
        return false;
    bytes.remove_prefix(Magic.size());
    // In the order saved wrote them: 0 the number of names to keep, 1 to 6 the stamp, 7 read_ and
    // 8 end_.
    std::int64_t words[9];
    for (std::int64_t& word : words)
        if (!TakeWord(bytes, word))
            return false;
    RegisterStamp stamp;
    stamp.exists = words[1] != 0;
    stamp.device = quint64(words[2]);
    stamp.file = quint64(words[3]);
    stamp.size = words[4];
    stamp.modified = words[5];
    stamp.changed = words[6];
    const qint64 read = words[7];
    const qint64 end = words[8];
    // Kept only once read whole; another keeping is read anew.
    if (std::uint64_t(words[0]) != names_.keep() || read != end || read < 0 ||
        read != (stamp.exists ? stamp.size / SlipRecordSize : 0) ||
        bytes.size() < std::size_t(SlipRecordSize))
        return false;
    std::memcpy(lastRead_.bytes.data(), bytes.data(), SlipRecordSize);
    bytes.remove_prefix(SlipRecordSize);
    if (!names_.readFrom(bytes) || !bytes.empty()) {
        clear();
        return false;
    }
    // A name's newest slip has to lie among the records read, since offers reads the register at
    // that number.
    for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account})
        for (const PartyList::Entry& entry : names_.list(kind).entries())
            if (qint64(entry.newest) >= read) {
                clear();
                return false;
            }
    // Set only once every check has passed: with this stamp look finds an unchanged register up to
    // date and reads no slips.
    stamp_ = stamp;
    still_ = true;
    read_ = read;
    end_ = end;
    return true;
}
