// Records `count` saves in the history beside a register, for slips from
// `first` on; exits 1 at the first that fails, 3 when it fails for want of
// the right to write the history. The concurrency test runs two.
// With "then-wait" it says "ready" after them and, kept open as a window
// keeps it, saves one slip more once a line comes on its input.
#include "history/SlipHistory.h"
#include "support/SlipPattern.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: history_writer REGISTER FIRST COUNT\n");
        return 2;
    }
    const long long first = std::atoll(argv[2]);
    const long long count = std::atoll(argv[3]);
    SlipHistory history(QString::fromLocal8Bit(argv[1]));
    for (long long i = first; i < first + count; ++i) {
        const SlipRecord slip = patternSlip(i);
        if (!history.recordChange(HistoryKind::Salva, i, 0, slip) ||
            !history.recordPrint(i, &slip, QStringLiteral("PDF"), 1, PrintKind::Pdf)) {
            std::fprintf(stderr, "%s\n", qPrintable(history.lastError()));
            return history.lastFailureIsPermanent() ? 3 : 1;
        }
    }
    if (argc > 4 && std::string(argv[4]) == "then-wait") {
        std::printf("ready\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        const long long next = first + count;
        if (!history.recordChange(HistoryKind::Salva, next, 0, patternSlip(next))) {
            std::fprintf(stderr, "%s\n", qPrintable(history.lastError()));
            return 1;
        }
    }
    return 0;
}
