#include "app/MainU.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "shell/MessageDialogs.h"

#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/RegisterWatcher.h"
#include "search/RegisterColumns.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

using RegisterNotices::Operation;

// A failure the user can remedy (a full disk, a planted link) is told as
// such, with the fields left on screen to save again; any other goes on to
// the one error message.
void TellKnownFailure(const IoError& error, const QString& registerPath, const QString& notDone)
{
    if (error.code() == IoError::PlantedLink) {
        Notice(PlantedLinkNotice(registerPath));
        return;
    }
    const QString reading = RegisterFailureReading(error.code(), registerPath);
    if (reading.isEmpty())
        throw error;
    Notice(QStringLiteral("%1: %2.\rI dati restano sullo schermo.").arg(notDone, reading));
}

} // namespace

int TMainFM::SelectedRow() const
{
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// The text before the first blank of the selected line: the record's NUMERO.
QString TMainFM::NumberToken() const
{
    const QString line = ListModel->lineText(SelectedRow()); // fails with no line selected
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : line.left(blank);
}

void TMainFM::FieldsToRecord()
{
    for (SlipField field : SlipFieldsInCopyOrder())
        Register.CurrentSlip.setText(field, FieldShown(field));
}

void TMainFM::RecordToFields()
{
    for (SlipField field : SlipFieldsInCopyOrder()) {
        const QString text = Register.CurrentSlip.text(field);
        // A slip stored with one cent digit shows the two it means.
        fieldFor(field)->setText(field == SlipField::CENTES ? TwoCentDigits(text) : text);
    }
}

// A field's text as saved and printed: the cents by the cents rule, also
// when the button is pressed before the cents are left.
QString TMainFM::FieldShown(SlipField field) const
{
    const QString text = fieldFor(field)->text();
    return field == SlipField::CENTES ? TwoCentDigits(text) : text;
}

void TMainFM::EmptyFields()
{
    for (SlipField field : SlipFieldsInCopyOrder())
        fieldFor(field)->setText(QString());
    onScreen_.reset();
    listing_.outdate();
    ListModel->clear();
    RegisterFollower->Stop(); // an emptied list waits for MOSTRA
}

void TMainFM::HideRecordButtons()
{
    Cancellabtn->hide();
    ModificaBtn->hide();
    loaded_.reset();
}

bool TMainFM::RegisterIsReadOnly(RegisterNotices::Operation operation)
{
    Register.FollowPath();
    if (!Register.IsReadOnly())
        return false;
    Notice(RegisterNotices::ReadOnly(QFileInfo(Register.path()).fileName(), operation));
    return true;
}

void TMainFM::ListSlips(SlipFile::Buffer buffer)
{
    RegisterFollower->Watch(); // a change made while we read is told too
    listing_.outdate();
    if (buffer == SlipFile::Buffer::LastRecord && ListReading::isLong(Register.SlipCount())) {
        ListAside();
        return;
    }
    SlipRuns live;
    try {
        Register.LiveSlips(live, buffer);
    } catch (...) {
        RegisterFollower->Stop();
        ListModel->setRecords(std::move(live)); // the lines found before the failure stay
        throw;
    }
    ListModel->setRecords(std::move(live));
}

// MOSTRA over millions of slips: the first lines at once, the whole list
// once read aside, the window answering meanwhile.
void TMainFM::ListAside()
{
    // The last record stays in the buffer, as the listing read it last.
    Register.ReadSlip(Register.SlipCount() - 1);
    ListModel->setRecords(ListReading::Head(Register.path()));
    listing_.start(Register.path(), [this](SlipRuns&& whole) {
        // The first lines keep their rows: the line chosen and the scrolling stay.
        const int row = SelectedRow();
        const QModelIndex top = ListBox1->indexAt(QPoint(1, 1));
        const int sideways = ListBox1->horizontalScrollBar()->value();
        ListModel->setRecords(std::move(whole));
        if (top.isValid() && top.row() < ListModel->rowCount())
            ListBox1->scrollTo(ListModel->index(top.row()), QAbstractItemView::PositionAtTop);
        ListBox1->horizontalScrollBar()->setValue(sideways);
        if (row >= 0 && row < ListModel->rowCount()) {
            // Chosen by the user already, loaded already: no load again.
            const QSignalBlocker quiet(ListBox1->selectionModel());
            ListBox1->selectionModel()->setCurrentIndex(ListModel->index(row),
                                                        QItemSelectionModel::ClearAndSelect);
            ListBox1->viewport()->update();
        }
    });
}

void TMainFM::FollowRegister()
{
    if (!RegisterFollower->watching())
        return;
    // The selection stays on its line while the slip loaded from it is there
    // unchanged; the fields on screen are never touched.
    const int row = SelectedRow();
    const std::optional<LoadedSlip> kept =
        row >= 0 && loaded_ && ListModel->recordAt(row) == loaded_->index ? loaded_ : std::nullopt;
    const QModelIndex top = ListBox1->indexAt(QPoint(1, 1));
    const qint64 topRecord = top.isValid() ? ListModel->recordAt(top.row()) : -1;
    const int sideways = ListBox1->horizontalScrollBar()->value();

    try {
        Register.FollowPath();
    } catch (const IoError&) {
        // Nothing to open at the register's path just now (a memory stick
        // pulled out, a network folder gone): nobody asked for this listing,
        // so the list stays as it was and follows the register once it is back.
        return;
    }
    {
        // Laid out whole at once, so that the list can scroll back where it was.
        struct WholeLayout
        {
            QListView* list;
            ~WholeLayout() { list->setLayoutMode(QListView::Batched); }
        } whole{ListBox1};
        ListBox1->setLayoutMode(QListView::SinglePass);
        // Another program may cut the register short while it is read: nobody
        // asked for this listing, so it is made again of the shorter file,
        // not reported as a failure that would stop the list following.
        for (int attempt = 1;; ++attempt) {
            try {
                ListSlips(SlipFile::Buffer::Untouched);
                break;
            } catch (const IoError& error) {
                if (error.code() != IoError::ReadBeyondEnd || attempt == 3)
                    throw;
            }
        }
        ListBox1->doItemsLayout();
    }
    int keptRow = kept ? ListModel->rowOf(kept->index) : -1;
    if (keptRow >= 0) {
        try {
            if (Register.ReadRecord(kept->index).bytes != kept->record.bytes)
                keptRow = -1;
        } catch (const IoError& error) {
            if (error.code() != IoError::ReadBeyondEnd)
                throw;
            keptRow = -1; // cut off since the listing: the cut is followed next
        }
    }

    if (topRecord >= 0 && ListModel->rowCount() > 0) {
        int topRow = ListModel->rowOf(topRecord);
        if (topRow < 0)
            topRow = std::min(top.row(), ListModel->rowCount() - 1);
        ListBox1->scrollTo(ListModel->index(topRow), QAbstractItemView::PositionAtTop);
    }
    ListBox1->horizontalScrollBar()->setValue(sideways);
    if (keptRow >= 0) {
        // Chosen again by the program, not by the user: no load.
        const QSignalBlocker quiet(ListBox1->selectionModel());
        ListBox1->selectionModel()->setCurrentIndex(ListModel->index(keptRow),
                                                    QItemSelectionModel::ClearAndSelect);
        ListBox1->viewport()->update();
    }
}

void TMainFM::SalvaBtnClick()
{
    if (ShowMessage(DialogKind::Confirmation, QStringLiteral("Volete salvare i dati ?")) ==
        DialogAnswer::Ok) {
        qint64 index = -1;
        try {
            if (RegisterIsReadOnly(Operation::Save)) {
                HideRecordButtons(); // the slip stays on screen
                return;
            }
            Register.CurrentSlip.setText(SlipField::STATO, QStringLiteral(" "));
            FieldsToRecord();
            index = Register.AppendSlip(); // numbered by the count on disk now
        } catch (const IoError& error) {
            // A register of a million slips refuses the next as a full disk does.
            if (error.code() == IoError::DiskFull && Register.IsOpen() &&
                Register.SlipCount() >= SlipFile::MaxRecords)
                Notice(QStringLiteral("Il bollettino non è stato salvato: %1.\rI dati restano "
                                      "sullo schermo.")
                           .arg(RegisterFullReading()));
            else
                TellKnownFailure(error, Register.path(),
                                 QStringLiteral("Il bollettino non è stato salvato"));
            HideRecordButtons();
            return;
        }
        const SlipRecord saved = Register.CurrentSlip;
        EmptyFields();
        history_.changed(HistoryKind::Salva, index, nullptr, saved);
    } else {
        ESEG1->setFocus(Qt::OtherFocusReason);
    }
    HideRecordButtons();
}

void TMainFM::MostraBtnClick()
{
    ListModel->clear();
    Register.FollowPath();
    ListSlips();
    HideRecordButtons();
}

void TMainFM::ListBox1Click()
{
    ModificaBtn->show();
    Cancellabtn->show();
    loaded_.reset();
    onScreen_.reset();
    const int row = SelectedRow();
    const QString token = NumberToken(); // fails with no line selected
    // The line's own record, read alone: where two records bear one number
    // (two registers joined into one file), the one the user chose.
    const qint64 index = ListModel->recordAt(row);
    const bool elsewhere = Register.FollowPath();
    bool there = !elsewhere && index < Register.SlipCount();
    if (there) {
        Register.ReadSlip(index);
        there = !Register.CurrentSlip.isDeleted();
    }
    if (!there) {
        MostraBtnClick();
        Notice(RegisterNotices::LineGone(token));
        return;
    }
    RecordToFields();
    loaded_ = LoadedSlip{index, Register.CurrentSlip.text(SlipField::NUMERO), Register.CurrentSlip};
    onScreen_ = loaded_;
    ListModel->refreshLine(row); // the line shows the slip as loaded
    ListBox1->update(ListModel->index(row));
    // Stored words may be cut to 45 characters: show the whole words of the amount.
    ComposeAmountWords();
}

bool TMainFM::ReplaceLoaded(RegisterNotices::Operation operation, const std::function<void()>& edit)
{
    if (!loaded_) {
        NumberToken(); // with no line selected this fails, as it always has
        Notice(RegisterNotices::NothingLoaded());
        return false;
    }
    const LoadedSlip slip = *loaded_;
    SlipFile::Replaced outcome = SlipFile::Replaced::Changed;
    try {
        if (RegisterIsReadOnly(operation))
            return false;
        outcome = Register.ReplaceSlip(slip.index, slip.record, edit);
    } catch (const IoError& error) {
        TellKnownFailure(error, Register.path(),
                         operation == Operation::Delete
                             ? QStringLiteral("Il bollettino non è stato cancellato")
                             : QStringLiteral("Il bollettino non è stato modificato"));
        return false;
    }
    if (outcome == SlipFile::Replaced::Written) {
        history_.changed(operation == Operation::Delete ? HistoryKind::Cancella
                                                        : HistoryKind::Modifica,
                         slip.index, &slip.record, Register.CurrentSlip);
        return true;
    }
    // The fields stay as they are: the user's edits can still be saved anew.
    MostraBtnClick();
    Notice(RegisterNotices::NotWritten(slip.number, outcome, operation));
    return false;
}

void TMainFM::ModificaBtnClick()
{
    // STATO and NUMERO stay as read.
    if (ReplaceLoaded(Operation::Change, [this] { FieldsToRecord(); }))
        EmptyFields();
    HideRecordButtons();
}

void TMainFM::CancellabtnClick()
{
    QString question =
        QStringLiteral("ATTENZIONE, siete sicuri di voler\r cancellare questo record ?");
    // The slip as the register holds it, whatever the fields show by now.
    if (loaded_) {
        const SlipRecord& slip = loaded_->record;
        question += QStringLiteral("\r\rN. %1 - %2")
                        .arg(loaded_->number.trimmed(),
                             RegisterFieldText(slip, SlipField::INTEST1).trimmed());
        const QString amount = ShownAmount(RegisterFieldText(slip, SlipField::IMPORTO),
                                           RegisterFieldText(slip, SlipField::CENTES));
        if (!amount.isEmpty())
            question += QStringLiteral(" - \u20ac ") + amount;
    }
    if (ShowMessage(DialogKind::Information, question) != DialogAnswer::Yes) {
        CCNR->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (ReplaceLoaded(Operation::Delete, [this] {
            Register.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        }))
        EmptyFields();
    HideRecordButtons();
}

void TMainFM::NUOVOBTNClick()
{
    CCNR->setText(QString());
    IMPORTO->setText(QStringLiteral("00"));
    CENTES->setText(QStringLiteral("00"));
    for (SlipEdit* field :
         {IMPLETT, INTEST1, INTEST2, CAUSAL1, CAUSAL2, ESEG1, ESEG2, VIA, CAP, LOCAL})
        field->setText(QString());
    ComposeAmountWords();
    onScreen_.reset();
    HideRecordButtons(); // a cleared form is no loaded slip to change or delete
    CCNR->setFocus(Qt::OtherFocusReason);
}
