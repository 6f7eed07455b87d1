#include "amount/CentsRule.h"
#include "amount/NumberText.h"
#include "app/MainU.h"
#include "controls/SlipEdit.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/RegisterFiles.h"
#include "report/AlignmentSettings.h"
#include "report/QREPU.h"
#include "report/SlipLayout.h"
#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QThread>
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
            PrintedInHistory(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                : printer.outputFileName(),
                             QRFM->copiesPrinted(), PrintKind::Stampa);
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
    const SlipRecord held = Register.CurrentSlip;
    const auto restore = qScopeGuard([&] { Register.CurrentSlip = held; });
    try {
        if (Register.FollowPath() || slip.index >= Register.SlipCount())
            return false;
        Register.ReadSlip(slip.index);
        return Register.CurrentSlip.bytes == slip.record.bytes;
    } catch (const IoError&) {
        return false; // the print goes on all the same
    }
}

void TMainFM::PrintedInHistory(const QString& printer, int copies, PrintKind kind)
{
    const bool readOnly = Register.isOpen() && Register.IsReadOnly();
    if (onPage_)
        history_.printed(onPage_->index, &onPage_->record, printer, copies, kind, readOnly);
    else
        history_.printed(-1, nullptr, printer, copies, kind, readOnly);
}

// Asking the print system for its default printer takes a while: the window
// shows and takes the focus first, and the report form asks just after.
void TMainFM::FindPrinterWhenIdle()
{
    QTimer::singleShot(0, this, [form = QPointer<TQRFM>(QRFM)] {
        if (form)
            Guarded(form, [&] { form->printer(); });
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

void TMainFM::StampaBtnClick()
{
    if (!QRFM)
        return;
    FillSlip();
    QRFM->setCopies(TextToInt32(Edit3->text()));
    QThread::msleep(100);
    QRFM->Print();
}

void TMainFM::PreviewBtnClick()
{
    if (!QRFM)
        return;
    FillSlip();
    QRFM->Preview();
}
