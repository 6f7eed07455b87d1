#include "app/MainU.h"
#include "printing/JobFollower.h"

#include "app/EntryRule.h"
#include "app/FailureMessages.h"
#include "app/FocusEnterFilter.h"
#include "app/FocusLeaveFilter.h"
#include "app/KeyPressFilter.h"
#include "app/ListChoiceFilter.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "controls/SlipListView.h"
#include "page/AlignmentSettings.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"
#include "register/ProgramFolders.h"
#include "register/RegisterWatcher.h"
#include "shell/ActivationWatcher.h"
#include "shell/DialogFocus.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"
#include "shell/ScreenFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

// Every failure once the window is created: a known cause told as it is,
// any other with the one error message.
void TMainFM::ReportApplicationError(QObject*, const std::exception& failure)
{
    const bool slipOnScreen = SlipOnScreenUnsaved();
    const QString known = FailureMessages::Known(failure, Register.path(), slipOnScreen);
    ShowMessage(DialogKind::Error,
                known.isEmpty() ? FailureMessages::General(slipOnScreen) : known);
}

// Fields that hold something other than the saved slip they were loaded from.
bool TMainFM::SlipOnScreenUnsaved() const
{
    bool any = false;
    bool asSaved = onScreen_.has_value();
    for (SlipField field : SlipFieldsInCopyOrder()) {
        const SlipEdit* edit = fieldFor(field);
        if (!edit)
            continue;
        const QString shown = FieldShown(field);
        // The texts the window starts with are no slip of the user's.
        any = any || (!shown.trimmed().isEmpty() && shown != startTexts_.value(int(field)));
        if (asSaved && shown.trimmed() != onScreen_->record.text(field).trimmed())
            asSaved = false;
    }
    return any && !asSaved;
}

