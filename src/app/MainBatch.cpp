#include "amount/NumberText.h"
#include "app/MainU.h"
#include "app/RegisterWindow.h"
#include "app/SlipCount.h"
#include "controls/SlipEdit.h"
#include "history/PendingPrints.h"
#include "page/AlignmentSettings.h"
#include "page/CalibrationSheet.h"
#include "page/SlipBatch.h"
#include "printing/BatchPrint.h"
#include "printing/QREPU.h"
#include "register/SlipAmount.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

// A batch fills many forms at once, so it prints with the corrections the
// user saved, not with arrows moved for a trial and left unsaved.
std::shared_ptr<SlipBatch> BatchOf(SlipFile& reg, const std::vector<qint64>& records,
                                   const QString& settingsPath)
{
    const AlignmentSettings saved = ReadAlignmentSettings(settingsPath);
    // A correction that is no number stops here, as it stops STAMPA.
    auto batch = std::make_shared<SlipBatch>(reg, records, saved.edit1, saved.edit2);
    // The slips as they are at the click: the question to load the forms, or
    // the preview, may stay open while another program changes them.
    batch->holdAsChosen();
    return batch;
}

} // namespace

// The object names given here are what wireRegisterBatch searches for, so a name changed here has
// to change there too. The handlers run inside Guarded because an exception must not leave a slot
// and pass through Qt's event loop.
void TMainFM::wireBatch()
{
    ListMenu->addSeparator();
    QAction* print = ListMenu->addAction(QStringLiteral("Stampa il foglio di prova"));
    print->setObjectName(QStringLiteral("FoglioDiProvaAction"));
    connect(print, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { PrintCalibrationSheet(); }); });
    QAction* preview = ListMenu->addAction(QStringLiteral("Anteprima del foglio di prova"));
    preview->setObjectName(QStringLiteral("AnteprimaFoglioAction"));
    connect(preview, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { PreviewCalibrationSheet(); }); });
}

void TMainFM::wireRegisterBatch()
{
    RegisterWindow* window = RegistroFM;
    SelezionaTuttiBtn =
        window->addActionButton("SelezionaTuttiBtn", QStringLiteral("Seleziona &tutti"),
                                QStringLiteral("Sceglie tutti i bollettini mostrati (Ctrl+A)"));
    StampaSelBtn =
        window->addActionButton("StampaSelBtn", QStringLiteral("&Stampa selezionati"),
                                QStringLiteral("Stampa i bollettini scelti, uno per modulo, "
                                               "nell'ordine mostrato"));
    AnteprimaSelBtn =
        window->addActionButton("AnteprimaSelBtn", QStringLiteral("A&nteprima"),
                                QStringLiteral("Mostra le pagine dei bollettini scelti"));

    const auto selected = [window] { return window->selectedRecords(); };
    connect(SelezionaTuttiBtn, &QPushButton::clicked, window,
            [window] { window->table()->selectAll(); });
    connect(StampaSelBtn, &QPushButton::clicked, this,
            [this, selected] { Guarded(RegistroFM, [&] { PrintSlips(selected()); }); });
    connect(AnteprimaSelBtn, &QPushButton::clicked, this,
            [this, selected] { Guarded(RegistroFM, [&] { PreviewSlips(selected()); }); });

    RegistroMenu = new QMenu(window->table());
    RegistroMenu->setObjectName(QStringLiteral("RegistroMenu"));
    const auto item = [this](const char* name, const QString& text, QPushButton* same) {
        QAction* action = RegistroMenu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, same, &QPushButton::click);
        return action;
    };
    QAction* printItem =
        item("StampaSelAction", QStringLiteral("Stampa selezionati"), StampaSelBtn);
    QAction* previewItem = item("AnteprimaSelAction", QStringLiteral("Anteprima"), AnteprimaSelBtn);
    item("SelezionaTuttiAction", QStringLiteral("Seleziona tutti"), SelezionaTuttiBtn);
    RegistroMenu->addSeparator();
    for (const char* name :
         {"FoglioDiProvaAction", "AnteprimaFoglioAction", "CopiaAction", "RipristinoCopiaAction"}) {
        QAction* same = ListMenu->findChild<QAction*>(QString::fromLatin1(name));
        QAction* action = RegistroMenu->addAction(same->text());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, same, &QAction::trigger);
    }

    RegistroMenu->addSeparator();
    RegistroMenu->addMenu(window->sortMenu());

    QTableView* view = window->table();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        // From the Menu key the point is the current cell's middle, which
        // may lie beyond the table's right edge: the menu opens where it shows.
        const QRect shown = view->viewport()->rect();
        const QPoint place(std::clamp(at.x(), shown.left(), shown.right()),
                           std::clamp(at.y(), shown.top(), shown.bottom()));
        RegistroMenu->popup(view->viewport()->mapToGlobal(place));
    });
    const auto follow = [this, window, printItem, previewItem] {
        const bool any = window->table()->selectionModel()->hasSelection();
        for (QWidget* choice :
             {static_cast<QWidget*>(StampaSelBtn), static_cast<QWidget*>(AnteprimaSelBtn)})
            choice->setEnabled(any);
        printItem->setEnabled(any);
        previewItem->setEnabled(any);
    };
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, follow);
    connect(view->model(), &QAbstractItemModel::modelReset, this, follow);
    follow();
}

