#include "app/MainU.h"

#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"
#include "app/KeyCharacter.h"
#include "shell/MessageDialogs.h"
#include "app/SlipListModel.h"
#include "controls/CClock.h"
#include "controls/SlipEdit.h"
#include "controls/UpDown.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

const QColor Navy(0, 0, 128);
const QColor Lime(0, 255, 0);
const QColor Red(255, 0, 0);

// "MS Sans Serif" where it exists, else the nearest plain sans-serif face.
QFont WindowFont(int pixels, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

// The one error message for every failure once the window is created.
void ReportApplicationError(QObject*, const std::exception&)
{
    ShowMessage(DialogKind::Error,
                QStringLiteral("E' stato commesso un errore !\rChiudere e riavviare il programma"));
}

TMainFM::TMainFM(QString registerPath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Register(std::move(registerPath))
{
    setObjectName(QStringLiteral("MainFM"));
    setWindowTitle(QStringLiteral("Bollettini di conto corrente postale CH8-BIS"));
    SettingsPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Allinea.ini"));
    buildControls();
    wireEvents();
    activation_ =
        new ActivationWatcher(this, [this] { Guarded(this, [this] { FormActivate(); }); });
    Guarded(this, [this] { FormCreate(); });
}

TMainFM::~TMainFM() = default;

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

void TMainFM::buildControls()
{
    setFixedSize(507, 473);
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Navy);
    setPalette(windowPalette);
    setFont(WindowFont(11, false));

    auto makeGroup = [this](const char* name, const char* caption, QRect place) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        box->setFont(WindowFont(11, true));
        SetTextColour(box, Qt::white);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    GroupBox2 = makeGroup("GroupBox2", "INTESTATO A", QRect(8, 56, 345, 65));
    GroupBox3 = makeGroup("GroupBox3", "CAUSALE", QRect(8, 253, 337, 65));
    GroupBox1 = makeGroup("GroupBox1", "ESEGUITO DA", QRect(8, 120, 249, 129));

    auto makeEdit = [](QWidget* parent, const char* name, int left, int top, int width, int limit,
                       const char* text) {
        auto* edit = new SlipEdit(parent);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(left, top, width, 21);
        edit->setFont(WindowFont(11, true));
        SetTextColour(edit, Qt::black);
        if (limit > 0)
            edit->setTypingLimit(limit);
        edit->setText(QString::fromLatin1(text));
        return edit;
    };
    CCNR = makeEdit(this, "CCNR", 96, 8, 81, 10, "");
    IMPORTO = makeEdit(this, "IMPORTO", 304, 8, 81, 5, "00");
    CENTES = makeEdit(this, "CENTES", 408, 8, 41, 2, "00");
    IMPLETT = makeEdit(this, "IMPLETT", 112, 32, 337, 50, "");
    IMPLETT->setReadOnly(true);
    IMPLETT->setUpperCase(true);
    IMPLETT->setFocusPolicy(Qt::ClickFocus);
    INTEST1 = makeEdit(GroupBox2, "INTEST1", 8, 16, 330, 34, "");
    INTEST2 = makeEdit(GroupBox2, "INTEST2", 8, 40, 330, 34, "");
    CAUSAL1 = makeEdit(GroupBox3, "CAUSAL1", 8, 16, 313, 45, "");
    CAUSAL2 = makeEdit(GroupBox3, "CAUSAL2", 8, 40, 313, 45, "");
    ESEG1 = makeEdit(GroupBox1, "ESEG1", 8, 16, 233, 23, "");
    ESEG2 = makeEdit(GroupBox1, "ESEG2", 8, 40, 233, 23, "");
    VIA = makeEdit(GroupBox1, "VIA", 8, 64, 233, 23, "Via-");
    CAP = makeEdit(GroupBox1, "CAP", 8, 104, 57, 5, "");
    LOCAL = makeEdit(GroupBox1, "LOCAL", 88, 104, 153, 17, "");

    Edit1 = makeEdit(this, "Edit1", 359, 73, 30, 0, "15");
    Edit2 = makeEdit(this, "Edit2", 359, 97, 30, 0, "20");
    Edit3 = makeEdit(this, "Edit3", 262, 192, 33, 0, "1");
    EditC = makeEdit(this, "EditC", 352, 232, 41, 0, "");
    for (SlipEdit* edit : {Edit1, Edit2, Edit3})
        edit->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    EditC->setFont(WindowFont(11, false));
    EditC->setVisible(false);
    for (SlipEdit* edit : {Edit1, Edit2, Edit3, EditC})
        SetTextColour(edit, palette().color(QPalette::Active, QPalette::WindowText));

    // The amount and the vertical correction follow a right-to-left system.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        IMPORTO->setLayoutDirection(Qt::RightToLeft);
        Edit1->setLayoutDirection(Qt::RightToLeft);
    }

    auto makeUpDown = [this](const char* name, SlipEdit* edit, QRect place, int min, int max,
                             int increment, int position) {
        auto* upDown = new TUpDown(this);
        upDown->setObjectName(QString::fromLatin1(name));
        upDown->setGeometry(place);
        upDown->setRange(min, max);
        upDown->setIncrement(increment);
        upDown->setPosition(position);
        upDown->setAssociate(edit);
        upDown->setFocusPolicy(Qt::NoFocus);
        return upDown;
    };
    UpDown1 = makeUpDown("UpDown1", Edit1, QRect(389, 73, 16, 21), 0, 450, 5, 15);
    UpDown2 = makeUpDown("UpDown2", Edit2, QRect(389, 97, 16, 21), 0, 50, 2, 20);
    UpDown3 = makeUpDown("UpDown3", Edit3, QRect(295, 192, 16, 21), 1, 100, 1, 1);

    auto makeButton = [this](const char* name, QRect place, const char* caption,
                             const QColor& fontColour, bool tabStop, bool bold) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(place);
        button->setFont(WindowFont(11, bold));
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // Standard push buttons draw their captions in the system's button
        // text colour; the colour asked for is kept, not shown.
        button->setProperty("fontColour", fontColour);
        return button;
    };
    const QColor windowText = QColor(Qt::black);
    NUOVOBTN = makeButton("NUOVOBTN", QRect(262, 125, 75, 26), "NUOVO", windowText, true, true);
    MostraBtn = makeButton("MostraBtn", QRect(262, 157, 75, 26), "MOSTRA", Lime, false, true);
    SalvaBtn = makeButton("SalvaBtn", QRect(262, 221, 75, 26), "SALVA", Lime, false, true);
    ModificaBtn = makeButton("ModificaBtn", QRect(430, 229, 75, 26), "MODIFICA", Lime, false, true);
    Cancellabtn = makeButton("Cancellabtn", QRect(430, 261, 75, 26), "CANCELLA", Red, false, true);
    ChiudiBtn = makeButton("ChiudiBtn", QRect(430, 293, 75, 26), "CHIUDI", Lime, false, true);
    ResetBtn = makeButton("ResetBtn", QRect(360, 128, 70, 17), "Reset", windowText, false, false);
    Salvaallbtn =
        makeButton("Salvaallbtn", QRect(434, 128, 70, 17), "Salva", windowText, false, false);
    PreviewBtn =
        makeButton("PreviewBtn", QRect(360, 162, 145, 25), "PREVIEW", windowText, true, true);
    StampaBtn = makeButton("StampaBtn", QRect(360, 192, 145, 25), "STAMPA", Lime, true, true);
    INFOBTN = makeButton("INFOBTN", QRect(455, 13, 45, 35), "INFO .PDF", Red, false, true);
    INFOBTN->setToolTip(QStringLiteral("Informazioni in PDF"));

    auto makeLabel = [](QWidget* parent, const char* name, QRect place, const char* caption,
                        int pixels, bool bold) {
        auto* label = new QLabel(QString::fromUtf8(caption), parent);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(place);
        label->setFont(WindowFont(pixels, bold));
        SetTextColour(label, Qt::white);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    Label3 = makeLabel(this, "Label3", QRect(8, 0, 20, 37), "\u20ac", 32, true);
    Label1 = makeLabel(this, "Label1", QRect(35, 16, 54, 13), "sul C/Cn.", 11, true);
    Label2 = makeLabel(this, "Label2", QRect(245, 16, 41, 13), "di Euro", 11, true);
    Label25 = makeLabel(this, "Label25", QRect(392, -8, 11, 37), ",", 32, true);
    Label8 = makeLabel(this, "Label8", QRect(32, 40, 76, 13), "Impor.Lettere", 11, true);
    Label10 = makeLabel(this, "Label10", QRect(360, 56, 137, 13),
                        "-----Allineamento stampante-----", 11, false);
    Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4 = makeLabel(this, "Label4", QRect(408, 77, 96, 13), " Correzione verticale", 11, false);
    Label9 = makeLabel(this, "Label9", QRect(408, 98, 95, 13), " Correzione orizzont.", 11, false);
    Label11 = makeLabel(this, "Label11", QRect(320, 190, 37, 13), "Numero", 11, false);
    Label12 = makeLabel(this, "Label12", QRect(320, 202, 27, 13), "Copie", 11, false);
    Label6 = makeLabel(GroupBox1, "Label6", QRect(24, 88, 25, 13), "CAP", 11, true);
    Label7 = makeLabel(GroupBox1, "Label7", QRect(152, 88, 27, 13), "Città", 11, true);

    ListModel = new SlipListModel(Register, this);
    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(0, 328, 505, 145);
    ListBox1->setModel(ListModel);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setTextElideMode(Qt::ElideNone); // a line is never cut, only scrolled
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox1->setFont(WindowFont(11, true));
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    {
        QPalette listPalette = ListBox1->palette();
        listPalette.setColor(QPalette::Base, listPalette.color(QPalette::Button));
        listPalette.setColor(QPalette::Text, Navy);
        ListBox1->setPalette(listPalette);
    }

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(360, 154, 145, 5);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    {
        QPalette panelPalette = Panel1->palette();
        panelPalette.setColor(QPalette::Window, panelPalette.color(QPalette::Button));
        Panel1->setPalette(panelPalette);
    }
    Panel1->setFocusPolicy(Qt::NoFocus);

    Clock1 = new TClock(this);
    Clock1->setObjectName(QStringLiteral("Clock1"));
    Clock1->setGeometry(352, 260, 65, 57);
    Clock1->setClkArrowColor(Navy);
    Clock1->setClkFaceColor(palette().color(QPalette::Dark));
    Clock1->setSecArrow(true);
    Clock1->setDifHour(0);
    Clock1->setDifMinute(0);

    // The Tab cycle; every other control is reached with the mouse only.
    const QList<QWidget*> cycle = {CCNR,      IMPORTO,  CENTES,     INTEST1, INTEST2, CAUSAL1,
                                   CAUSAL2,   ESEG1,    ESEG2,      VIA,     CAP,     LOCAL,
                                   StampaBtn, ListBox1, PreviewBtn, Edit3,   NUOVOBTN};
    for (int i = 0; i + 1 < cycle.size(); ++i)
        setTabOrder(cycle[i], cycle[i + 1]);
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

    for (QWidget* field : {static_cast<QWidget*>(CCNR), static_cast<QWidget*>(IMPORTO),
                           static_cast<QWidget*>(CENTES), static_cast<QWidget*>(CAP),
                           static_cast<QWidget*>(INTEST1)})
        field->installEventFilter(this);
    // The words follow the amount as the user edits it.
    for (SlipEdit* amount : {IMPORTO, CENTES})
        connect(amount, &QLineEdit::textEdited, this,
                [this, amount] { Guarded(amount, [this] { ComposeAmountWords(); }); });

    // A line chosen by the user, with the mouse or the keyboard, loads its slip.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!ListBox1->selectionModel()->hasSelection())
            return;
        selectionChangedThisPress_ = true;
        Guarded(ListBox1, [this] { ListBox1Click(); });
    });
    // A press reaches the viewport before the view selects its line.
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QAbstractItemView::clicked, this, [this] {
        // A click on the line already chosen loads it again.
        if (!selectionChangedThisPress_)
            Guarded(ListBox1, [this] { ListBox1Click(); });
        selectionChangedThisPress_ = true;
    });
}

