/*
 * Shows the form's current slip in a print preview, with actions to zoom, print, choose the
 * printer and save a PDF. The window keeps no copy of the slip or the settings: painting and
 * saving ask the form for its page each time, and the preview, the setup dialog and the PDF layout
 * share the form's printer. A printer chosen here therefore also applies to what the form prints
 * later. Actions that can fail run inside Guarded.
 */
#include "report/SlipPreviewWindow.h"

#include "report/PdfFile.h"
#include "report/QREPU.h"
#include "report/SlipPainter.h"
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

// Adds a text button to the bar. The object name lets the action be found by name, and an empty
// shortcut leaves it without a key.
QAction* AddAction(QToolBar* bar, const char* name, const QString& text, QKeySequence shortcut = {})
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
    // Takes the first CCNR label whose caption is not blank and returns that caption untrimmed. If
    // all of them are blank the account is empty.
    const auto& table = SlipLabelTable();
    for (int i = 0; i < SlipLabelCount; ++i)
        if (table[i].shows == SlipField::CCNR && !page.labels[i].caption.trimmed().isEmpty())
            return page.labels[i].caption;
    return {};
}

QString DocumentsFolder()
{
    // Qt may name a documents folder that does not exist, so it is used only if it is really a
    // directory; otherwise the home folder is proposed.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

// The form is both the parent and the owner of the printer the view draws with, so the preview is
// destroyed along with the form.
SlipPreviewWindow::SlipPreviewWindow(TQRFM* form)
    : QMainWindow(form, Qt::Window), form_(form),
      view_(new QPrintPreviewWidget(&form->printer(), this))
{
    setObjectName(QStringLiteral("SlipPreview"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    setAttribute(Qt::WA_DeleteOnClose);
    view_->setObjectName(QStringLiteral("PreviewView"));
    setCentralWidget(view_);

    // The page is always A4 landscape: no orientation or page-setup tools.
    QToolBar* bar = addToolBar(QStringLiteral("Anteprima"));
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setMovable(false);
    fitWidthAction = AddAction(bar, "FitWidthAction", QStringLiteral("Adatta alla larghezza"));
    fitPageAction = AddAction(bar, "FitPageAction", QStringLiteral("Pagina intera"));
    zoomInAction =
        AddAction(bar, "ZoomInAction", QStringLiteral("Ingrandisci"), QKeySequence::ZoomIn);
    zoomOutAction =
        AddAction(bar, "ZoomOutAction", QStringLiteral("Riduci"), QKeySequence::ZoomOut);
    bar->addSeparator();
    printAction = AddAction(bar, "StampaAction", QStringLiteral("Stampa"), QKeySequence::Print);
    setupAction = AddAction(bar, "SetupAction", QStringLiteral("Imposta stampante..."));
    savePdfAction = AddAction(bar, "SalvaPdfAction", QStringLiteral("Salva PDF..."));
    bar->addSeparator();
    QAction* close =
        AddAction(bar, "ChiudiAction", QStringLiteral("Chiudi"), QKeySequence(Qt::Key_Escape));

    // Emitted each time the view needs its pages again, so the slip is drawn as the form has it at
    // that moment. Exceptions must not travel through Qt's signal delivery, hence Guarded around
    // the drawing.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        Guarded(this, [&] {
            QPainter painter(printer);
            DrawSlipPage(painter, form_->page());
        });
    });
    connect(fitWidthAction, &QAction::triggered, view_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPageAction, &QAction::triggered, view_, &QPrintPreviewWidget::fitInView);
    // The lambda drops the signal's checked flag. Connected directly, that false would arrive as
    // zoomIn's factor, 0 in place of its default; the same holds for zoomOut.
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
    // The labels as they are now, with the report's current settings.
    form_->PrintFromPreview(this);
}

void SlipPreviewWindow::setUpPrinter()
{
    // The dialog works on the form's own printer, not on a copy. Where the system supplies the
    // dialog there may be no Qt button box inside it, so the search below has to allow for null.
    QPrintDialog dialog(&form_->printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    dialog.setWindowTitle(QStringLiteral("Imposta stampante"));
    // Here the dialog only chooses: its button must not promise a print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("&Imposta"));
    // A new printer or paper can change the page, so the view is painted again; after a cancel
    // there is nothing to redraw.
    if (dialog.exec() == QDialog::Accepted)
        view_->updatePreview();
}

void SlipPreviewWindow::savePdf()
{
    const QString account = SlipAccount(form_->page());
    QString name = form_->ChoosePdfName(
        this, ProposedPdfName(DocumentsFolder(), account, QDate::currentDate()));
    // An empty name means no file was chosen.
    if (name.isEmpty())
        return;
    // Added before the check for an existing file, so that the question is about the name really
    // written: "conto" becomes "conto.pdf", while "conto.5" already has a suffix and stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    if (QFileInfo(name).isFile() &&
        ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Il file %1 esiste già.\rSostituirlo con questo bollettino?")
                        .arg(QDir::toNativeSeparators(name))) != DialogAnswer::Ok)
        return;
    // This is a copy of the layout, so full-page mode applies to the PDF alone and the printer
    // keeps its margins.
    QPageLayout layout = form_->printer().pageLayout();
    layout.setMode(QPageLayout::FullPageMode);
    try {
        // Throws PdfSaveError on failure, so pdfSaved is emitted only for a file that was written.
        WriteSlipPdf(name, form_->page(), layout, SlipPdfTitle(account));
        emit form_->pdfSaved(name);
    } catch (const PdfSaveError& failure) {
        // Not the program's fault: the user can mend it and save again.
        ShowMessage(DialogKind::Error, failure.text());
    }
}
