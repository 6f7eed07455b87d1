// Saves slips at the end of a register, one after another, and tells each
// index whose save has returned, until it is killed or has saved `limit`.
// A `tag` goes into ESEG1 of every slip, to tell whose save a record is.
// With --delete INDEX it deletes that one slip instead, as CANCELLA does.
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/SlipPattern.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: register_writer REGISTER [LIMIT [TAG] | --delete INDEX]\n");
        return 2;
    }
    const bool deleting = argc > 3 && std::strcmp(argv[2], "--delete") == 0;
    const long long limit = argc > 2 && !deleting ? std::atoll(argv[2]) : -1;
    try {
        SlipFile file(QString::fromLocal8Bit(argv[1]));
        file.OpenSlipFile();
        if (deleting) {
            // CANCELLA as the window makes it: the record as read, marked deleted.
            const qint64 index = std::atoll(argv[3]);
            file.ReadSlip(index);
            const SlipRecord read = file.CurrentSlip;
            const SlipFile::Replaced done = file.ReplaceSlip(index, read, [&] {
                file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
            });
            file.CloseSlipFile();
            return done == SlipFile::Replaced::Written ? 0 : 3;
        }
        for (long long saved = 0; limit < 0 || saved < limit; ++saved) {
            // Filled for the index it will likely get; the save numbers it for real.
            file.CurrentSlip = patternSlip(file.SlipCount());
            if (argc > 3)
                file.CurrentSlip.setText(SlipField::ESEG1, QString::fromLocal8Bit(argv[3]));
            const qint64 index = file.AppendSlip();
            std::printf("%lld\n", static_cast<long long>(index));
            std::fflush(stdout);
        }
        file.CloseSlipFile();
    } catch (const IoError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
