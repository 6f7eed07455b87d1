// Saves slips at the end of a register, one after another, and tells each
// index whose save has returned, until it is killed or has saved `limit`.
// A `tag` goes into ESEG1 of every slip, to tell whose save a record is.
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/SlipPattern.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: register_writer REGISTER [LIMIT [TAG]]\n");
        return 2;
    }
    const long long limit = argc > 2 ? std::atoll(argv[2]) : -1;
    try {
        SlipFile file(QString::fromLocal8Bit(argv[1]));
        file.OpenSlipFile();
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
