// A batch of slips from the register to PDF, against the same slips made
// one by one as STAMPA makes them (read, fill, place, one PDF each), in the
// same run; the batch both drawn straight into a PDF and sent as
// "Stampa selezionati" sends it (the report form's job, its progress window
// up, to a PDF file); and the memory each batch takes while it runs.
//
//   bench_batch [SLIPS]     (SLIPS defaults to 500)
#include "page/SlipBatch.h"
#include "page/SlipPainter.h"
#include "printing/QREPU.h"
#include "register/SlipFile.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

// The program's resident memory now, in MB; 0 where it cannot be read.
double ResidentMb()
{
#ifdef __linux__
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

void WriteRegister(SlipFile& file, int slips)
{
    file.OpenSlipFile();
    for (int i = 0; i < slips; ++i) {
        SlipRecord& slip = file.CurrentSlip;
        slip = SlipRecord();
        slip.setText(SlipField::STATO, QStringLiteral(" "));
        slip.setText(SlipField::NUMERO, QString::number(i));
        slip.setText(SlipField::CCNR, QString::number(100000 + i));
        slip.setText(SlipField::IMPORTO, QString::number(1 + i * 37 % 99999));
        slip.setText(SlipField::CENTES, QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0')));
        slip.setText(SlipField::INTEST1, QStringLiteral("COMUNE DI PROVA %1").arg(i));
        slip.setText(SlipField::INTEST2, QStringLiteral("SERVIZIO TRIBUTI"));
        slip.setText(SlipField::CAUSAL1, QStringLiteral("TASSA RIFIUTI RATA %1").arg(i % 4 + 1));
        slip.setText(SlipField::ESEG1, QStringLiteral("MARIO ROSSI"));
        slip.setText(SlipField::VIA, QStringLiteral("VIA ROMA %1").arg(i % 200));
        slip.setText(SlipField::CAP, QStringLiteral("00184"));
        slip.setText(SlipField::LOCAL, QStringLiteral("ROMA"));
        file.WriteSlip(i);
    }
}

// Each slip as STAMPA makes it: read, filled, placed, a PDF of its own.
double OneByOneMs(SlipFile& file, int slips, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < slips; ++i) {
        file.ReadSlip(i);
        const SlipPage page =
            SlipPageForRecord(file.CurrentSlip, QStringLiteral("15"), QStringLiteral("20"));
        WriteSlipPdf(QStringLiteral("%1/single-%2.pdf").arg(folder).arg(i % 8), page);
    }
    return timer.nsecsElapsed() / 1e6;
}

struct BatchRun
{
    double ms = 0;
    double before = 0;
    double peak = 0;
};

BatchRun BatchMs(SlipFile& file, int slips, const QString& folder)
{
    std::vector<qint64> indexes(static_cast<std::size_t>(slips));
    std::iota(indexes.begin(), indexes.end(), qint64(0));
    BatchRun run;
    run.before = ResidentMb();
    run.peak = run.before;
    QElapsedTimer timer;
    timer.start();
    SlipBatch batch(file, std::move(indexes), QStringLiteral("15"), QStringLiteral("20"));
    QFile pdf(folder + QStringLiteral("/batch.pdf"));
    if (!pdf.open(QIODevice::WriteOnly))
        return run;
    QPdfWriter writer(&pdf);
    writer.setResolution(1200);
    writer.setPageLayout(SlipPageLayout());
    QPainter painter(&writer);
    DrawPages(painter, writer, batch, [&](int) {
        run.peak = std::max(run.peak, ResidentMb());
        return true;
    });
    painter.end();
    pdf.close();
    run.ms = timer.nsecsElapsed() / 1e6;
    run.peak = std::max(run.peak, ResidentMb());
    return run;
}

// The batch as the register window prints it: the report form's job, with
// its progress window, written to a PDF file in place of a printer.
BatchRun JobMs(SlipFile& file, int slips, const QString& folder)
{
    std::vector<qint64> indexes(static_cast<std::size_t>(slips));
    std::iota(indexes.begin(), indexes.end(), qint64(0));
    BatchRun run;
    TQRFM form(ReportOutput{folder + QStringLiteral("/job.pdf"), {}});
    form.printer();
    run.before = ResidentMb();
    run.peak = run.before;
    QElapsedTimer timer;
    timer.start();
    SlipBatch batch(file, std::move(indexes), QStringLiteral("15"), QStringLiteral("20"));
    // The peak is sampled as each page is loaded.
    struct Sampled : PageSource
    {
        SlipBatch& pages;
        BatchRun& run;
        Sampled(SlipBatch& p, BatchRun& r) : pages(p), run(r) {}
        int pageCount() const override { return pages.pageCount(); }
        void loadPage(int page) override
        {
            run.peak = std::max(run.peak, ResidentMb());
            pages.loadPage(page);
        }
        void drawPage(QPainter& painter, int page) override { pages.drawPage(painter, page); }
        QString pageName(int page) const override { return pages.pageName(page); }
        QString pageDetail(int page) const override { return pages.pageDetail(page); }
    } sampled(batch, run);
    if (form.PrintPages(sampled) != JobEnd::Sent)
        return run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.peak = std::max(run.peak, ResidentMb());
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!PinToCores())
        return 1;
    const int slips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    SlipFile file(dir.filePath(QStringLiteral("salvatox1.dati")));
    WriteRegister(file, slips);
    OneByOneMs(file, std::min(slips, 20), dir.path()); // fonts loaded, caches warm

    // Memory first, before the slips one by one have grown the heap.
    const BatchRun memory = BatchMs(file, slips, dir.path());
    const BatchRun jobMemory = JobMs(file, slips, dir.path());
    const double baseline = OneByOneMs(file, slips, dir.path());
    const double measured = BatchMs(file, slips, dir.path()).ms;
    const double job = JobMs(file, slips, dir.path()).ms;
    std::printf("slips:                          %d\n", slips);
    std::printf("one by one, a PDF each:         %.1f ms\n", baseline);
    std::printf("one batch, one PDF:             %.1f ms\n", measured);
    std::printf("the batch as a print job:       %.1f ms\n", job);
    std::printf("memory before the batch:        %.1f MB\n", memory.before);
    std::printf("memory at its peak during it:   %.1f MB\n", memory.peak);
    Goal("one batch, x the same slips one by one", measured / baseline, 1.5);
    Goal("the batch as a print job, x the slips one by one", job / baseline, 1.5);
    Goal("memory growth during the batch, MB", memory.peak - memory.before, 50, "MB");
    Goal("memory growth during the print job, MB", jobMemory.peak - jobMemory.before, 50, "MB");
    return AllGoals() == 0 ? 0 : 2;
}
