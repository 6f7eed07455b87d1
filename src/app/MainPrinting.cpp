#include "amount/CentsRule.h"
#include "amount/NumberText.h"
#include "app/MainU.h"
#include "controls/SlipEdit.h"
#include "history/RegisterFiles.h"
#include "page/AlignmentSettings.h"
#include "page/SlipLayout.h"
#include "printing/BatchPrint.h"
#include "printing/JobFollower.h"
#include "printing/QREPU.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/SlipAmount.h"
#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>

// Printer alignment, printing and preview.
void TMainFM::setReportForm(TQRFM* form)
{
    QRFM = form;
    if (QRFM) {
        QRFM->setOutput(seams_.report);
        QRFM->setKeptFiles(RegisterFiles(Register.path()));
        // What went to paper, or to a PDF, goes into the slip's history.
        connect(QRFM, &TQRFM::jobSent, this, [this] {
            const QPrinter& printer = QRFM->printer();
            PendingPrint job{QRFM->lastJobId(),
                             printer.outputFileName().isEmpty() ? printer.printerName()
                                                                : printer.outputFileName(),
                             QRFM->copiesPrinted(),
                             PrintKind::Stampa,
                             {}};
            PrintedSlip slip;
            slip.payee = INTEST1->text();
            if (onPage_) {
                slip.index = onPage_->index;
                slip.record = onPage_->record;
            }
            job.slips.push_back(std::move(slip));
            FollowJob(std::move(job));
        });
        connect(QRFM, &TQRFM::pdfSaved, this, [this](const QString& fileName) {
            PrintedInHistory(QFileInfo(fileName).fileName(), 1, PrintKind::Pdf);
        });
    }
    // The preview, and the progress window of a STAMPA print, hand the focus
    // back to this window when they close.
    if (QRFM)
        QRFM->setWindowWatcher([this](QWidget* window) { activation().watchWindow(window); });
}

// The labels from the thirteen fields as they show now, placed by the
// corrections: a correction that is no number stops here, the captions
// already copied. The slip on the page is the saved slip the fields were
// filled from, while they still show it and the register still holds it so;
// fields typed or changed since, here or by another program, are no saved
// slip.
void TMainFM::FillSlip()
{
    onPage_ = onScreen_;
    if (onScreen_) {
        // One stored cent digit is shown as the two it means: the same slip.
        SlipRecord stored = onScreen_->record;
        stored.setText(SlipField::CENTES, TwoCentDigits(stored.text(SlipField::CENTES)));
        SlipRecord fields = stored;
        for (SlipField field : SlipFieldsInCopyOrder()) {
            if (field == SlipField::IMPLETT)
                continue; // composed on screen from the amount, whatever was stored
            fields.setText(field, FieldShown(field));
            if (fields.stored(field) != stored.stored(field)) {
                onPage_.reset();
                break;
            }
        }
    }
    if (onPage_ && !StillSaved(*onPage_))
        onPage_.reset();
    CopyFieldsToSlip(QRFM->page(), [&](SlipField field) { return FieldShown(field); });
    PlaceSlipLabels(QRFM->page(), Edit1->text(), Edit2->text());
}

bool TMainFM::StillSaved(const LoadedSlip& slip)
{
    try {
        if (Register.FollowPath() || slip.index >= Register.SlipCount())
            return false;
        return Register.ReadRecord(slip.index).bytes == slip.record.bytes;
    } catch (const IoError&) {
        return false; // the print goes on all the same
    }
}

void TMainFM::PrintedInHistory(const QString& printer, int copies, PrintKind kind)
{
    const bool readOnly = Register.IsOpen() && Register.IsReadOnly();
    if (onPage_)
        history_.printed(onPage_->index, &onPage_->record, printer, copies, kind, readOnly);
    else
        history_.printed(-1, nullptr, printer, copies, kind, readOnly);
}

void TMainFM::wireJobFollower()
{
    JobsFollower->onEnded([this](const PendingPrint& job, const PrintJobState& state) {
        Guarded(this, [&] { JobEnded(job, state); });
    });
    JobsFollower->onSilent([this](const std::vector<PendingPrint>& jobs) {
        Guarded(this, [&] { ShowMessage(DialogKind::Notice, SilentSpoolerText(jobs)); });
    });
    JobsFollower->onNotKept([this](const QString& why) {
        Guarded(this, [&] {
            ShowMessage(
                DialogKind::Notice,
                QStringLiteral("Le stampe in corso non si sono potute annotare nel file "
                               "%1 (%2).\rLasciate aperto il programma finché la "
                               "stampante ha finito: chiuso prima, lo storico non "
                               "saprà se i bollettini sono stati stampati.")
                    .arg(QDir::toNativeSeparators(PendingPrints::PathFor(Register.path())), why));
        });
    });
}