// The slips of a batch: a deleted slip is no payment and never prints (the
// question to load the forms says how many are left out); a slip with no
// account and no amount would print a blank form, so the user is asked
// first. Null when nothing is left to print.
std::shared_ptr<SlipBatch> TMainFM::BatchToPrint(const std::vector<qint64>& records,
                                                 QString* leftOut)
{
    Register.FollowPath();
    std::shared_ptr<SlipBatch> batch = BatchOf(Register, records, seams_.settingsPath);
    const int deleted = batch->leaveOut([](const SlipRecord& slip) { return slip.isDeleted(); });
    if (batch->pageCount() == 0) {
        ShowMessage(DialogKind::Notice,
                    deleted == 1 ? QStringLiteral("Il bollettino scelto è cancellato: non viene "
                                                  "stampato.")
                                 : QStringLiteral("I %1 bollettini scelti sono tutti cancellati: "
                                                  "nessuno viene stampato.")
                                       .arg(deleted));
        return nullptr;
    }
    const int blank = batch->countHeld(&SlipAmount::isBlank);
    if (blank > 0) {
        const QString question =
            blank == 1 ? QStringLiteral("Un bollettino scelto non ha né conto né importo: "
                                        "stamparlo lo stesso, come modulo in bianco?\r"
                                        "Con No viene lasciato fuori.")
                       : QStringLiteral("%1 bollettini scelti non hanno né conto né importo: "
                                        "stamparli lo stesso, come moduli in bianco?\r"
                                        "Con No vengono lasciati fuori.")
                             .arg(blank);
        if (ShowMessage(DialogKind::Information, question) != DialogAnswer::Yes) {
            batch->leaveOut(&SlipAmount::isBlank);
            if (batch->pageCount() == 0)
                return nullptr;
        }
    }
    if (deleted > 0 && leftOut)
        *leftOut = deleted == 1
                       ? QStringLiteral("1 bollettino scelto è cancellato e non viene stampato.")
                       : QStringLiteral("%1 bollettini scelti sono cancellati e non vengono "
                                        "stampati.")
                             .arg(deleted);
    return batch;
}

void TMainFM::PrintSlips(const std::vector<qint64>& records)
{
    if (!QRFM || records.empty())
        return;
    const int copies = TextToInt32(Edit3->text());
    // The keyboard goes back to the register window the batch was chosen
    // in, wherever the closing progress window left it.
    const QPointer<QWidget> chosenIn = QApplication::activeWindow();
    const auto giveBack = qScopeGuard([chosenIn] {
        if (chosenIn && chosenIn->isVisible() && chosenIn != QApplication::activeWindow())
            chosenIn->activateWindow();
    });
    // No printer is told before the slips chosen are asked about.
    if (TellNoPrinter(*QRFM, NothingSent(int(records.size()) * std::max(1, copies))))
        return;
    QRFM->setCopies(copies);
    QString leftOut;
    const std::shared_ptr<SlipBatch> batch = BatchToPrint(records, &leftOut);
    if (!batch)
        return;
    if (PrintBatch(*QRFM, *batch, nullptr, leftOut))
        BatchPrinted(*batch);
}

