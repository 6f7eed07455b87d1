#include "printing/QREPU.h"

#include "page/PdfFile.h"
#include "page/SlipBatch.h"
#include "page/SlipPainter.h"
#include "printing/PrintProgressWindow.h"
#include "printing/PrintSystemLookUp.h"
#include "printing/SlipPreviewWindow.h"
#include "printing/SpooledJob.h"
#include "printing/SpoolerAnswer.h"
#include "shell/FailureGuard.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>

#include <stdexcept>

namespace {

QPointer<QWidget> ActiveWindow()
{
    return QApplication::activeWindow();
}

// The progress and preview windows belong to the hidden report form, so no
// window system knows where the focus goes when they close: back to the
// window that had it.
void GiveBackFocus(const QPointer<QWidget>& window)
{
    if (window && window->isVisible())
        window->activateWindow();
}

// The page layout goes in as a whole: set piece by piece, landscape can be
// lost on the way to some print systems. A printer that cannot print as near
// its paper's edges as the slip's margins refuses the whole layout, though,
// landscape and A4 with it, and the slip would go out on a portrait sheet
// with its right half lost; such a printer gets the sheet piece by piece,
// on margins of its own, which the slip, measured from the paper's edges,
// never uses. One side only: a printer that prints both sides by itself
// would put the next slip on the back of a form.
void SetSlipPage(QPrinter& printer)
{
    printer.setDuplex(QPrinter::DuplexNone);
    const QPageLayout slip = SlipPageLayout();
    printer.setPageLayout(slip);
    const auto isSlip = [&](const QPageLayout& layout) {
        return layout.pageSize().isEquivalentTo(slip.pageSize()) &&
               layout.orientation() == slip.orientation() &&
               layout.mode() == QPageLayout::FullPageMode;
    };
    if (isSlip(printer.pageLayout()))
        return;
    printer.setPageSize(slip.pageSize());
    printer.setPageOrientation(slip.orientation());
    printer.setFullPage(true);
}

} // namespace

TQRFM::TQRFM(QWidget* parent) : TQRFM(ReportOutput(), parent) {}

TQRFM::TQRFM(ReportOutput output, QWidget* parent) : QWidget(parent), output_(std::move(output))
{
    setObjectName(QStringLiteral("QRFM"));
}

// Made when first needed: asking the print system for its default printer
// takes a while, and the window shows without it.
QPrinter& TQRFM::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetSlipPage(*printer_);
        printer_->setCopyCount(1);
        printer_->setDocName(QStringLiteral("CH8-BIS"));
        applyJobFile();
    }
    return *printer_;
}

void TQRFM::preparePrinter()
{
    if (printer_)
        return;
    if (printsToFile()) {
        printer();
        return;
    }
    LookUpPrintSystemLater(this, [this](const PrintSystemView& system) {
        if (system.answers)
            Guarded(this, [this] { printer(); });
    });
}

// Made while no printer was installed, the report's printer quietly writes
// PDF to nowhere; a printer installed since, with the program open, is the
// system's default now.
void TQRFM::findPrinterInstalledSince(const PrintSystemView& system)
{
    if (!output_.jobFile.isEmpty() || printer().outputFormat() != QPrinter::PdfFormat ||
        !printer().outputFileName().isEmpty() || system.printers.isEmpty())
        return;
    const int copies = printer_->copyCount();
    printer_->setOutputFormat(QPrinter::NativeFormat);
    SetSlipPage(*printer_);
    printer_->setCopyCount(copies);
    printer_->setDocName(QStringLiteral("CH8-BIS"));
}

void TQRFM::applyJobFile()
{
    if (!output_.jobFile.isEmpty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(output_.jobFile);
    }
}

TQRFM::~TQRFM()
{
    delete preview_;
}

void TQRFM::setCopies(int copies)
{
    printer().setCopyCount(copies);
}

int TQRFM::copiesPrinted()
{
    const QString file = printer().outputFileName();
    // The job file stands in for a printer: its copies are the printer's.
    if (!file.isEmpty() && file != output_.jobFile)
        return 1;
    return printer().copyCount();
}

