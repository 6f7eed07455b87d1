#include "printing/SpooledJob.h"

#include "printing/SpoolerAnswer.h"

#include <QDir>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

#include <vector>

#ifdef CH8BIS_HAVE_CUPS
#include "printing/CupsCalls.h"

namespace {

// The options the printer setup chose, kept by Qt's CUPS engine under this
// key as name, value, name, value...
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Options the printer setup may choose that would waste a pre-printed form
// or move the slip off its boxes, and the copies; every job asks its own
// value of them.
bool ShapesTheSheet(const QString& name)
{
    static const QStringList names = {QStringLiteral("media"),
                                      QStringLiteral("PageSize"),
                                      QStringLiteral("sides"),
                                      QStringLiteral("Duplex"),
                                      QStringLiteral("job-sheets"),
                                      QStringLiteral("number-up"),
                                      QStringLiteral("number-up-layout"),
                                      QStringLiteral("fit-to-page"),
                                      QStringLiteral("fitplot"),
                                      QStringLiteral("print-scaling"),
                                      QStringLiteral("scaling"),
                                      QStringLiteral("natural-scaling"),
                                      QStringLiteral("ppi"),
                                      QStringLiteral("page-ranges"),
                                      QStringLiteral("page-set"),
                                      QStringLiteral("landscape"),
                                      QStringLiteral("orientation-requested"),
                                      QStringLiteral("copies"),
                                      QStringLiteral("Collate"),
                                      QStringLiteral("multiple-document-handling")};
    return names.contains(name);
}

std::vector<std::pair<QByteArray, QByteArray>> JobOptions(QPrinter& printer)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    // What the printer setup chose, first: copies, a tray, a quality.
    const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        if (!ShapesTheSheet(chosen[i]))
            options.emplace_back(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        // The printer's own option as Qt names it, and the one every IPP
        // printer knows, so that driverless queues collate as well.
        if (printer.collateCopies()) {
            options.emplace_back("Collate", "True");
            options.emplace_back("multiple-document-handling",
                                 "separate-documents-collated-copies");
        }
    }
    // One side: a printer that prints both sides by itself would put the
    // next slip on the back of a form.
    options.emplace_back("sides", "one-sided");
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    // Whatever the queue's defaults: a banner page is a form lost, two pages
    // on a sheet or a page fitted to the paper shrink the slip off its boxes.
    options.emplace_back("job-sheets", "none,none");
    options.emplace_back("number-up", "1");
    options.emplace_back("fit-to-page", "false");
    options.emplace_back("print-scaling", "none");
    return options;
}

} // namespace
#endif

SpooledJob::SpooledJob(QPrinter& printer) : printer_(printer)
{
#ifdef CH8BIS_HAVE_CUPS
    if (printer_.outputFormat() != QPrinter::NativeFormat || !printer_.outputFileName().isEmpty())
        return;
    // No ".pdf" at the end, so that the printer stays a CUPS printer.
    auto document = std::make_unique<QTemporaryFile>(QDir::temp().filePath("ch8bis-job-XXXXXX"));
    if (!document->open())
        return; // Qt's own way, then
    document->close();
    printer_.setOutputFileName(document->fileName());
    document_ = std::move(document);
#endif
}

SpooledJob::~SpooledJob()
{
    restore();
}

void SpooledJob::restore()
{
    if (document_ && !printer_.outputFileName().isEmpty() && printer_.printEngine() &&
        printer_.printerState() != QPrinter::Active)
        printer_.setOutputFileName(QString());
}

void SpooledJob::discard()
{
    discarded_ = true;
}

QString SpooledJob::send()
{
    if (discarded_)
        return {};
    if (!document_)
        return SpoolerRefusal(printer_);
    restore();
#ifdef CH8BIS_HAVE_CUPS
    const std::vector<std::pair<QByteArray, QByteArray>> options = JobOptions(printer_);
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const auto& [name, value] : options)
        cupsOptions.push_back(
            {const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
    // The queue's own name, without an instance behind a slash.
    const QByteArray queue = printer_.printerName().section(u'/', 0, 0).toLocal8Bit();
    const QByteArray path = QFile::encodeName(document_->fileName());
    const QByteArray title = printer_.docName().toLocal8Bit();
    const CupsCalls* cups = Cups();
    if (!cups)
        return QStringLiteral("Il sistema di stampa (CUPS) non si è potuto caricare.");
    jobId_ = cups->cupsPrintFile(queue.constData(), path.constData(), title.constData(),
                                 int(cupsOptions.size()), cupsOptions.data());
    if (jobId_ == 0)
        return QString::fromUtf8(cups->cupsLastErrorString());
#endif
    return {};
}

bool DropPageChoice(QPrinter& printer)
{
    bool dropped = printer.printRange() != QPrinter::AllPages;
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
#ifdef CH8BIS_HAVE_CUPS
    // The spooler's own choice of pages, which the printer setup asks of it
    // where it can.
    const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
    QStringList kept;
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
        const QString& name = chosen[i];
        if (name == QLatin1String("page-ranges") || name == QLatin1String("page-set")) {
            dropped = dropped || name == QLatin1String("page-ranges") ||
                      chosen[i + 1] != QLatin1String("all");
            continue;
        }
        kept << name << chosen[i + 1];
    }
    if (kept.size() != chosen.size())
        printer.printEngine()->setProperty(CupsOptionsKey, kept);
#endif
    return dropped;
}
