#pragma once

#include "app/FileChooser.h"
#include "app/HistoryRecorder.h"
#include "app/KeptWindowSize.h"
#include "app/RegisterReading.h"
#include "app/RegisterSearchRunner.h"
#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterSearch.h"

#include <QWidget>

#include <memory>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class RegisterTableModel;
class RegisterWatcher;
class SlipFile;

// The "Registro" window: every slip of the register in a table to search,
// sort, open, duplicate and restore. It follows the register on disk, whoever
// writes it, keeping the search, the order and the selection.
class RegisterWindow : public QWidget
{
    Q_OBJECT
public:
    // `file` is the register the main window works on: restoring a slip goes
    // through it. The window's size is kept in `sizesPath` (an ini file).
    RegisterWindow(SlipFile& file, QString sizesPath, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    // A search that looks at this many slips or more runs off the window's
    // thread, the window answering meanwhile (tests set less).
    static void setLongSearch(qint64 slips);
    // Whether a search uses the texts held apart once they are made, reading
    // no slip (tests turn it off to see the reading).
    static void setSearchInMemory(bool use);
    // A long search or sort is running, or a long register is still being
    // read: the rows shown are not yet all of its own, or not in its order.
    bool searching() const;

    // Reads the register again and searches anew.
    void reload();
    // Looks at the register on disk and shows what changed; the window does
    // this by itself whenever the file changes while it is shown.
    void follow();

    // Records of the rows shown and of the rows selected, in the order shown.
    const std::vector<qint64>& shownRecords() const;
    std::vector<qint64> selectedRecords() const;
    qint64 currentRecord() const; // -1 when no row is current

    // A button at the end of the row under the table, for one more action
    // on the slips; Enter in the table never presses it.
    QPushButton* addActionButton(const char* name, const QString& caption, const QString& tip);
    // The table of the slips, for the main window's batch and menu.
    QTableView* table() const { return RegistroView; }
    // "Ordina per", also the headers' menu.
    QMenu* sortMenu() const { return SortMenu; }
    // The keyboard in "Cerca", its text chosen.
    void focusSearch();

    // Asks for the file to export to or import from. Tests put their own here.
    FileChooser ChooseFile;

    // The history of the slips of this register, beside it.
    HistoryRecorder& history() { return history_; }

signals:
    // A slip to load into the main window as its list line would.
    void openRequested(qint64 record);
    // A slip to load into the main window as a new one.
    void duplicateRequested(qint64 record);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ApriBtnClick();
    void DuplicaBtnClick();
    void RipristinaBtnClick();
    void EsportaBtnClick();
    void EsportaExcelBtnClick();
    void ImportaBtnClick();
    void StoricoBtnClick();

private:
    void buildControls();
    void buildSearchRow(QBoxLayout* layout);
    void buildDatesRow(QBoxLayout* layout);
    void buildTable(QBoxLayout* layout);
    void buildActionRow(QBoxLayout* layout);
    void wireControls();
    void watchFiles();
    void search(bool mayNarrow);
    void readAside();
    void showHead();
    void showFound(const std::shared_ptr<const RegisterFound>& found);
    // The selection, the current row and the scrolling, by record: kept
    // while other rows take the place of those shown.
    struct KeptRows
    {
        std::vector<qint64> selected;
        qint64 current = -1;
        int scrolled = 0;
    };
    KeptRows keptRows() const;
    void restoreRows(const KeptRows& kept);
    void updateButtons();
    RegisterSearch currentSearch(QString* boundsProblem) const;
    void loadDates();
    void readDates(); // the model and the notices left alone
    void takeDates(RegisterReading::Dates& read);
    void watchHistory();
    void followHistory();
    void filterByDates(RegisterFound& found);

    QLineEdit* FiltroEdit = nullptr;
    QLineEdit* ImportoDa = nullptr;
    QLineEdit* ImportoA = nullptr;
    QCheckBox* CancellatiBox = nullptr;
    QTableView* RegistroView = nullptr;
    QLabel* RiepilogoLabel = nullptr;
    QPushButton* ApriBtn = nullptr;
    QPushButton* DuplicaBtn = nullptr;
    QPushButton* RipristinaBtn = nullptr;
    QLineEdit* SalvatiDa = nullptr;
    QLineEdit* SalvatiA = nullptr;
    QPushButton* EsportaBtn = nullptr;
    QPushButton* EsportaExcelBtn = nullptr;
    QPushButton* ImportaBtn = nullptr;
    QPushButton* StoricoBtn = nullptr;
    QMenu* SortMenu = nullptr;

    SlipFile& file_;
    KeptWindowSize sizes_;
    QString boundsProblem_; // why a bound of the last search was left out
    RegisterReader reader_;
    RegisterCatalogue catalogue_;
    HistoryRecorder history_;
    SlipDatesIndex dates_;
    bool datesReadSince_ = false; // since a reading aside began: newer than its dates
    RegisterTableModel* model_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    RegisterWatcher* watcher_ = nullptr;
    std::vector<RegisterWatcher*> historyWatchers_; // the history and its journal
    QTimer* sizeTimer_ = nullptr;
    std::shared_ptr<const RegisterFound> shown_; // the slips shown, in file order
    bool rowsStale_ = true;                      // the register was read again since
    RegisterSearchRunner searches_;
    RegisterReading reading_; // the first reading of a long register
    KeptRows replacing_;      // while rows sorted aside take the place of those shown
};