void TQRFM::sendJobsTo(const QString& printerName, const QString& fileName)
{
    QPrinter& to = printer();
    const int copies = to.copyCount();
    to.setOutputFileName(fileName);
    if (fileName.isEmpty() && !printerName.isEmpty() && to.printerName() != printerName)
        to.setPrinterName(printerName);
    SetSlipPage(to);
    to.setCopyCount(copies);
}

void TQRFM::setOutput(ReportOutput output)
{
    output_ = std::move(output);
    if (printer_)
        applyJobFile();
}

QString TQRFM::ChoosePdfName(QWidget* parent, const QString& proposed) const
{
    if (output_.choosePdfName)
        return output_.choosePdfName(parent, proposed);
    // The dialog does not ask about replacing: the name may still gain its
    // ".pdf", and the question is asked of the name that is written.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salva PDF"), proposed,
                                        QStringLiteral("Documenti PDF (*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

JobEnd TQRFM::Print()
{
    SinglePage page(page_);
    return PrintJob(page, watch_, ActiveWindow(), true);
}

JobEnd TQRFM::PrintFromPreview(QWidget* preview)
{
    SinglePage page(page_);
    return PrintJob(page, {}, preview, true);
}

void TQRFM::keepPrinterChosen()
{
    chosenPrinter_ = printer().outputFileName().isEmpty() ? printer().printerName() : QString();
}

void TQRFM::followDefaultPrinter(const PrintSystemView& system)
{
    QPrinter& to = printer();
    if (!output_.jobFile.isEmpty() || !to.outputFileName().isEmpty() ||
        to.outputFormat() != QPrinter::NativeFormat)
        return;
    const QStringList& installed = system.printers;
    if (!chosenPrinter_.isEmpty() && installed.contains(chosenPrinter_))
        return;
    chosenPrinter_.clear();
    QString next = system.defaultPrinter;
    if (next.isEmpty())
        next = installed.contains(to.printerName()) ? to.printerName() : installed.value(0);
    if (next.isEmpty() || next == to.printerName())
        return;
    const int copies = to.copyCount();
    to.setPrinterName(next);
    SetSlipPage(to);
    to.setCopyCount(copies);
}

bool TQRFM::printsToFile() const
{
    return !output_.jobFile.isEmpty() || (printer_ && !printer_->outputFileName().isEmpty());
}

// The report's printer is made only once the print system has answered:
// making it asks the print system for its default printer, and a spooler
// that hangs would hold the window.
PrinterAvailability TQRFM::printerAvailability()
{
    if (printsToFile())
        return PrinterAvailability::Ready;
    const PrintSystemView system = LookUpPrintSystem();
    if (!system.answers)
        return PrinterAvailability::NoPrintSystem;
    findPrinterInstalledSince(system);
    followDefaultPrinter(system);
    return system.printers.isEmpty() ? PrinterAvailability::NoPrinter : PrinterAvailability::Ready;
}

JobEnd TQRFM::PrintPagesFromPreview(QWidget* preview, PageSource& pages)
{
    return PrintJob(pages, {}, preview, false);
}

JobEnd TQRFM::PrintPages(PageSource& pages)
{
    return PrintJob(pages, watch_, ActiveWindow(), false);
}

JobEnd TQRFM::PrintJob(PageSource& pages, const std::function<void(QWidget*)>& watch,
                       const QPointer<QWidget>& back, bool slipPage)
{
    if (!reachPrinter())
        return JobEnd::NoPrinter;
    measureFromPaperEdges();
    auto* progress = new PrintProgressWindow(this);
    const auto closeProgress = qScopeGuard([progress, back] {
        progress->finish();
        GiveBackFocus(back);
    });
    if (!showProgress(progress, pages, watch))
        return JobEnd::Cancelled;
    SpooledJob job(printer());
    if (!drawPages(job, pages, progress))
        return JobEnd::Cancelled;
    sendJob(job);
    lastJobId_ = job.jobId();
    if (slipPage)
        emit jobSent();
    else
        emit pagesSent(pages.pageCount());
    return JobEnd::Sent;
}

// Without a print system QPrinter quietly becomes a PDF writer, so ask for
// installed printers first; a file chosen in the printer setup is a place to
// print to all the same.
bool TQRFM::reachPrinter()
{
    if (printsToFile())
        return true;
    const PrintSystemView system = LookUpPrintSystem();
    if (system.answers) {
        findPrinterInstalledSince(system);
        followDefaultPrinter(system);
    }
    if (!system.printers.isEmpty())
        return true;
    // A printer this run knew has gone, with its spooler: that job fails,
    // where a machine without printers just prints nothing.
    if (printer_ && !printer_->printerName().isEmpty())
        throw PrintJobError(PrintJobError::Cause::Refused, "The printer can no longer be reached");
    return false;
}

// Whatever the printer setup chose, the page is measured from the paper's edges.
void TQRFM::measureFromPaperEdges()
{
    QPageLayout layout = printer().pageLayout();
    if (layout.mode() != QPageLayout::FullPageMode) {
        layout.setMode(QPageLayout::FullPageMode);
        printer().setPageLayout(layout);
    }
}

bool TQRFM::showProgress(PrintProgressWindow* progress, PageSource& pages,
                         const std::function<void(QWidget*)>& watch)
{
    if (pages.countsPages())
        progress->setPageCount(pages.pageCount(), copiesPrinted());
    if (watch)
        watch(progress);
    progress->showOnScreen();
    emit progressShown(progress);
    QCoreApplication::processEvents();
    return !progress->cancelled();
}

bool TQRFM::drawPages(SpooledJob& job, PageSource& pages, PrintProgressWindow* progress)
{
    using Cause = PrintJobError::Cause;
    // end() hands the job to the system; a painter begun and ended for
    // nothing would send a blank page, so begin only now.
    QPainter painter;
    if (!painter.begin(&printer()))
        throw PrintJobError(Cause::Refused, "The printer could not start the job");
    const auto abandon = [&] {
        job.discard();
        printer().abort();
        painter.end();
    };
    try {
        // The application, not the print system, keeps the order the
        // printer setup asked for.
        int sheet = 0;
        DrawPages(
            painter, printer(), pages,
            [&](int page) {
                if (pages.countsPages())
                    progress->showPage(sheet++, pages.pageDetail(page));
                QCoreApplication::processEvents();
                return !progress->cancelled();
            },
            printer().pageOrder() == QPrinter::LastPageFirst);
    } catch (const PageFailure& failure) {
        abandon();
        throw PrintJobError(Cause::PageFailed, failure.what(), failure.page, failure.pageName,
                            failure.changed);
    } catch (...) {
        abandon();
        throw;
    }
    QCoreApplication::processEvents();
    if (progress->cancelled()) {
        abandon();
        return false;
    }
    progress->setDone();
    // A job the printer or its spooler did not take is no printed slip.
    if (!painter.end())
        throw PrintJobError(Cause::Refused, "The print system did not take the job");
    return true;
}

void TQRFM::sendJob(SpooledJob& job)
{
    using Cause = PrintJobError::Cause;
    // The document is written where the job goes: the spooler's copy, or the
    // file chosen to print to. Cut short by a full disk, it would print
    // nothing, or half, and pass for printed.
    if (const QString written = printer().outputFileName();
        !written.isEmpty() && !IsWholePdf(written)) {
        job.discard();
        PrintJobError cut(Cause::NotWritten, "The print document could not be written whole");
        if (!job.holdsDocument()) {
            QFile::remove(written);
            cut.file = written;
        }
        throw cut;
    }
    if (const QString refusal = job.send(); !refusal.isEmpty()) {
        PrintJobError refused(Cause::Refused,
                              ("The spooler refused the job: " + refusal).toStdString());
        refused.spoolerAnswer = refusal;
        throw refused;
    }
}

void TQRFM::Preview(PreviewDocument document)
{
    const QPointer<QWidget> back = ActiveWindow();
    auto* window = new SlipPreviewWindow(this, std::move(document));
    preview_ = window;
    if (watch_)
        watch_(window);
    // Maximised by the window manager; where there is none, by hand.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    // The preview takes the keyboard: its Esc and Ctrl+P, not the window
    // it covers.
    window->raise();
    window->activateWindow();

    QEventLoop loop;
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    GiveBackFocus(back);
}

SlipPreviewWindow* TQRFM::previewWindow() const
{
    return preview_;
}
