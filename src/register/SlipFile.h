#pragma once

#include "register/SlipRecord.h"
#include "register/SlipRuns.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SystemFile;

// The register file: fixed 334-byte records, no header. It is opened at start
// and again whenever another program puts a new file at its path.
// Every record read lands in CurrentSlip and every record written comes from it.
//
// Other windows and programs may use the same file at the same time: a save
// takes the count and appends under an exclusive lock, and a change or delete
// writes only over the record it was shown (ReplaceSlip).
class SlipFile
{
public:
    static constexpr const char* DefaultName = "salvatox1.dati";
    static constexpr qint64 MaxRecords = 1000000; // NUMERO holds six digits

    explicit SlipFile(QString path = QString::fromLatin1(DefaultName));
    ~SlipFile();
    SlipFile(const SlipFile&) = delete;
    SlipFile& operator=(const SlipFile&) = delete;

    // For reading and writing; a file that may only be read is opened for
    // reading (IsReadOnly), and a missing one is created.
    void OpenSlipFile();
    qint64 SlipCount() const;    // size div 334, asked of the file every time
    void ReadSlip(qint64 index); // fails with code 100 past the last whole record
    // The record at index, CurrentSlip left as it was; fails as ReadSlip.
    SlipRecord ReadRecord(qint64 index) const;
    // Reaches stable storage before returning. Fails with code 101 when not all
    // 334 bytes fit, cutting off the part that did, and writes nothing at all
    // at an index of MaxRecords or more.
    // Takes no lock: AppendSlip and ReplaceSlip are the writes for the window.
    void WriteSlip(qint64 index);
    // As WriteSlip, but the record reaches stable storage only with the next
    // SyncSlips: a batch of records is written and then synced once.
    void WriteSlipUnsynced(qint64 index);
    void SyncSlips();
    void CloseSlipFile(); // closing a register that is not open is no failure
    bool IsOpen() const;
    bool IsReadOnly() const; // writes fail with code 5

    // When the open file is no longer the one at the register's path (another
    // program removed it, or renamed a file over it), opens the one there now,
    // creating it when there is none (and after a planted link refused the
    // opening, tries it again); a register opened for reading only is
    // opened for writing once it may be. True when another file is open now.
    // Called before every listing, load and write; costs a stat or two.
    bool FollowPath();

    // Sets NUMERO in CurrentSlip to the count and writes it at the end, under
    // the lock: saves from several processes get numbers of their own, none
    // lost. Returns the index written.
    qint64 AppendSlip();

    // An import's batch: under the lock, `count` records appended at the end,
    // numbered as AppendSlip numbers them; recordOf(k) gives the k-th.
    // Written in one block and synced once, CurrentSlip left as it was.
    // *first is the index of the first; *written holds the records as they
    // went out, on a failure the whole ones that went out before it: no torn
    // one is left at the end.
    void AppendSlipBatch(qint64 count, const std::function<SlipRecord(qint64 k)>& recordOf,
                         qint64* first, QList<SlipRecord>* written);

    // A register found with bytes after its last whole record (a save cut
    // short by a full disk, by an older program) keeps its records: the bytes
    // go into a file beside it, whose path is returned, and the register ends
    // at the last whole record. Empty when there was no such tail, or the
    // register may only be read. When the tail cannot be kept (a full disk)
    // the register is left as it was, and the failure raised.
    QString SetTornTailAside();

    enum class Replaced
    {
        Written, // the record was as expected and now holds the edit
        Changed, // someone else changed it: nothing written
        Deleted, // someone else deleted it: nothing written
        Missing, // no record at that index any more: nothing written
    };
    // Under the lock: reads the record at index into CurrentSlip and, when its
    // 334 bytes are still the expected ones, runs edit (which changes
    // CurrentSlip) and writes CurrentSlip back at the same index.
    Replaced ReplaceSlip(qint64 index, const SlipRecord& expected,
                         const std::function<void()>& edit);

    // The indices of the live records, in file order, looking only at STATO
    // of each; CurrentSlip ends as the last record of the file, unless the
    // listing is one that nobody asked for (Buffer::Untouched). On a failure
    // part way the indices found so far are in live.
    enum class Buffer
    {
        LastRecord,
        Untouched,
    };
    void LiveSlips(SlipRuns& live, Buffer buffer = Buffer::LastRecord);

    // Reads every record from the first while its index is below the count,
    // in large blocks (the count asked once per block), copying each into
    // CurrentSlip before calling visit(index). Failures as ReadSlip's: a file
    // cut short by another process after the count fails with code 100 once
    // the records that did arrive have been visited.
    void ScanSlips(const std::function<void(qint64 index)>& visit);
    // The same, each record handed to visit, CurrentSlip left as it was.
    void ScanRecords(const std::function<void(qint64 index, const SlipRecord& record)>& visit);

    // Every whole record in file order, in large blocks, while no save can
    // land halfway: under the lock a save takes (a register open for reading
    // only takes none). CurrentSlip is left as it was.
    void
    CopyWholeRecords(const std::function<void(const std::uint8_t* bytes, qint64 records)>& write);

    // Under the lock, puts the file at `replacement` (on the same disk) in the
    // register's place; every window then follows it as after any program
    // that renames a new register over the old one.
    void ReplaceWith(const QString& replacement);

    SlipRecord CurrentSlip;

    const QString& path() const { return path_; }

private:
    SystemFile& openFile() const; // fails with code 103 when not open
    SystemFile& writableFile() const;
    void writeUnsynced(qint64 index, const SlipRecord& record);
    std::unique_ptr<SystemFile> openPath() const;
    // The lock on the file at the path now: taken, and taken again when the
    // file was replaced while we waited.
    SystemFile& lockCurrent();
    // Blocks of whole records, in order from the record at from: visit(first
    // index, bytes, records).
    void scanBlocks(
        const std::function<void(qint64 first, const std::uint8_t* bytes, qint64 records)>& visit,
        qint64 from = 0);
    // LiveSlips over the first count records, parts of the file read side by
    // side; returns the records read, fewer when the file was cut short.
    qint64 liveSlipsSideBySide(qint64 count, SlipRuns& live, Buffer buffer);

    QString path_;
    std::unique_ptr<SystemFile> file_;
    bool openFailed_ = false; // the last open failed: FollowPath tries again
};
