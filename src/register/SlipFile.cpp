#include "register/SlipFile.h"

#include "register/IoError.h"
#include "register/SystemFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// About a megabyte of whole records per read while scanning.
constexpr qint64 ScanBlockRecords = (1 << 20) / SlipRecordSize;
// A list reads in smaller blocks: it looks at two bytes of each record.
constexpr qint64 ListBlockRecords = (128 << 10) / SlipRecordSize;

// Released on every road out of a locked operation.
class HeldLock
{
public:
    explicit HeldLock(SystemFile& file) : file_(file) {}
    ~HeldLock() { file_.unlock(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    SystemFile& file_;
};

// The deleted test on the stored bytes: STATO holds at most one character,
// so trimmed it equals "*" exactly when that character is "*".
bool DeletedAt(const std::uint8_t* record)
{
    return record[0] != 0 && record[1] == '*';
}

} // namespace

SlipFile::SlipFile(QString path) : path_(std::move(path)) {}

SlipFile::~SlipFile() = default;

bool SlipFile::IsOpen() const
{
    return file_ != nullptr;
}

bool SlipFile::IsReadOnly() const
{
    return openFile().readOnly();
}

SystemFile& SlipFile::openFile() const
{
    if (!file_) {
        throw IoError(IoError::FileNotOpen);
    }
    return *file_;
}

SystemFile& SlipFile::writableFile() const
{
    SystemFile& file = openFile();
    if (file.readOnly()) {
        throw IoError(IoError::AccessDenied);
    }
    return file;
}

std::unique_ptr<SystemFile> SlipFile::openPath() const
{
    std::unique_ptr<SystemFile> file =
        SystemFile::openExisting(path_, SystemFile::Access::ReadWrite);
    if (!file) {
        // Last year's register on a read-only medium can still be listed and printed.
        file = SystemFile::openExisting(path_, SystemFile::Access::ReadOnly);
    }
    if (!file) {
        file = SystemFile::create(path_);
    }
    file->size(); // asked once to prove the file usable; later operations ask again
    return file;
}

void SlipFile::OpenSlipFile()
{
    file_.reset();
    openFailed_ = false;
    try {
        file_ = openPath();
    } catch (const IoError& error) {
        openFailed_ = true;
        throw;
    }
}

bool SlipFile::FollowPath()
{
    if (!file_ && openFailed_) {
        // What kept the register from opening (a planted link, a memory
        // stick not yet in, a folder not yet there) may be gone now.
        OpenSlipFile();
        return true;
    }
    SystemFile& file = openFile();
    if (file.isAt(path_)) {
        if (file.readOnly()) {
            std::unique_ptr<SystemFile> writable =
                SystemFile::openExisting(path_, SystemFile::Access::ReadWrite);
            if (writable && writable->isAt(path_)) {
                file_ = std::move(writable); // the same file, now for writing too
            }
        }
        return false;
    }
    file_ = openPath();
    return true;
}

SystemFile& SlipFile::lockCurrent()
{
    for (;;) {
        FollowPath();
        SystemFile& file = writableFile();
        file.lock();
        // Another program may have put a new file in place while we waited.
        if (file.isAt(path_)) {
            return file;
        }
        file.unlock();
    }
}

qint64 SlipFile::SlipCount() const
{
    return openFile().size() / SlipRecordSize;
}

void SlipFile::ReadSlip(qint64 index)
{
    CurrentSlip = ReadRecord(index);
}

SlipRecord SlipFile::ReadRecord(qint64 index) const
{
    SystemFile& file = openFile();
    if (index < 0) {
        throw IoError(IoError::ReadBeyondEnd);
    }
    SlipRecord record;
    if (file.readAt(index * SlipRecordSize, record.bytes.data(), SlipRecordSize) !=
        SlipRecordSize) {
        throw IoError(IoError::ReadBeyondEnd);
    }
    return record;
}

void SlipFile::WriteSlip(qint64 index)
{
    WriteSlipUnsynced(index);
    SyncSlips();
}

void SlipFile::WriteSlipUnsynced(qint64 index)
{
    writeUnsynced(index, CurrentSlip);
}

void SlipFile::writeUnsynced(qint64 index, const SlipRecord& record)
{
    SystemFile& file = writableFile();
    // NUMERO has six digits: record 1,000,000 would repeat an earlier number.
    if (index < 0 || index >= MaxRecords) {
        throw IoError(IoError::DiskFull);
    }
    if (file.writeAt(index * SlipRecordSize, record.bytes.data(), SlipRecordSize) !=
        SlipRecordSize) {
        // The part that fitted goes before anyone is told: no other window or
        // program may read a torn record at the end.
        try {
            const qint64 size = file.size();
            if (size % SlipRecordSize != 0) {
                file.truncate(size - size % SlipRecordSize);
            }
        } catch (const IoError&) {
            // The full disk is the news; a count reads whole records only.
        }
        throw IoError(IoError::DiskFull);
    }
}

void SlipFile::SyncSlips()
{
    openFile().sync();
}

qint64 SlipFile::AppendSlip()
{
    const HeldLock held(lockCurrent());
    const qint64 index = SlipCount();
    CurrentSlip.setText(SlipField::NUMERO, QString::number(index));
    try {
        WriteSlip(index);
    } catch (const IoError& error) {
        // A disk found full only when the record is synced: the slip the user
        // is told was not saved does not stay in the register either.
        if (error.code() == IoError::DiskFull) {
            try {
                if (openFile().size() > index * SlipRecordSize) {
                    openFile().truncate(index * SlipRecordSize);
                }
            } catch (const IoError&) {
            }
        }
        throw;
    }
    return index;
}

void SlipFile::AppendSlipBatch(qint64 count, const std::function<SlipRecord(qint64)>& recordOf,
                               qint64* first, QList<SlipRecord>* written)
{
    written->clear();
    const HeldLock held(lockCurrent());
    *first = SlipCount();
    // NUMERO has six digits: the records past 999999 would repeat earlier numbers.
    const qint64 room = std::clamp<qint64>(MaxRecords - *first, 0, count);
    QList<SlipRecord> records;
    records.reserve(room);
    for (qint64 k = 0; k < room; ++k) {
        records.append(recordOf(k));
        char digits[24];
        const auto number = std::to_chars(digits, digits + sizeof digits, *first + k);
        records.back().setStored(SlipField::NUMERO,
                                 std::string_view(digits, std::size_t(number.ptr - digits)));
    }
    // One write for the batch, straight from the records, which lie end to
    // end as in the file. What a full disk leaves of it is cut back to the
    // last whole record before anyone is told, so that no other window or
    // program reads a torn one; the whole ones count once synced.
    static_assert(sizeof(SlipRecord) == SlipRecordSize);
    const qint64 bytes = room * SlipRecordSize;
    SystemFile& file = writableFile();
    bool whole = false;
    std::exception_ptr failure;
    try {
        whole = bytes == 0 ||
                file.writeAt(*first * SlipRecordSize,
                             reinterpret_cast<const char*>(records.constData()), bytes) == bytes;
    } catch (const IoError&) {
        failure = std::current_exception();
    }
    if (!whole) {
        try {
            const qint64 size = file.size();
            if (size % SlipRecordSize != 0)
                file.truncate(size - size % SlipRecordSize);
            records.resize(std::clamp<qint64>(size / SlipRecordSize - *first, 0, room));
            *written = records;
            SyncSlips();
        } catch (const IoError&) {
        }
        if (failure)
            std::rethrow_exception(failure);
        throw IoError(IoError::DiskFull);
    }
    *written = std::move(records);
    SyncSlips();
    if (room < count)
        throw IoError(IoError::DiskFull);
}

QString SlipFile::SetTornTailAside()
{
    if (!file_ || file_->readOnly() || file_->size() % SlipRecordSize == 0) {
        return QString();
    }
    // Under the lock no save of ours is half way: the tail is torn for good.
    const HeldLock held(lockCurrent());
    SystemFile& file = *file_;
    const qint64 size = file.size();
    const qint64 whole = size - size % SlipRecordSize;
    if (whole == size) {
        return QString();
    }
    QByteArray tail(size - whole, '\0');
    if (file.readAt(whole, tail.data(), tail.size()) != tail.size()) {
        return QString();
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString aside = QStringLiteral("%1.coda-%2").arg(path_, stamp);
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        aside = QStringLiteral("%1.coda-%2-%3").arg(path_, stamp).arg(n);
    }
    try {
        // Kept whole before the register loses it.
        const std::unique_ptr<SystemFile> kept = SystemFile::create(aside);
        if (kept->size() != 0 || kept->writeAt(0, tail.constData(), tail.size()) != tail.size()) {
            throw IoError(IoError::DiskFull);
        }
        kept->sync();
        kept->close();
    } catch (const IoError&) {
        QFile::remove(aside); // the register keeps its tail, no part of it lies beside
        throw;
    }
    file.truncate(whole);
    file.sync();
    return aside;
}

SlipFile::Replaced SlipFile::ReplaceSlip(qint64 index, const SlipRecord& expected,
                                         const std::function<void()>& edit)
{
    const HeldLock held(lockCurrent());
    if (index < 0 || index >= SlipCount()) {
        return Replaced::Missing;
    }
    ReadSlip(index);
    if (CurrentSlip.bytes != expected.bytes) {
        return CurrentSlip.isDeleted() && !expected.isDeleted() ? Replaced::Deleted
                                                                : Replaced::Changed;
    }
    edit();
    WriteSlip(index);
    return Replaced::Written;
}

void SlipFile::CloseSlipFile()
{
    if (!file_) {
        return;
    }
    std::unique_ptr<SystemFile> file = std::move(file_);
    file->close();
}

void SlipFile::scanBlocks(
    const std::function<void(qint64 first, const std::uint8_t* bytes, qint64 records)>& visit,
    qint64 from)
{
    openFile();
    std::vector<std::uint8_t> block;
    qint64 index = from;
    for (;;) {
        const qint64 count = SlipCount();
        if (index >= count) {
            return;
        }
        const qint64 wanted = std::min(ScanBlockRecords, count - index);
        block.resize(static_cast<std::size_t>(wanted * SlipRecordSize));
        const qint64 got =
            openFile().readAt(index * SlipRecordSize, block.data(), wanted * SlipRecordSize);
        // The file may have shrunk since it was counted: the records that did
        // arrive are visited, then the scan fails where ReadSlip would.
        const qint64 whole = got / SlipRecordSize;
        if (whole > 0) {
            visit(index, block.data(), whole);
        }
        if (whole < wanted) {
            throw IoError(IoError::ReadBeyondEnd);
        }
        index += whole;
    }
}

void SlipFile::CopyWholeRecords(
    const std::function<void(const std::uint8_t* bytes, qint64 records)>& write)
{
    FollowPath();
    const auto copy = [&] {
        scanBlocks(
            [&](qint64, const std::uint8_t* bytes, qint64 records) { write(bytes, records); });
    };
    if (IsReadOnly()) {
        copy();
        return;
    }
    const HeldLock held(lockCurrent());
    copy();
}

void SlipFile::ReplaceWith(const QString& replacement)
{
    const HeldLock held(lockCurrent());
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(replacement.toStdU16String()),
                            std::filesystem::path(path_.toStdU16String()), error);
    if (error) {
        throw IoError(error.value());
    }
}