void TMainFM::FollowJob(PendingPrint job)
{
    if (job.job > 0) {
        JobsFollower->follow(std::move(job));
        return;
    }
    JobEnded(job, {JobProgress::Completed, {}, {}});
}

void TMainFM::JobEnded(const PendingPrint& job, const PrintJobState& state)
{
    const bool printed = state.progress == JobProgress::Completed;
    if (!printed)
        ShowMessage(DialogKind::Notice, JobEndText(job, state));
    const QString notPrinted = printed ? QString() : NotPrintedReason(state);
    const bool readOnly = Register.IsOpen() && Register.IsReadOnly();
    std::vector<qint64> indexes;
    bool allSaved = true;
    for (const PrintedSlip& slip : job.slips) {
        indexes.push_back(slip.index);
        allSaved = allSaved && slip.record;
    }
    if (job.slips.size() == 1 || !allSaved) {
        for (const PrintedSlip& slip : job.slips)
            history_.printed(slip.index, slip.record ? &*slip.record : nullptr, job.printer,
                             job.copies, job.kind, readOnly, notPrinted);
        return;
    }
    history_.printedBatch(
        indexes, [&job](int k) -> const SlipRecord& { return *job.slips[std::size_t(k)].record; },
        job.printer, job.copies, job.kind, readOnly, notPrinted);
}

// Asking the print system for its default printer takes a while: the window
// shows and takes the focus first, and the report form asks just after; the
// jobs a run before left waiting are looked up then too.
void TMainFM::FindPrinterWhenIdle()
{
    QTimer::singleShot(0, this, [this, form = QPointer<TQRFM>(QRFM)] {
        Guarded(this, [&] { JobsFollower->resume(); });
        if (form)
            Guarded(form, [&] { form->preparePrinter(); });
    });
}

void TMainFM::LoadCorrections()
{
    const AlignmentSettings saved = ReadAlignmentSettings(seams_.settingsPath);
    Edit1->setText(saved.edit1);
    Edit2->setText(saved.edit2);
    EditC->setText(saved.editC);
}

void TMainFM::ResetBtnClick()
{
    Edit1->setText(QStringLiteral("15"));
    Edit2->setText(QStringLiteral("20"));
}

void TMainFM::SalvaallbtnClick()
{
    try {
        WriteAlignmentSettings(seams_.settingsPath, {Edit1->text(), Edit2->text(), EditC->text()});
    } catch (const IoError& error) {
        if (error.code() != IoError::PlantedLink)
            throw;
        ShowMessage(DialogKind::Notice, PlantedLinkNotice(seams_.settingsPath));
    }
}

// A slip with no account and no amount prints a blank form: only when the
// user says so.
bool TMainFM::BlankFormAllowed()
{
    SlipRecord fields;
    for (SlipField field : {SlipField::CCNR, SlipField::IMPORTO, SlipField::CENTES})
        fields.setText(field, FieldShown(field));
    if (!SlipAmount::isBlank(fields))
        return true;
    return ShowMessage(DialogKind::Information,
                       QStringLiteral("Il bollettino non ha né conto né importo.\rStampare lo "
                                      "stesso un modulo in bianco?")) == DialogAnswer::Yes;
}

void TMainFM::StampaBtnClick()
{
    if (!QRFM)
        return;
    if (TellNoPrinter(*QRFM, QStringLiteral("Il bollettino non è stato stampato.")))
        return;
    if (!BlankFormAllowed())
        return;
    FillSlip();
    const int copies = TextToInt32(Edit3->text());
    QRFM->setCopies(copies);
    if (PrintSlipPage(*QRFM))
        TellSent();
}

// Where the slip went, in the title for a few seconds: no window to close,
// nothing in the window moves.
void TMainFM::TellSent()
{
    const QPrinter& printer = QRFM->printer();
    const QString where = printer.outputFileName().isEmpty()
                              ? printer.printerName()
                              : QFileInfo(printer.outputFileName()).fileName();
    const int copies = QRFM->copiesPrinted();
    const QString title =
        QStringLiteral("%1 - inviato a %2, %3")
            .arg(MainTitle(), where,
                 copies == 1 ? QStringLiteral("1 copia") : QStringLiteral("%1 copie").arg(copies));
    setWindowTitle(title);
    QTimer::singleShot(SentTitleMs, this, [this, title] {
        if (windowTitle() == title)
            setWindowTitle(MainTitle());
    });
}

void TMainFM::PreviewBtnClick()
{
    if (!QRFM)
        return;
    FillSlip();
    QRFM->Preview();
}
