#include "register/SlipFile.h"

#include "register/IoError.h"
#include "register/SystemFile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// About a megabyte of whole records per read while scanning.
constexpr qint64 ScanBlockRecords = (1 << 20) / SlipRecordSize;

} // namespace

SlipFile::SlipFile(QString path) : path_(std::move(path)) {}

SlipFile::~SlipFile() = default;

bool SlipFile::isOpen() const
{
    return file_ != nullptr;
}

SystemFile& SlipFile::openFile() const
{
    if (!file_) {
        throw IoError(IoError::FileNotOpen);
    }
    return *file_;
}

void SlipFile::OpenSlipFile()
{
    file_.reset();
    std::unique_ptr<SystemFile> file = SystemFile::openExisting(path_);
    if (!file) {
        file = SystemFile::create(path_);
    }
    file->size(); // asked once to prove the file usable; later operations ask again
    file_ = std::move(file);
}

qint64 SlipFile::SlipCount() const
{
    return openFile().size() / SlipRecordSize;
}

void SlipFile::ReadSlip(qint64 index)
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
    CurrentSlip = record;
}

void SlipFile::WriteSlip(qint64 index)
{
    SystemFile& file = openFile();
    // NUMERO has six digits: record 1,000,000 would repeat an earlier number.
    if (index < 0 || index >= MaxRecords) {
        throw IoError(IoError::DiskFull);
    }
    if (file.writeAt(index * SlipRecordSize, CurrentSlip.bytes.data(), SlipRecordSize) !=
        SlipRecordSize) {
        throw IoError(IoError::DiskFull);
    }
    file.sync();
}

void SlipFile::CloseSlipFile()
{
    if (!file_) {
        return;
    }
    std::unique_ptr<SystemFile> file = std::move(file_);
    file->close();
}

void SlipFile::ScanSlips(const std::function<void(qint64 index)>& visit)
{
    openFile();
    std::vector<std::uint8_t> block;
    qint64 index = 0;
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
        for (qint64 k = 0; k < whole; ++k) {
            std::copy_n(block.data() + k * SlipRecordSize, SlipRecordSize,
                        CurrentSlip.bytes.data());
            visit(index + k);
        }
        if (whole < wanted) {
            throw IoError(IoError::ReadBeyondEnd);
        }
        index += whole;
    }
}