void SlipFile::ScanSlips(const std::function<void(qint64 index)>& visit)
{
    ScanRecords([&](qint64 index, const SlipRecord& record) {
        CurrentSlip = record;
        visit(index);
    });
}

void SlipFile::ScanRecords(const std::function<void(qint64 index, const SlipRecord& record)>& visit)
{
    SlipRecord record;
    scanBlocks([&](qint64 first, const std::uint8_t* bytes, qint64 records) {
        for (qint64 k = 0; k < records; ++k) {
            std::copy_n(bytes + k * SlipRecordSize, SlipRecordSize, record.bytes.data());
            visit(first + k, record);
        }
    });
}

void SlipFile::LiveSlips(SlipRuns& live, Buffer buffer)
{
    live.clear();
    const auto listable = [](qint64 records) {
        // A list row is an int: far beyond what six digits can number.
        if (records > qint64(std::numeric_limits<int>::max())) {
            throw std::length_error("Register too large to list");
        }
    };
    const qint64 counted = SlipCount();
    listable(counted);
    const qint64 read = liveSlipsSideBySide(counted, live, buffer);
    if (read < counted) {
        throw IoError(IoError::ReadBeyondEnd);
    }
    // Records saved meanwhile are listed too, as a scan block by block would.
    scanBlocks(
        [&](qint64 first, const std::uint8_t* bytes, qint64 records) {
            listable(first + records);
            for (qint64 k = 0; k < records; ++k) {
                if (!DeletedAt(bytes + k * SlipRecordSize)) {
                    live.append(static_cast<std::uint32_t>(first + k));
                }
            }
            // Only the last record read stays in the buffer, as a
            // record-by-record listing would leave it.
            if (buffer == Buffer::LastRecord) {
                std::copy_n(bytes + (records - 1) * SlipRecordSize, SlipRecordSize,
                            CurrentSlip.bytes.data());
            }
        },
        read);
}

