#pragma once

#include "register/RegisterReader.h"
#include "search/PartyNames.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The payees, payers and account numbers found in the live slips of the
// register, for the drop-downs of the main window. Built once by reading the
// register, then kept up to date: after a save only the new slips are read.
// Of each kind it keeps the names most recently saved, at most a set number,
// so that a register of millions of different accounts stays a small index.
class PartyIndex
{
public:
    using Kind = PartyNames::Kind;

    struct Offer
    {
        qint64 record;  // the newest live slip of this payee, payer or account
        QString name;   // as stored in that slip
        QString detail; // its account (payee), town (payer) or payee (account)
        // The payee's slips all bear the same reason for payment.
        bool oneReason;
    };

    // Names kept of each kind by default: far more payees than an office has.
    static constexpr std::size_t DefaultMaxNames = 100000;
    explicit PartyIndex(std::size_t maxNames = DefaultMaxNames) : names_(maxNames) {}

    // Brings the index to the register as it is on disk now; cheap when
    // nothing changed. True when it read anything.
    bool follow(RegisterReader& reader);
    // The same, in steps of at most `records` records, so that a window can
    // build it while it answers the user. True once the index is up to date.
    bool followPart(RegisterReader& reader, qint64 records);
    // The same, saying in `read` whether it read anything.
    bool followPart(RegisterReader& reader, qint64 records, bool& read);

    // A long stretch of the register read apart from the index, on threads
    // of its own, while the index answers from what it holds; a shorter one
    // is read forward on the caller's thread.
    static constexpr qint64 BulkFrom = 65536;
    struct Bulk
    {
        qint64 from;
        qint64 until;
        RegisterStamp stamp;
    };
    // Looks at the register; when more than `records` records are to be
    // read, the stretch to read with ReadBulk.
    std::optional<Bulk> bulkBeyond(RegisterReader& reader, qint64 records, bool& read);
    PartyNames readBulk(const Bulk& bulk, const QString& path, qint64& reached,
                        int mostParts = 0) const;
    // Takes in what was read, unless the index was read anew meanwhile.
    void adopt(RegisterReader& reader, const Bulk& bulk, PartyNames&& names, qint64 reached);

    // Those whose name contains the typed text ignoring case and accents,
    // the most recently saved first, at most `limit`. A slip that no longer
    // bears the name it was indexed by (written over since) is not offered.
    std::vector<Offer> offers(RegisterReader& reader, Kind kind, QStringView typed,
                              std::size_t limit) const;

    std::size_t size(Kind kind) const { return names_.list(kind).size(); }
    // The register as the index was last brought to it.
    const RegisterStamp& stamp() const { return stamp_; }
    // Up to date with a register that had been still for a while when it
    // was stamped: fit to be kept for the next start.
    bool keepable() const { return still_ && read_ >= end_; }

    // Whether the slip still bears the name and detail its offer showed.
    static bool StillOffered(Kind kind, const Offer& offer, const SlipRecord& record);

    // The index as bytes, to be kept beside the register so that the next
    // start reads only what changed; and back. Bytes not made so, or made of
    // another keeping, leave the index empty, to be read anew: false.
    std::string saved() const;
    bool restore(std::string_view bytes);

private:
    void clear();
    bool look(RegisterReader& reader); // true when the register changed
    void readForward(RegisterReader& reader, qint64 until);
    void noteLastRead(RegisterReader& reader);

    PartyNames names_;
    RegisterStamp stamp_; // the register as the index is built to
    qint64 read_ = 0;     // records read so far
    SlipRecord lastRead_; // the last of them as it was read
    qint64 end_ = 0;      // records in the register as stamped
    bool still_ = false;  // it had not changed for a while when stamped
};
