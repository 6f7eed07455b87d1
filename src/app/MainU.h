#pragma once

#include "app/HistoryRecorder.h"
#include "app/ListReading.h"
#include "app/RegisterNotices.h"
#include "app/WindowSeams.h"
#include "controls/SlipGroupBox.h"
#include "controls/SlipListView.h"
#include "history/PendingPrints.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "search/PartyIndexBuilder.h"

#include <QChar>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class CalibrationSheet;
class SlipBatch;
class QPushButton;
class QFrame;
class SlipEdit;
class SlipListModel;
class TClock;
class TUpDown;
class TQRFM;
class ActivationWatcher;
class RegisterWatcher;
class JobFollower;
struct PendingPrint;
struct PrintJobState;
class PartyDropDown;
class RegisterWindow;

// The program's one working window: the thirteen slip fields, the list of
// saved slips, the register buttons, the printer alignment, the copies, the
// clock and the INFO button.
class TMainFM : public QWidget
{
    Q_OBJECT
public:
    // Lays out every control and runs FormCreate. The register is the one in
    // the current directory unless a test names another.
    explicit TMainFM(WindowSeams seams = {},
                     QString registerPath = QString::fromLatin1(SlipFile::DefaultName),
                     QWidget* parent = nullptr);
    ~TMainFM() override;

    // The hidden report form that prints and previews this window's slip;
    // it gets the window's report output.
    void setReportForm(TQRFM* form);
    ActivationWatcher& activation() { return *activation_; }
    bool partiesComplete() const { return parties_.complete(); } // the drop-downs' index
    bool listing() const { return listing_.running(); }          // a long list still read aside

    // The slip fields
    SlipEdit* CCNR;
    SlipEdit* IMPORTO;
    SlipEdit* CENTES;
    SlipEdit* IMPLETT;
    SlipEdit* INTEST1;
    SlipEdit* INTEST2;
    SlipEdit* CAUSAL1;
    SlipEdit* CAUSAL2;
    SlipEdit* ESEG1;
    SlipEdit* ESEG2;
    SlipEdit* VIA;
    SlipEdit* CAP;
    SlipEdit* LOCAL;

    // Alignment corrections, the hidden third setting and the copies
    SlipEdit* Edit1;
    SlipEdit* Edit2;
    SlipEdit* Edit3;
    SlipEdit* EditC;
    TUpDown* UpDown1;
    TUpDown* UpDown2;
    TUpDown* UpDown3;

    QPushButton* NUOVOBTN;
    QPushButton* MostraBtn;
    QPushButton* SalvaBtn;
    QPushButton* ModificaBtn;
    QPushButton* Cancellabtn;
    QPushButton* ChiudiBtn;
    QPushButton* ResetBtn;
    QPushButton* Salvaallbtn;
    QPushButton* PreviewBtn;
    QPushButton* StampaBtn;
    QPushButton* INFOBTN;
    QPushButton* RegistroBtn; // opens the register window

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label25;

    SlipGroupBox* GroupBox1;
    SlipGroupBox* GroupBox2;
    SlipGroupBox* GroupBox3;

    SlipListView* ListBox1;
    SlipListModel* ListModel;
    QFrame* Panel1;
    TClock* Clock1;

    SlipFile Register; // the register file, open from FormCreate to FormClose
    // Tells when the register changes on disk while the list shows it.
    RegisterWatcher* RegisterFollower;
    // Follows each print job to the printer; its slips go into the history
    // once the printer has printed them.
    JobFollower* JobsFollower;

    // The register window, made when first asked for; the slip list's context
    // menu; the drop-downs of payees, payers and accounts.
    RegisterWindow* RegistroFM = nullptr;
    QMenu* ListMenu = nullptr;
    PartyDropDown* INTEST1Offers = nullptr;
    PartyDropDown* ESEG1Offers = nullptr;
    PartyDropDown* CCNROffers = nullptr;

    // Form events
    void FormCreate();
    void ReportApplicationError(QObject* sender, const std::exception& failure);
    bool SlipOnScreenUnsaved() const;
    void FormShow();
    void FormActivate();
    void FormClose();

    // Start-up and shutdown
    void ChiudiBtnClick();
    void INFOBTNClick();

    // Register operations
    void SalvaBtnClick();
    void MostraBtnClick();
    void ListBox1Click();
    void ModificaBtnClick();
    void CancellabtnClick();
    void NUOVOBTNClick();

    // Finding and reusing slips
    void RegistroBtnClick(); // also Ctrl+F
    // Loads a slip as a click on its list line does (the list shown first).
    void OpenRegisterRecord(qint64 record);
    // Loads a slip as a new one: SALVA saves it with the next number.
    void DuplicateRegisterRecord(qint64 record);
    void ListBox1ContextPopup(const QPoint& at);
    // Fills the fields from the slip of a payee, payer or account chosen.
    void FillFromOffer(PartyIndex::Kind kind, const PartyIndex::Offer& offer);

    // Amount entry: key handlers may replace the character by a null one,
    // which discards the keystroke.
    void CCNRKeyPress(QChar& key);
    void IMPORTOKeyPress(QChar& key);
    void CENTESKeyPress(QChar& key);
    void CAPKeyPress(QChar& key);
    void INTEST1Enter();
    void CENTESExit();
    bool IMPORTOPaste(const QString& text);
    // Composes the words field from the amount fields whenever they change
    // (typed, NUOVO, a load); silent, and leaves the amount fields alone.
    // Figures that are no number empty it.
    void ComposeAmountWords();

    // Printer alignment, printing and preview
    void LoadCorrections();
    void ResetBtnClick();
    void SalvaallbtnClick();
    void StampaBtnClick();
    void PreviewBtnClick();

