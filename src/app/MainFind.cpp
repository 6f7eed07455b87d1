#include "app/MainU.h"

#include "app/PartyDropDown.h"
#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "search/RegisterColumns.h"
#include "shell/FailureGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The row of the list that shows a record, or -1.
int RowOf(const SlipListModel& list, qint64 record)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.recordAt(row) == record)
            return row;
    return -1;
}

} // namespace

void TMainFM::wireFinding()
{
    connect(RegistroBtn, &QPushButton::clicked, this,
            [this] { Guarded(RegistroBtn, [this] { RegistroBtnClick(); }); });

    ListMenu = new QMenu(ListBox1);
    ListMenu->setObjectName(QStringLiteral("ListMenu"));
    QAction* registro = ListMenu->addAction(QStringLiteral("Cerca nel registro..."));
    registro->setObjectName(QStringLiteral("RegistroAction"));
    registro->setShortcut(QKeySequence::Find);
    registro->setShortcutContext(Qt::WidgetShortcut); // Ctrl+F itself is the window's
    connect(registro, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { RegistroBtnClick(); }); });
    QAction* duplica = ListMenu->addAction(QStringLiteral("Duplica come nuovo bollettino"));
    duplica->setObjectName(QStringLiteral("DuplicaAction"));
    connect(duplica, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { DuplicateRegisterRecord(listMenuRecord_); }); });
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Guarded(ListBox1, [&] { ListBox1ContextPopup(at); }); });

    auto offers = [this](SlipEdit* field, PartyIndex::Kind kind) {
        return new PartyDropDown(
            field, kind, parties_,
            [this, kind](const PartyIndex::Offer& offer) { FillFromOffer(kind, offer); });
    };
    INTEST1Offers = offers(INTEST1, PartyIndex::Kind::Payee);
    ESEG1Offers = offers(ESEG1, PartyIndex::Kind::Payer);
    CCNROffers = offers(CCNR, PartyIndex::Kind::Account);
}

void TMainFM::BuildPartiesWhenIdle()
{
    // Begun once the first activation has listed the register, so that the
    // list is read first; on the builder's own thread: a key typed before
    // the end is answered from the names read so far.
    parties_.follow();
}

void TMainFM::PartiesGrew()
{
    for (PartyDropDown* offers : {INTEST1Offers, ESEG1Offers, CCNROffers})
        offers->complete();
}

void TMainFM::RegistroBtnClick()
{
    if (!RegistroFM) {
        RegistroFM = new RegisterWindow(Register, registerSizesPath(), this);
        connect(RegistroFM, &RegisterWindow::openRequested, this,
                [this](qint64 record) { Guarded(this, [&] { OpenRegisterRecord(record); }); });
        connect(RegistroFM, &RegisterWindow::duplicateRequested, this,
                [this](qint64 record) { Guarded(this, [&] { DuplicateRegisterRecord(record); }); });
        wireRegisterBatch();
        wireRegisterSummary();
    }
    // Minimised by the user, it stays in the taskbar through show() and
    // raise(): it comes back as it was, maximised or not.
    RegistroFM->setWindowState(RegistroFM->windowState() & ~Qt::WindowMinimized);
    RegistroFM->show();
    RegistroFM->raise();
    RegistroFM->activateWindow();
    RegistroFM->focusSearch();
}

void TMainFM::OpenRegisterRecord(qint64 record)
{
    int row = RowOf(*ListModel, record);
    if (row < 0) {
        MostraBtnClick(); // the list as MOSTRA shows it, with the slip's line
        row = RowOf(*ListModel, record);
    }
    if (row < 0)
        return; // no longer live: the register window shows that as it follows
    // Chosen as the user chooses a line, so the load runs as for a click.
    QItemSelectionModel* selection = ListBox1->selectionModel();
    selection->clearSelection();
    const QModelIndex line = ListModel->index(row);
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollTo(line);
    raise();
    activateWindow();
}

void TMainFM::DuplicateRegisterRecord(qint64 record)
{
    if (record < 0)
        return;
    Register.FollowPath();
    Register.ReadSlip(record);
    RecordToFields();
    onScreen_.reset();    // a new slip, not yet saved
    ComposeAmountWords(); // the words follow the figures
    ListBox1->selectionModel()->clearSelection();
    HideRecordButtons();
    raise();
    activateWindow();
    CCNR->setFocus(Qt::OtherFocusReason);
}

void TMainFM::ListBox1ContextPopup(const QPoint& at)
{
    const QModelIndex line = ListBox1->indexAt(at);
    // Kept by slip, not by row: the list may follow the register while the
    // menu is open, and the line clicked move to another row.
    listMenuRecord_ = line.isValid() ? ListModel->recordAt(line.row()) : -1;
    ListMenu->findChild<QAction*>(QStringLiteral("DuplicaAction"))
        ->setEnabled(listMenuRecord_ >= 0);
    // From the keyboard (the Menu key) the point is the middle of the chosen
    // line, which the 3000 pixels of the list put far right of the window:
    // the menu opens where the line shows.
    const QRect shown = ListBox1->viewport()->rect();
    const QPoint place(std::clamp(at.x(), shown.left(), shown.right()),
                       std::clamp(at.y(), shown.top(), shown.bottom()));
    ListMenu->popup(ListBox1->viewport()->mapToGlobal(place));
}

void TMainFM::FillFromOffer(PartyIndex::Kind kind, const PartyIndex::Offer& offer)
{
    SlipRecord slip;
    if (!partyReader_.read(offer.record, slip))
        return;
    // Another window may have made the slip another payee's since it was
    // offered: nothing but what was shown is filled in, and the offers are
    // made anew from the register as it is now.
    if (!PartyIndex::StillOffered(kind, offer, slip)) {
        PartyDropDown* offers = kind == PartyIndex::Kind::Payee   ? INTEST1Offers
                                : kind == PartyIndex::Kind::Payer ? ESEG1Offers
                                                                  : CCNROffers;
        offers->refresh();
        return;
    }
    auto fill = [&](SlipField field) {
        SlipEdit* edit = fieldFor(field);
        // As typed: one line within the field's limit.
        QString text = RegisterFieldText(slip, field).left(edit->typingLimit());
        if (field == SlipField::CAP) // the postal code takes digits only
            text.removeIf([](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
        edit->setText(text);
    };
    if (kind == PartyIndex::Kind::Payer) {
        for (SlipField field :
             {SlipField::ESEG1, SlipField::ESEG2, SlipField::VIA, SlipField::CAP, SlipField::LOCAL})
            fill(field);
        return;
    }
    for (SlipField field : {SlipField::CCNR, SlipField::INTEST1, SlipField::INTEST2})
        fill(field);
    if (offer.oneReason) {
        fill(SlipField::CAUSAL1);
        fill(SlipField::CAUSAL2);
    }
}