TMainFM::TMainFM(WindowSeams seams, QString registerPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Register(std::move(registerPath)), history_(Register.path()), seams_(std::move(seams)),
      partyReader_(Register.path()), parties_(Register.path(), [this] {
          QMetaObject::invokeMethod(
              this, [this] { Guarded(this, [this] { PartiesGrew(); }); }, Qt::QueuedConnection);
      })
{
    if (!seams_.endApplication)
        seams_.endApplication = [] { QCoreApplication::exit(0); };
    if (seams_.settingsPath.isEmpty())
        seams_.settingsPath = SettingsFilePath();
    setObjectName(QStringLiteral("MainFM"));
    setWindowTitle(MainTitle());
    RegisterFollower = new RegisterWatcher(Register.path(), this);
    JobsFollower = new JobFollower(Register.path(), this);
    wireJobFollower();
    buildControls();
    for (SlipField field : SlipFieldsInCopyOrder())
        startTexts_.insert(int(field), FieldShown(field));
    wireEvents();
    activation_ = new ActivationWatcher(this, [this] {
        Guarded(this, [this] { FormActivate(); });
        if (!printerLookedFor_) {
            printerLookedFor_ = true;
            FindPrinterWhenIdle();
            BuildPartiesWhenIdle();
        }
    });
    ReturnFocusAfterDialogs();
    KeepWindowsOnScreen();
    Guarded(this, [this] { FormCreate(); });
}

TMainFM::~TMainFM()
{
    // The list reads the register, a member that dies before the children.
    delete ListBox1;
    delete ListModel;
    delete RegisterFollower;
}

SlipEdit* TMainFM::fieldFor(SlipField field) const
{
    switch (field) {
    case SlipField::ESEG1:
        return ESEG1;
    case SlipField::ESEG2:
        return ESEG2;
    case SlipField::INTEST1:
        return INTEST1;
    case SlipField::INTEST2:
        return INTEST2;
    case SlipField::VIA:
        return VIA;
    case SlipField::CAP:
        return CAP;
    case SlipField::LOCAL:
        return LOCAL;
    case SlipField::CCNR:
        return CCNR;
    case SlipField::IMPORTO:
        return IMPORTO;
    case SlipField::CENTES:
        return CENTES;
    case SlipField::CAUSAL1:
        return CAUSAL1;
    case SlipField::CAUSAL2:
        return CAUSAL2;
    case SlipField::IMPLETT:
        return IMPLETT;
    case SlipField::STATO:
    case SlipField::NUMERO:
        break;
    }
    return nullptr;
}

void TMainFM::wireEvents()
{
    auto onClick = [this](QPushButton* button, void (TMainFM::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, button, handler] { Guarded(button, [&] { (this->*handler)(); }); });
    };
    onClick(NUOVOBTN, &TMainFM::NUOVOBTNClick);
    onClick(MostraBtn, &TMainFM::MostraBtnClick);
    onClick(SalvaBtn, &TMainFM::SalvaBtnClick);
    onClick(ModificaBtn, &TMainFM::ModificaBtnClick);
    onClick(Cancellabtn, &TMainFM::CancellabtnClick);
    onClick(ChiudiBtn, &TMainFM::ChiudiBtnClick);
    onClick(ResetBtn, &TMainFM::ResetBtnClick);
    onClick(Salvaallbtn, &TMainFM::SalvaallbtnClick);
    onClick(PreviewBtn, &TMainFM::PreviewBtnClick);
    onClick(StampaBtn, &TMainFM::StampaBtnClick);
    onClick(INFOBTN, &TMainFM::INFOBTNClick);

    auto onKeyPress = [this](SlipEdit* field, void (TMainFM::*handler)(QChar&)) {
        new KeyPressFilter(field, [this, handler](QChar& key) { (this->*handler)(key); });
    };
    onKeyPress(CCNR, &TMainFM::CCNRKeyPress);
    onKeyPress(IMPORTO, &TMainFM::IMPORTOKeyPress);
    onKeyPress(CENTES, &TMainFM::CENTESKeyPress);
    onKeyPress(CAP, &TMainFM::CAPKeyPress);
    // What the user brings into a slip field, by any road, is what the
    // register can store; pastes into the digit fields meet the digit filter.
    for (SlipField slipField : SlipFieldsInCopyOrder()) {
        SlipEdit* field = fieldFor(slipField);
        const bool digitsOnly = field == IMPORTO || field == CENTES || field == CAP;
        field->setEntryRule([digitsOnly](const QString& text, bool pasted) {
            return SlipEntryRefusal(text, pasted, digitsOnly);
        });
        connect(field, &SlipEdit::entryRefused, this, [field](const QString& notice) {
            Guarded(field, [&] { ShowMessage(DialogKind::Notice, notice); });
        });
    }
    new FocusLeaveFilter(CENTES, [this] { CENTESExit(); });
    IMPORTO->setPasteTaker([this](const QString& text) {
        bool taken = true; // a failure takes the paste too: nothing half entered
        Guarded(IMPORTO, [&] { taken = IMPORTOPaste(text); });
        return taken;
    });
    new FocusEnterFilter(INTEST1, [this] { INTEST1Enter(); });
    new ListChoiceFilter(ListBox1, [this] { ListBox1Click(); });
    // A list left with no line chosen (a click on its empty part, Ctrl+click,
    // Ctrl+Space) has no loaded slip to change or delete.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!ListBox1->selectionModel()->hasSelection())
            HideRecordButtons();
    });
    connect(RegisterFollower, &RegisterWatcher::Changed, this,
            [this] { Guarded(ListBox1, [this] { FollowRegister(); }); });
    wireFinding();
    wireBatch();
    wireCopies();
    wireSummaryKey();
    wireKeys();

    // The words show from their start, however long, after a load as after
    // the amount's change (a line edit would show the end it was given last).
    connect(IMPLETT, &QLineEdit::textChanged, IMPLETT, [this] { IMPLETT->setCursorPosition(0); });

    // The words follow the amount as the user edits it.
    for (SlipEdit* amount : {IMPORTO, CENTES})
        connect(amount, &QLineEdit::textEdited, this,
                [this, amount] { Guarded(amount, [this] { ComposeAmountWords(); }); });
}

