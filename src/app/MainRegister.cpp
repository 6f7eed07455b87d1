#include "app/MainU.h"

#include "amount/NumberText.h"
#include "shell/MessageDialogs.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "register/Cp1252.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// A stored field equals the given bytes, compared in place: the load compares
// NUMERO for every record of the register.
bool StoredEquals(const SlipRecord& record, SlipField field, const QByteArray& bytes)
{
    return record.stored(field) == std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

// The text before the first blank of the selected line: the record's NUMERO.
QString TMainFM::NumberToken() const
{
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    const int row = selected.isEmpty() ? -1 : selected.front().row();
    const QString line = ListModel->lineText(row); // fails with no line selected
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : line.left(blank);
}

void TMainFM::FieldsToRecord()
{
    for (SlipField field : SlipFieldsInCopyOrder())
        Register.CurrentSlip.setText(field, fieldFor(field)->text());
}

void TMainFM::RecordToFields()
{
    for (SlipField field : SlipFieldsInCopyOrder())
        fieldFor(field)->setText(Register.CurrentSlip.text(field));
}

void TMainFM::EmptyFields()
{
    for (SlipField field : SlipFieldsInCopyOrder())
        fieldFor(field)->setText(QString());
    ListModel->clear();
}

void TMainFM::HideRecordButtons()
{
    Cancellabtn->hide();
    ModificaBtn->hide();
}

void TMainFM::SalvaBtnClick()
{
    if (ShowMessage(DialogKind::Confirmation, QStringLiteral("Volete salvare i dati ?")) ==
        DialogAnswer::Ok) {
        Register.CurrentSlip.setText(SlipField::STATO, QStringLiteral(" "));
        Register.CurrentSlip.setText(SlipField::NUMERO, QString::number(Register.SlipCount()));
        FieldsToRecord();
        Register.WriteSlip(Register.SlipCount()); // asked again: the record goes at the end
        EmptyFields();
    } else {
        ESEG1->setFocus(Qt::OtherFocusReason);
    }
    HideRecordButtons();
}

void TMainFM::MostraBtnClick()
{
    ListModel->clear();
    std::vector<qint64> live;
    live.reserve(std::size_t(Register.SlipCount()));
    try {
        Register.ScanSlips([&](qint64 index) {
            if (!Register.CurrentSlip.isDeleted())
                live.push_back(index);
        });
    } catch (...) {
        ListModel->setRecords(std::move(live)); // the lines found before the failure stay
        throw;
    }
    ListModel->setRecords(std::move(live));
    HideRecordButtons();
}

void TMainFM::ListBox1Click()
{
    ModificaBtn->show();
    Cancellabtn->show();
    const QByteArray token = Cp1252::encode(NumberToken());
    // The whole register is read: when two records bear the number, the last
    // in file order stays on screen.
    bool loaded = false;
    Register.ScanSlips([&](qint64) {
        if (StoredEquals(Register.CurrentSlip, SlipField::NUMERO, token)) {
            RecordToFields();
            loaded = true;
        }
    });
    // Stored words may be cut to 45 characters: show the whole words of the amount.
    if (loaded)
        ComposeAmountWords();
}

void TMainFM::ModificaBtnClick()
{
    const QString token = NumberToken();
    const qint64 n = TextToInt32(token);
    Register.ReadSlip(n);
    if (StoredEquals(Register.CurrentSlip, SlipField::NUMERO, Cp1252::encode(token))) {
        FieldsToRecord(); // STATO and NUMERO stay as read
        Register.WriteSlip(n);
        EmptyFields();
    }
    HideRecordButtons();
}

void TMainFM::CancellabtnClick()
{
    if (ShowMessage(
            DialogKind::Information,
            QStringLiteral("ATTENZIONE, siete sicuri di voler\r cancellare questo record ?")) !=
        DialogAnswer::Yes) {
        CCNR->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString token = NumberToken();
    const qint64 n = TextToInt32(token);
    Register.ReadSlip(n);
    if (StoredEquals(Register.CurrentSlip, SlipField::NUMERO, Cp1252::encode(token))) {
        Register.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        Register.WriteSlip(n);
        EmptyFields();
    }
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
    CCNR->setFocus(Qt::OtherFocusReason);
}