    // Many slips at once, from the register window, and the calibration
    // sheet, from the context menus: each slip printed as STAMPA would print
    // it loaded, with the corrections and the copies the window shows now.
    std::shared_ptr<SlipBatch> BatchToPrint(const std::vector<qint64>& records, QString* leftOut);
    void PrintSlips(const std::vector<qint64>& records);
    bool BlankFormAllowed();
    void PreviewSlips(const std::vector<qint64>& records);
    void PrintCalibrationSheet();
    void PreviewCalibrationSheet();
    QPushButton* SelezionaTuttiBtn = nullptr; // on the register window, once made
    QPushButton* StampaSelBtn = nullptr;
    QPushButton* AnteprimaSelBtn = nullptr;
    QMenu* RegistroMenu = nullptr;

    // Copies of the register, its history and settings ("Copia di sicurezza...",
    // "Ripristina da copia..." in the context menus) and the one kept at exit.
    void CopiaClick();
    void RipristinoCopiaClick();
    void KeepAutomaticCopy();

    // "Riepilogo": the sums of a period, from the register window.
    void RiepilogoClick();
    class SummaryWindow* RiepilogoFM = nullptr;
    // Where a copy goes or comes from; the file dialog when empty (a test sets it).
    std::function<QString(QWidget* parent, bool save, const QString& proposed)> ChooseCopyFile;

    // The slip field that shows a record field (none for STATO and NUMERO).
    SlipEdit* fieldFor(SlipField field) const;
    QString FieldShown(SlipField field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls(); // walks the table of MainControls.h
    void wireEvents();
    void wireFinding();                // register window, context menu, drop-downs
    void wireKeys();                   // a key for every button, told in its tooltip
    void wireBatch();                  // the calibration sheet in the slip list's menu
    void wireRegisterBatch();          // batch printing on the register window
    void wireCopies();                 // the copies in the slip list's menu
    void wireRegisterSummary();        // "Riepilogo..." on the register window
    void wireSummaryKey();             // and Ctrl+G on this one
    QString registerSizesPath() const; // "Registro.ini", beside the settings file
    class BackupFlow backupFlow();
    // Every slip of the batch into its history: printed (on the report's
    // printer) or saved as PDF.
    void BatchPrinted(const SlipBatch& batch);
    void BatchPrinted(const SlipBatch& batch, const QString& where, int copies, PrintKind kind);
    // `preview` is the sheet's preview window when its Stampa asks.
    void SendCalibrationSheet(CalibrationSheet& sheet, QWidget* preview);

    // Steps shared by the register operations
    int SelectedRow() const; // -1 with no line selected
    QString NumberToken() const;
    void FieldsToRecord();
    void RecordToFields();
    void EmptyFields();
    void HideRecordButtons();
    void FindPrinterWhenIdle();
    void BuildPartiesWhenIdle(); // the drop-downs' index, once the window shows
    void PartiesGrew();          // the offers shown completed
    // True, after the notice, when the register can only be read.
    bool RegisterIsReadOnly(RegisterNotices::Operation operation);
    // The live records into the list, followed from now on; a listing that
    // follows the register leaves the record buffer as it was.
    void ListSlips(SlipFile::Buffer buffer = SlipFile::Buffer::LastRecord);
    void ListAside();
    void FollowRegister(); // the list rebuilt after a change on disk
    // The labels filled from the fields as they show now; the slip they show
    // is remembered for the history of their print.
    void FillSlip();
    void PrintedInHistory(const QString& printer, int copies, PrintKind kind);
    void wireJobFollower();
    void TellSent(); // after STAMPA: where the slip went, for a moment
    static QString MainTitle()
    {
        return QStringLiteral("Bollettini di conto corrente postale CH8-BIS");
    }
    static constexpr int SentTitleMs = 8000;
    // The job just sent, followed to the printer when the print system gave
    // it a number, or into the history at once (a file).
    void FollowJob(PendingPrint job);
    void JobEnded(const PendingPrint& job, const PrintJobState& state);
    // MODIFICA's and CANCELLA's write over the loaded slip; false, after the
    // notice, when nothing was written.
    bool ReplaceLoaded(RegisterNotices::Operation operation, const std::function<void()>& edit);

    // The slip on screen since a line was loaded: its record, its number and
    // its 334 bytes as read. MODIFICA and CANCELLA write over it only while
    // the file still holds those bytes.
    struct LoadedSlip
    {
        qint64 index;
        QString number;
        SlipRecord record;
    };
    std::optional<LoadedSlip> loaded_;
    bool StillSaved(const LoadedSlip& slip); // the register holds it as read
    // The saved slip the fields were filled from, kept after MODIFICA and
    // CANCELLA are hidden (a preview, a print): a print of those fields is
    // that slip's, while they still show it.
    std::optional<LoadedSlip> onScreen_;
    // The saved slip the report's labels show since they were last filled,
    // none when they show fields typed or changed: a print from an open
    // preview prints them, whatever slip the fields hold by then.
    std::optional<LoadedSlip> onPage_;
    HistoryRecorder history_; // when each slip was saved, changed, printed

    WindowSeams seams_;
    RegisterReader partyReader_; // the drop-downs read the register on their own handle
    PartyIndexBuilder parties_;
    ListReading listing_{this};
    qint64 listMenuRecord_ = -1; // the slip whose line the menu was opened on
    TQRFM* QRFM = nullptr;
    ActivationWatcher* activation_ = nullptr;
    bool shown_ = false;
    bool pointTyped_ = false; // the keyboard came to the cents by a point
    bool printerLookedFor_ = false;
    QHash<int, QString> startTexts_; // the fields as the window opens, by SlipField
};

// Asks the desktop to open a document with its associated application;
// false when no application took it.
bool ShellOpen(const QString& name);