bool TMainFM::eventFilter(QObject* watched, QEvent* event)
{
    using KeyHandler = void (TMainFM::*)(QChar&);
    KeyHandler handler = nullptr;
    if (watched == CCNR)
        handler = &TMainFM::CCNRKeyPress;
    else if (watched == IMPORTO)
        handler = &TMainFM::IMPORTOKeyPress;
    else if (watched == CENTES)
        handler = &TMainFM::CENTESKeyPress;
    else if (watched == CAP)
        handler = &TMainFM::CAPKeyPress;
    // True when the key handler lets the character through.
    auto passes = [&](QChar key) {
        bool failed = true;
        Guarded(watched, [&] {
            (this->*handler)(key);
            failed = false;
        });
        return !failed && !key.isNull();
    };

    if (event->type() == QEvent::KeyPress && handler) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<QChar> typed = KeyCharacter(*keyEvent);
        // Alt with a key is a shortcut and types nothing, though X11 gives
        // it the key's text and the edit box would insert that unfiltered.
        if (!typed && !keyEvent->text().isEmpty() && keyEvent->text().front().isPrint())
            return true;
        if (typed && !passes(*typed))
            return true; // the keystroke is discarded
    } else if (event->type() == QEvent::InputMethod && handler) {
        // A character composed by an input method is typed as well.
        auto* composed = static_cast<QInputMethodEvent*>(event);
        QString kept;
        for (const QChar character : composed->commitString())
            if (passes(character))
                kept += character;
        if (kept != composed->commitString())
            composed->setCommitString(kept, composed->replacementStart(),
                                      composed->replacementLength());
    } else if (event->type() == QEvent::FocusIn && watched == INTEST1) {
        // Entered from another control, not given back with the window (after
        // a dialog, or from another application).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Guarded(INTEST1, [this] { INTEST1Enter(); });
    } else if (event->type() == QEvent::MouseButtonPress && watched == ListBox1->viewport()) {
        selectionChangedThisPress_ = false;
    }
    return QWidget::eventFilter(watched, event);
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
    Register.OpenSlipFile();
    ModificaBtn->hide();
    Cancellabtn->hide();
    InstallFailureHandler(ReportApplicationError);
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
    EndApplication();
}

void TMainFM::ChiudiBtnClick()
{
    if (ShowMessage(DialogKind::Confirmation, QStringLiteral("Volete terminare il programma ?")) ==
        DialogAnswer::Ok) {
        // Ends the event loop without closing the window: the register has
        // every record on disk already, and the system releases the file.
        EndApplication();
        return;
    }
    CCNR->setFocus(Qt::OtherFocusReason);
}

void TMainFM::INFOBTNClick()
{
    ShellOpen(QStringLiteral("leggimiprima_CH8_BIS.pdf"));
}

void ShellOpen(const QString& name)
{
    // Relative to the current directory at the time of the click; the
    // desktop's answer is not looked at.
    const QString document = name.left(800);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(document)));
}
