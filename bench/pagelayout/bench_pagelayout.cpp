// Time to lay out one slip page to PDF, against an empty PDF page made the
// same way in the same run.
//
//   bench_pagelayout [PAGES]     (PAGES defaults to 300)
#include "page/SlipLayout.h"
#include "page/SlipPainter.h"

#include "BenchSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Fills one slip page with fixed text, then times writing it to an in-memory PDF against starting
// and ending a blank one. The page is built once and passed by const reference, so filling the
// fields stays out of the timings. After ten untimed rounds the two kinds are timed in turn, and
// their medians give the ratio printed.
SlipPage FilledPage()
{
    SlipPage page;
    CopyFieldsToSlip(page, [](SlipField field) -> QString {
        switch (field) {
        case SlipField::CCNR:
            return QStringLiteral("1234567890");
        case SlipField::IMPORTO:
            return QStringLiteral("12345");
        case SlipField::CENTES:
            return QStringLiteral("67");
        case SlipField::IMPLETT:
            return QStringLiteral("DODICIMILATRECENTOQUARANTACINQUE/67");
        case SlipField::CAP:
            return QStringLiteral("00184");
        case SlipField::VIA:
            return QStringLiteral("Via-Roma 12");
        default:
            return QStringLiteral("MARIO ROSSI E FIGLI S.N.C.");
        }
    });
    PlaceSlipLabels(page, QStringLiteral("15"), QStringLiteral("20"));
    return page;
}

double EmptyPageMs()
{
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageLayout(SlipPageLayout());
    QPainter painter(&writer);
    // Ended by hand so that finishing the PDF falls inside the timing; the painter's destructor
    // would run only after the return value had been computed.
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

double SlipPageMs(const SlipPage& page)
{
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteSlipPdf(buffer, page);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before the QGuiApplication exists, since its constructor picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!PinToCores())
        return 1;
    // At least one page, so the medians have a sample: "abc" reads as 0 and becomes 1.
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    const SlipPage page = FilledPage();
    for (int i = 0; i < 10; ++i) { // fonts loaded, caches warm
        EmptyPageMs();
        SlipPageMs(page);
    }
    std::vector<double> empty, slip;
    // Taken alternately, so that a change in the machine's speed during the run weighs on both
    // medians alike.
    for (int i = 0; i < pages; ++i) {
        empty.push_back(EmptyPageMs());
        slip.push_back(SlipPageMs(page));
    }
    const double baseline = Median(empty);
    const double measured = Median(slip);
    std::printf("pages per kind:            %d\n", pages);
    std::printf("empty A4 PDF page:         %.3f ms (median)\n", baseline);
    std::printf("slip page, 26 labels, PDF: %.3f ms (median)\n", measured);
    // For example, 6 ms against 2 ms prints 3.00; the exit code doesn't depend on it.
    std::printf("ratio slip / empty:        %.2f (no goal set)\n", measured / baseline);
    return 0;
}