qint64 SlipFile::liveSlipsSideBySide(qint64 count, SlipRuns& live, Buffer buffer)
{
    // A large register is read by several threads at once, a part each: one
    // thread alone cannot copy from the system's cache as fast as memory
    // goes. Parts of a few megabytes at least, so a small one is read alone.
    constexpr qint64 LeastPart = 8 * ScanBlockRecords;
    const int parts = int(
        std::clamp<qint64>(count / LeastPart, 1, std::clamp(QThread::idealThreadCount(), 1, 8)));
    struct Part
    {
        qint64 from = 0;
        qint64 to = 0;
        qint64 reached = 0; // below to when the file was cut short
        SlipRuns live;
        std::exception_ptr failure;
    };
    std::vector<Part> found(static_cast<std::size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        found[p].from = count * p / parts;
        found[p].to = count * (p + 1) / parts;
        found[p].reached = found[p].from;
    }
    const SystemFile& file = openFile();
    const auto readPart = [&file](Part& part) {
        try {
            // Room for the most runs the part can hold (every other record
            // deleted): the list never copies itself as it grows, and the
            // room it does not fill costs no memory.
            part.live.reserve(static_cast<std::size_t>((part.to - part.from + 1) / 2));
            // Small blocks stay in the core's own cache between the copy
            // from the system's cache and the look at each record.
            const auto block =
                std::make_unique_for_overwrite<std::uint8_t[]>(ListBlockRecords * SlipRecordSize);
            while (part.reached < part.to) {
                const qint64 wanted = std::min(ListBlockRecords, part.to - part.reached);
                const qint64 whole = file.readAt(part.reached * SlipRecordSize, block.get(),
                                                 wanted * SlipRecordSize) /
                                     SlipRecordSize;
                for (qint64 k = 0; k < whole; ++k) {
                    if (!DeletedAt(block.get() + k * SlipRecordSize)) {
                        part.live.append(static_cast<std::uint32_t>(part.reached + k));
                    }
                }
                part.reached += whole;
                if (whole < wanted) {
                    return;
                }
            }
        } catch (...) {
            part.failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t p = 1; p < found.size(); ++p) {
            helpers.emplace_back(readPart, std::ref(found[p]));
        }
        readPart(found[0]);
    }
    // The parts in file order, up to the first that did not read to its end.
    std::size_t runs = 0;
    for (const Part& part : found)
        runs += part.live.runCount();
    live.reserve(runs);
    qint64 read = 0;
    for (const Part& part : found) {
        live.append(part.live);
        read = part.reached;
        if (part.failure) {
            std::rethrow_exception(part.failure);
        }
        if (part.reached < part.to) {
            break;
        }
    }
    if (read > 0 && buffer == Buffer::LastRecord) {
        file.readAt((read - 1) * SlipRecordSize, CurrentSlip.bytes.data(), SlipRecordSize);
    }
    return read;
}
