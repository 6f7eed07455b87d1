// A whole register file from arbitrary bytes: opened, counted, scanned and
// read record by record, with the file's rules checked on the way.
#include "register/IoError.h"
#include "register/SlipFile.h"

#include "ScratchRegister.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        // The block closes the file at its end, so all bytes are on disk before SlipFile opens the
        // same path.
        QFile out(ScratchRegister("fuzz_register"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            std::abort();
        }
    }

    SlipFile file(ScratchRegister("fuzz_register"));
    file.OpenSlipFile();
    const qint64 count = file.SlipCount();
    // Integer division leaves out a last piece shorter than a record: two and a half records count
    // as 2.
    if (count != static_cast<qint64>(size) / SlipRecordSize) {
        std::abort();
    }

    qint64 visits = 0;
    qint64 live = 0;
    file.ScanSlips([&](qint64 index) {
        // The post-increment checks the order and counts at once: the scan must call with 0, 1, 2
        // and so on, with CurrentSlip holding that record's bytes unchanged.
        if (index != visits++ || std::memcmp(file.CurrentSlip.bytes.data(),
                                             data + index * SlipRecordSize, SlipRecordSize) != 0) {
            std::abort();
        }
        live += !file.CurrentSlip.isDeleted();
    });
    if (visits != count) {
        std::abort();
    }

    qint64 liveRead = 0;
    // A second way to the same records, by index: it must find as many live slips as the scan did.
    for (qint64 i = 0; i < count; ++i) {
        file.ReadSlip(i);
        liveRead += !file.CurrentSlip.isDeleted();
        for (const SlipFieldInfo& info : SlipFieldTable()) {
            if (file.CurrentSlip.text(info.field).size() > info.capacity) {
                std::abort();
            }
        }
    }
    if (liveRead != live) {
        std::abort();
    }

    try {
        // The index count is the first past the last whole record, so even a partial record there
        // must be refused. The abort is no exception, so the catch cannot swallow it.
        file.ReadSlip(count);
        std::abort(); // nothing whole is there to read
    } catch (const IoError& error) {
        if (error.code() != IoError::ReadBeyondEnd) {
            std::abort();
        }
    }
    file.CloseSlipFile();
    return 0;
}
