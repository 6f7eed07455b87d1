#pragma once

#include "page/PageSource.h"
#include "page/SlipLayout.h"
#include "printing/PreviewDocument.h"
#include "printing/ReportOutput.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>

class PrintProgressWindow;
class QPrinter;
class SlipPreviewWindow;
class SpooledJob;
struct PrintSystemView;

// How a print job ended, when it did not fail.
enum class JobEnd
{
    Sent,      // handed to the print system whole
    Cancelled, // "Annulla": nothing handed on
    NoPrinter, // no printer installed: nothing made
};

// Whether a job can go now.
enum class PrinterAvailability
{
    Ready,         // a printer, or a file chosen to print to
    NoPrinter,     // the print system has no printer
    NoPrintSystem, // no print system answers
};

// A job that failed: no page of it was handed to the print system.
class PrintJobError : public std::runtime_error
{
public:
    enum class Cause
    {
        PageFailed, // a page could not be drawn (a slip that cannot be read)
        Refused,    // the printer or its spooler did not take the job
        NotWritten, // the job's document could not be written whole (a full disk)
    };
    PrintJobError(Cause cause, const std::string& reason, int page = -1, QString pageName = {},
                  bool pageChanged = false)
        : std::runtime_error(reason), cause(cause), page(page), pageName(std::move(pageName)),
          pageChanged(pageChanged)
    {
    }
    Cause cause;
    int page; // the page that failed, from 0; -1 when the whole job was refused
    QString pageName;
    bool pageChanged; // its slip is no longer the one chosen (PageFailure::changed)
    // What the spooler answered when it refused the job, in its own words;
    // empty when it said nothing.
    QString spoolerAnswer;
    // The file chosen to print to that could not be written whole; empty
    // when it was the document handed to the spooler.
    QString file;
};

// The hidden report form: holds the slip page and the report's printer
// settings for the whole run, prints the page and previews it. Never shown
// itself.
class TQRFM : public QWidget
{
    Q_OBJECT
public:
    explicit TQRFM(QWidget* parent = nullptr);
    explicit TQRFM(ReportOutput output, QWidget* parent = nullptr);
    ~TQRFM() override;

    // The 26 labels as the last print or preview left them.
    SlipPage& page() { return page_; }
    const SlipPage& page() const { return page_; }

    // Printer, orientation, copies and page range for this run: the default
    // printer, A4 landscape, one copy at start; the preview's printer setup
    // changes them, STAMPA sets the copies.
    QPrinter& printer();
    // Makes the report's printer in the background, once the print system
    // has answered: nothing waits for a print system that hangs.
    void preparePrinter();
    bool printerMade() const { return printer_ != nullptr; }
    void setCopies(int copies);
    // The copies a job comes out as: a printer makes the copies asked for, a
    // file chosen in the printer setup holds every page once.
    int copiesPrinted();
    // Jobs go to this printer again, or to this file when one is given, on
    // the slip's page, with the copies they have now.
    void sendJobsTo(const QString& printerName, const QString& fileName);

    // One job on the report's printer, without a dialog: the page laid out
    // once, the copies as the job's copy count. A small progress window with
    // a cancel button shows meanwhile. With no printer installed (and no file
    // chosen in the printer setup) nothing is printed and nothing is shown.
    JobEnd Print();
    // The preview's own print: its progress window hands the focus back to
    // the preview, so the main window is not activated by it.
    JobEnd PrintFromPreview(QWidget* preview);

    // Asked before anything else at every print: the default printer is
    // looked up again (a default changed, or removed, since the last print),
    // unless the printer setup chose another that is still installed.
    PrinterAvailability printerAvailability();
    // The printer setup has chosen the printer jobs go to now.
    void keepPrinterChosen();
    JobEnd PrintPagesFromPreview(QWidget* preview, PageSource& pages);

    // The pages one after another in one job on the report's printer, as
    // Print() prints the one page: each drawn and handed on before the next
    // is drawn, the progress window counting them. A failure throws
    // PrintJobError and hands on nothing.
    JobEnd PrintPages(PageSource& pages);

    // The preview window, maximised and not modal; returns when it has closed
    // (or the program is ending). Shows the slip page, or the document given.
    void Preview(PreviewDocument document = {});
    SlipPreviewWindow* previewWindow() const;

    // Called with each window that hands the focus back to the main window
    // when it closes (the progress and the preview windows).
    void setWindowWatcher(std::function<void(QWidget*)> watch) { watch_ = std::move(watch); }

    // The print system's number of the last job sent, to follow it to the
    // printer; 0 when there is none to follow (a file, no spooler asked).
    int lastJobId() const { return lastJobId_; }

    // Where jobs and "Salva PDF..." go; the main window hands on its own.
    void setOutput(ReportOutput output);
    // Where "Salva PDF..." writes, starting from `proposed`; empty means the
    // user gave up.
    QString ChoosePdfName(QWidget* parent, const QString& proposed) const;
    // Files "Salva PDF..." never replaces, whatever name they are chosen by:
    // the register and its history, handed on by the main window.
    void setKeptFiles(QStringList files) { keptFiles_ = std::move(files); }
    const QStringList& keptFiles() const { return keptFiles_; }

signals:
    // The slip page has been handed to the print system whole (STAMPA, or
    // the preview's print of it).
    void jobSent();
    // A document of pages (a batch, the calibration sheet) has been.
    void pagesSent(int pages);
    // "Salva PDF..." has written the page to this file.
    void pdfSaved(const QString& fileName);
    // The progress window is up; the job has not begun yet.
    void progressShown(QWidget* progress);

private:
    void applyJobFile();
    void findPrinterInstalledSince(const PrintSystemView& system);
    void followDefaultPrinter(const PrintSystemView& system);
    bool printsToFile() const;
    JobEnd PrintJob(PageSource& pages, const std::function<void(QWidget*)>& watch,
                    const QPointer<QWidget>& back, bool slipPage);
    // The phases of a job, in order. False: no printer is installed.
    bool reachPrinter();
    void measureFromPaperEdges();
    // False: the user cancelled before the job began.
    bool showProgress(PrintProgressWindow* progress, PageSource& pages,
                      const std::function<void(QWidget*)>& watch);
    // False: the user cancelled while the pages were drawn.
    bool drawPages(SpooledJob& job, PageSource& pages, PrintProgressWindow* progress);
    // The document checked whole and handed to the spooler.
    void sendJob(SpooledJob& job);

    SlipPage page_;
    std::unique_ptr<QPrinter> printer_;
    std::function<void(QWidget*)> watch_;
    QPointer<SlipPreviewWindow> preview_;
    ReportOutput output_;
    QStringList keptFiles_;
    int lastJobId_ = 0;
    QString chosenPrinter_; // by the printer setup; empty: the default
};
