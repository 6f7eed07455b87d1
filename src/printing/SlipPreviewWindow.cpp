#include "printing/SlipPreviewWindow.h"

#include "history/RegisterFiles.h"
#include "page/PdfFile.h"
#include "page/SlipPainter.h"
#include "printing/BatchPrint.h"
#include "printing/QREPU.h"
#include "printing/SpooledJob.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QAction>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>

#include <stdexcept>

namespace {

QAction* AddAction(QToolBar* bar, const char* name, const QString& text,
                   const QKeySequence& shortcut = {})
{
    QAction* action = bar->addAction(text);
    // A tool button drops the dots that say the action opens a dialog,
    // unless its text is given as it stands.
    action->setIconText(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The account as the slip shows it, for the proposed name and the title.
QString SlipAccount(const SlipPage& page)
{
    const auto& table = SlipLabelTable();
    for (int i = 0; i < SlipLabelCount; ++i)
        if (table[i].shows == SlipField::CCNR && !page.labels[i].caption.trimmed().isEmpty())
            return page.labels[i].caption;
    return {};
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

SlipPreviewWindow::SlipPreviewWindow(TQRFM* form, PreviewDocument document)
    : QMainWindow(form, Qt::Window), form_(form), document_(std::move(document)),
      view_(new QPrintPreviewWidget(&form->printer(), this))
{
    setObjectName(QStringLiteral("SlipPreview"));
    setWindowTitle(document_.title.isEmpty()
                       ? QStringLiteral("Anteprima di stampa")
                       : QStringLiteral("Anteprima di stampa - %1").arg(document_.title));
    setAttribute(Qt::WA_DeleteOnClose);
    view_->setObjectName(QStringLiteral("PreviewView"));
    setCentralWidget(view_);

    // The page is always A4 landscape: no orientation or page-setup tools.
    // The tools without a key of their own have a letter: a tool button
    // never takes the keyboard, so Tab cannot reach them.
    QToolBar* bar = addToolBar(QStringLiteral("Anteprima"));
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setMovable(false);
    fitWidthAction = AddAction(bar, "FitWidthAction", QStringLiteral("&Adatta alla larghezza"));
    fitPageAction = AddAction(bar, "FitPageAction", QStringLiteral("&Pagina intera"));
    zoomInAction =
        AddAction(bar, "ZoomInAction", QStringLiteral("Ingrandisci"), QKeySequence::ZoomIn);
    zoomOutAction =
        AddAction(bar, "ZoomOutAction", QStringLiteral("Riduci"), QKeySequence::ZoomOut);
    bar->addSeparator();
    printAction = AddAction(bar, "StampaAction", QStringLiteral("Stampa"), QKeySequence::Print);
    setupAction = AddAction(bar, "SetupAction", QStringLiteral("&Imposta stampante..."));
    savePdfAction =
        AddAction(bar, "SalvaPdfAction", QStringLiteral("Salva PDF..."), QKeySequence::Save);
    bar->addSeparator();
    QAction* close =
        AddAction(bar, "ChiudiAction", QStringLiteral("Chiudi"), QKeySequence(Qt::Key_Escape));

    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        Guarded(this, [&] {
            QPainter painter(printer);
            if (!document_.pages) {
                DrawSlipPage(painter, form_->page());
                return;
            }
            try {
                DrawPages(painter, *printer, *document_.pages);
            } catch (const PageFailure& failure) {
                ShowMessage(
                    DialogKind::Error,
                    PageFailureText(failure, document_.pages->pageCount()) +
                        QStringLiteral("\rL'anteprima mostra i bollettini prima di questo."));
            }
        });
    });
    connect(fitWidthAction, &QAction::triggered, view_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPageAction, &QAction::triggered, view_, &QPrintPreviewWidget::fitInView);
    connect(zoomInAction, &QAction::triggered, view_, [this] { view_->zoomIn(); });
    connect(zoomOutAction, &QAction::triggered, view_, [this] { view_->zoomOut(); });
    connect(printAction, &QAction::triggered, this,
            [this] { Guarded(this, [this] { printNow(); }); });
    connect(setupAction, &QAction::triggered, this,
            [this] { Guarded(this, [this] { setUpPrinter(); }); });
    connect(savePdfAction, &QAction::triggered, this,
            [this] { Guarded(this, [this] { savePdf(); }); });
    connect(close, &QAction::triggered, this, &QWidget::close);
    view_->fitInView();
}

void SlipPreviewWindow::printNow()
{
    if (document_.print)
        document_.print(this);
    else if (document_.pages)
        form_->PrintPagesFromPreview(this, *document_.pages);
    else
        // The labels as they are now, with the report's current settings.
        PrintSlipPage(*form_, this);
}

void SlipPreviewWindow::setUpPrinter()
{
    QPrintDialog dialog(&form_->printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Imposta stampante"));
    // Here the dialog only chooses: its button must not promise a print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("&Imposta"));
    QPrinter& printer = form_->printer();
    const QString printerBefore = printer.printerName();
    const QString fileBefore = printer.outputFileName();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printed to, the register would hold a PDF in place of every slip.
    const QString file = printer.outputFileName();
    if (!file.isEmpty() && IsOneOfFiles(file, form_->keptFiles())) {
        form_->sendJobsTo(printerBefore, fileBefore);
        ShowMessage(DialogKind::Notice,
                    KeptFileNotice(file, QStringLiteral("la stampa"),
                                   QStringLiteral("Le stampe vanno dove andavano prima; per "
                                                  "stampare su un file scegliete un altro "
                                                  "nome.")));
    }
    // Chosen here, a printer stays for the run; otherwise jobs follow the
    // system's default.
    if (printer.printerName() != printerBefore)
        form_->keepPrinterChosen();
    // Some pages only (a range, odd or even ones), kept for the run, would
    // leave forms out of every later print, or go unprinted while their
    // slips were taken for printed: the slips to print are chosen in the
    // register window instead.
    if (DropPageChoice(printer))
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La stampa manda sempre tutte le pagine dell'anteprima: la "
                                   "scelta di alcune pagine non è stata tenuta. Per stampare solo "
                                   "alcuni bollettini sceglieteli nel Registro e premete Stampa "
                                   "selezionati."));
    view_->updatePreview();
}

void SlipPreviewWindow::savePdf()
{
    const QString account = document_.pages ? QString() : SlipAccount(form_->page());
    const QString proposed =
        document_.pages
            ? QDir(DocumentsFolder())
                  .filePath(QStringLiteral("%1-%2.pdf")
                                .arg(document_.pdfStem,
                                     QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))))
            : ProposedPdfName(DocumentsFolder(), account, QDate::currentDate());
    QString name = form_->ChoosePdfName(this, proposed);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    // Asked whether to replace it, one "Ok" would put the PDF in place of every slip.
    if (IsOneOfFiles(name, form_->keptFiles())) {
        ShowMessage(DialogKind::Notice,
                    KeptFileNotice(name, QStringLiteral("il PDF"),
                                   QStringLiteral("Nessun file è stato scritto: scegliete un "
                                                  "altro nome.")));
        return;
    }
    if (QFileInfo(name).isFile() &&
        ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Il file %1 esiste già.\rSostituirlo con %2?")
                        .arg(QDir::toNativeSeparators(name),
                             document_.pages ? QStringLiteral("queste pagine")
                                             : QStringLiteral("questo bollettino"))) !=
            DialogAnswer::Ok)
        return;
    QPageLayout layout = form_->printer().pageLayout();
    layout.setMode(QPageLayout::FullPageMode);
    try {
        if (document_.pages) {
            SavePdfFile(name, [&](QIODevice& device) {
                WritePagesPdf(device, *document_.pages, layout, document_.title);
            });
            if (document_.saved)
                document_.saved(name);
        } else {
            WriteSlipPdf(name, form_->page(), layout, SlipPdfTitle(account));
            emit form_->pdfSaved(name);
        }
    } catch (const PageFailure& failure) {
        ShowMessage(DialogKind::Error, PageFailureText(failure, document_.pages->pageCount()) +
                                           QStringLiteral("\rIl PDF non è stato salvato."));
    } catch (const PdfSaveError& failure) {
        // Not the program's fault: the user can mend it and save again.
        ShowMessage(DialogKind::Error, failure.text());
    }
}