void TMainFM::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        Guarded(this, [this] { FormShow(); });
        // Centred on the desktop, never above or left of its top-left corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desk = screen->availableGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(desk.center());
            move(std::max(frame.left(), desk.left()), std::max(frame.top(), desk.top()));
        }
        // Ask for the focus: without a window manager nobody else gives it,
        // and the first activation would wait for the user's first click.
        activateWindow();
    }
    QWidget::showEvent(event);
}

void TMainFM::closeEvent(QCloseEvent* event)
{
    bool closed = false;
    Guarded(this, [&] {
        FormClose();
        closed = true;
    });
    if (closed)
        event->accept();
    else
        event->ignore(); // the register would not close: the window stays
}

void TMainFM::FormCreate()
{
    QString notice;
    try {
        Register.OpenSlipFile();
        try {
            const QString aside = Register.SetTornTailAside();
            if (!aside.isEmpty())
                notice = TornTailNotice(Register.path(), aside);
        } catch (const IoError& error) {
            // Its whole records are read all the same; the tail waits for room.
            notice = TornTailKeptNotice(Register.path(), error.code());
        }
    } catch (const IoError& error) {
        // The window opens all the same; every operation tries the register
        // again, and its failures are told in Italian as any other's.
        if (error.code() == IoError::PlantedLink)
            notice = PlantedLinkNotice(Register.path());
        else
            ShowMessage(DialogKind::DefaultReport,
                        FailureMessages::OpenFailed(error, Register.path()));
    }
    if (!notice.isEmpty())
        QTimer::singleShot(0, this, [notice] { ShowMessage(DialogKind::Notice, notice); });
    ModificaBtn->hide();
    Cancellabtn->hide();
    InstallFailureHandler([this](QObject* sender, const std::exception& failure) {
        ReportApplicationError(sender, failure);
    });
}

void TMainFM::FormShow()
{
    INFOBTN->setText(QStringLiteral("INFO\n.PDF"));
}

void TMainFM::FormActivate()
{
    CCNR->setFocus(Qt::ActiveWindowFocusReason);
    MostraBtnClick();
    LoadCorrections();
}

void TMainFM::FormClose()
{
    Register.CloseSlipFile();
    seams_.endApplication();
}

void TMainFM::ChiudiBtnClick()
{
    if (ShowMessage(DialogKind::Confirmation, QStringLiteral("Volete terminare il programma ?")) ==
        DialogAnswer::Ok) {
        // Ends the event loop without closing the window: the register has
        // every record on disk already, and the system releases the file.
        seams_.endApplication();
        return;
    }
    CCNR->setFocus(Qt::OtherFocusReason);
}

void TMainFM::INFOBTNClick()
{
    // The guide of the current directory first; an installed program keeps
    // it in its shared data folder, not in the user's slip folder.
    const QString name = QStringLiteral("leggimiprima_CH8_BIS.pdf");
    const QString found =
        FindGuide(name, QDir::currentPath(), QCoreApplication::applicationDirPath());
    if (found.isEmpty()) {
        QStringList places;
        for (const QString& place :
             GuidePlaces(name, QDir::currentPath(), QCoreApplication::applicationDirPath()))
            places << QDir::toNativeSeparators(place);
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La guida %1 non si trova. Il programma la cerca, in "
                                   "quest'ordine, in:\r%2\rCopiatela in uno di questi posti, o "
                                   "reinstallate il programma.")
                        .arg(name, places.join(QLatin1Char('\r'))));
        return;
    }
    if (!ShellOpen(found))
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La guida %1 non si è potuta aprire: manca un programma per "
                                   "leggere i file PDF, o il sistema non sa quale usare.\r"
                                   "Installatene uno (per esempio un lettore di documenti) e "
                                   "riprovate, o aprite la guida da sé.")
                        .arg(QDir::toNativeSeparators(found)));
}

bool ShellOpen(const QString& name)
{
    // Relative to the current directory at the time of the click.
    const QString document = name.left(800);
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(document)));
}