void TMainFM::PreviewSlips(const std::vector<qint64>& records)
{
    if (!QRFM || records.empty())
        return;
    QString leftOut;
    std::shared_ptr<SlipBatch> batch = BatchToPrint(records, &leftOut);
    if (!batch)
        return;
    // The preview's print uses the copies of this window, as STAMPA does, or
    // what its printer setup chooses after.
    QRFM->setCopies(TextToInt32(Edit3->text()));
    PreviewDocument document{
        batch, SlipsText(std::size_t(batch->pageCount())), QStringLiteral("bollettini"),
        [this, batch, leftOut](QWidget* preview) {
            if (PrintBatch(*QRFM, *batch, preview, leftOut))
                BatchPrinted(*batch);
        },
        [this, batch](const QString& fileName) {
            BatchPrinted(*batch, QFileInfo(fileName).fileName(), 1, PrintKind::Pdf);
        }};
    QRFM->Preview(std::move(document));
}

void TMainFM::BatchPrinted(const SlipBatch& batch, const QString& where, int copies, PrintKind kind)
{
    history_.printedBatch(
        batch.indexes(), [&batch](int page) -> const SlipRecord& { return batch.recordOf(page); },
        where, copies, kind, Register.IsOpen() && Register.IsReadOnly());
}

// Followed to the printer as STAMPA's job is.
void TMainFM::BatchPrinted(const SlipBatch& batch)
{
    const QPrinter& printer = QRFM->printer();
    PendingPrint job{QRFM->lastJobId(),
                     printer.outputFileName().isEmpty() ? printer.printerName()
                                                        : printer.outputFileName(),
                     QRFM->copiesPrinted(),
                     PrintKind::Serie,
                     {}};
    for (int page = 0; page < int(batch.indexes().size()); ++page) {
        const SlipRecord& record = batch.recordOf(page);
        job.slips.push_back(
            {batch.indexes()[std::size_t(page)], record, record.text(SlipField::INTEST1)});
    }
    FollowJob(std::move(job));
}

void TMainFM::PrintCalibrationSheet()
{
    if (!QRFM)
        return;
    // Uses the corrections now on screen, where a batch uses the saved ones, so arrows just moved
    // can be tried on paper before they are saved.
    CalibrationSheet sheet(Edit1->text(), Edit2->text());
    SendCalibrationSheet(sheet, nullptr);
}

void TMainFM::SendCalibrationSheet(CalibrationSheet& sheet, QWidget* preview)
{
    const QString notPrinted = QStringLiteral("Il foglio di prova non è stato stampato.");
    if (TellNoPrinter(*QRFM, notPrinted))
        return;
    if (ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Caricate un foglio di carta comune A4 nella stampante")) !=
        DialogAnswer::Ok)
        return;
    // One sheet is enough, whatever the copies of the slips.
    const int copies = QRFM->printer().copyCount();
    QRFM->setCopies(1);
    const auto restore = qScopeGuard([&] { QRFM->setCopies(copies); });
    TellJobOutcome({notPrinted, 1, preview != nullptr, false}, [&] {
        return preview ? QRFM->PrintPagesFromPreview(preview, sheet) : QRFM->PrintPages(sheet);
    });
}

void TMainFM::PreviewCalibrationSheet()
{
    if (!QRFM)
        return;
    // Its Stampa prints the sheet shown as the menu prints one: a single plain
    // sheet, after the question.
    auto sheet = std::make_shared<CalibrationSheet>(Edit1->text(), Edit2->text());
    // The sheet is shared by the document and its print callback, and got its corrections as the
    // preview opened, so arrows moved meanwhile do not change it. The empty last member means that
    // saving the sheet to a file records nothing.
    QRFM->Preview({sheet,
                   QStringLiteral("Foglio di prova"),
                   QStringLiteral("foglio-di-prova"),
                   [this, sheet](QWidget* preview) { SendCalibrationSheet(*sheet, preview); },
                   {}});
}
