#include "app/RegisterWindow.h"

#include "amount/ItalianAmount.h"
#include "app/ExportFlow.h"
#include "app/HistoryFlow.h"
#include "app/ImportFlow.h"
#include "app/KeptWindowSize.h"
#include "app/RegisterSortMenu.h"
#include "app/RegisterTableModel.h"
#include "app/RestoreFlow.h"
#include "app/SavedDayBounds.h"
#include "app/SlipCount.h"
#include "register/RegisterWatcher.h"
#include "register/SlipFile.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

void MarkDay(QLineEdit* edit, bool ok)
{
    // Starts from the parent's palette, not the field's own: the red of an earlier call would
    // otherwise stay after the text was put right.
    QPalette palette = edit->parentWidget()->palette();
    if (!ok)
        palette.setColor(QPalette::Base, QColor(255, 210, 210));
    edit->setPalette(palette);
    edit->setToolTip(ok ? QStringLiteral("Giorno di salvataggio, per esempio 01/03/2026")
                        : QStringLiteral("Non è un giorno: scrivere per esempio 01/03/2026"));
}

// A bound that is no amount is shown in red and says why; the search
// leaves it out.
void MarkBound(QLineEdit* edit, const QString& problem)
{
    QPalette palette = edit->parentWidget()->palette();
    if (!problem.isEmpty())
        palette.setColor(QPalette::Base, QColor(255, 210, 210));
    edit->setPalette(palette);
    edit->setToolTip(problem.isEmpty() ? QStringLiteral("Importo in euro, per esempio 1.234,56")
                                       : problem);
}

// "Importo da «12.50» ha il punto prima dei centesimi…", or nothing.
QString BoundProblem(const QString& name, const QString& text, const AmountReading& reading)
{
    if (reading.problem.isEmpty())
        return {};
    return QStringLiteral("%1 «%2» %3: il filtro non ne tiene conto")
        .arg(name, text.trimmed(), reading.problem);
}

// A button of the window's rows, never pressed by Enter: Enter in the table
// opens the slip chosen.
QPushButton* AddButton(QWidget* window, QBoxLayout* row, const char* name, const QString& caption,
                       const QString& tip)
{
    auto* button = new QPushButton(caption, window);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

RegisterWindow::RegisterWindow(SlipFile& file, QString sizesPath, QWidget* parent)
    : QWidget(parent, Qt::Window), ChooseFile(AskSheetFile), file_(file),
      sizes_(std::move(sizesPath)), reader_(file.path()), history_(file.path()),
      searches_(
          this, reader_, catalogue_,
          {.narrow = [this](RegisterFound& found) { filterByDates(found); },
           .show = [this](const std::shared_ptr<const RegisterFound>& found) { showFound(found); },
           .started = [this] { RiepilogoLabel->setText(QStringLiteral("Ricerca in corso…")); },
           .again = [this] { search(true); },
           .held = [this] { return model_ ? model_->columnRanks() : nullptr; }}),
      reading_(this, {.dates = [this](RegisterReading::Dates& read) { takeDates(read); },
                      .taken =
                          [this](const RegisterCatalogue& read) {
                              catalogue_ = read; // shares its tables
                              model_->registerRead();
                          },
                      .settled =
                          [this] {
                              rowsStale_ = true;
                              search(false);
                              follow(); // what changed while it was read
                          }})
{
    setObjectName(QStringLiteral("RegistroFM"));
    setWindowTitle(QStringLiteral("Registro"));
    buildControls();
    resize(sizes_.kept(screen()));
    Guarded(this, [this] { reload(); });
}

bool RegisterWindow::searching() const
{
    return searches_.running() || reading_.running() || model_->sorting();
}

void RegisterWindow::setLongSearch(qint64 slips)
{
    RegisterSearchRunner::setLongSearch(slips);
}

void RegisterWindow::setSearchInMemory(bool use)
{
    RegisterSearchRunner::setSearchInMemory(use);
}

// The search and the reading under way run on copies of their own: they are
// only waited for.
RegisterWindow::~RegisterWindow() = default;

QPushButton* RegisterWindow::addActionButton(const char* name, const QString& caption,
                                             const QString& tip)
{
    return AddButton(this, actions_, name, caption, tip);
}

// Every underlined letter is the window's only one, the batch buttons' (t, s,
// n) included: two captions on one letter take turns at the focus and press
// nothing.
void RegisterWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    buildSearchRow(layout);
    buildDatesRow(layout);
    buildTable(layout);
    buildActionRow(layout);
    wireControls();
    watchFiles();
    updateButtons();
}

// Words, amount bounds and the deleted slips.
void RegisterWindow::buildSearchRow(QBoxLayout* layout)
{
    auto* searchRow = new QHBoxLayout;
    layout->addLayout(searchRow);

    auto* label = new QLabel(QStringLiteral("&Cerca:"), this);
    FiltroEdit = new QLineEdit(this);
    FiltroEdit->setObjectName(QStringLiteral("FiltroEdit"));
    FiltroEdit->setPlaceholderText(QStringLiteral("parole in qualunque campo"));
    FiltroEdit->setClearButtonEnabled(true);
    label->setBuddy(FiltroEdit);
    searchRow->addWidget(label);
    searchRow->addWidget(FiltroEdit, 1);

    auto* fromLabel = new QLabel(QStringLiteral("Importo &da"), this);
    ImportoDa = new QLineEdit(this);
    ImportoDa->setObjectName(QStringLiteral("ImportoDa"));
    fromLabel->setBuddy(ImportoDa);
    auto* toLabel = new QLabel(QStringLiteral("&a"), this);
    ImportoA = new QLineEdit(this);
    ImportoA->setObjectName(QStringLiteral("ImportoA"));
    toLabel->setBuddy(ImportoA);
    for (QLineEdit* bound : {ImportoDa, ImportoA}) {
        bound->setMaximumWidth(110);
        bound->setAlignment(Qt::AlignRight);
        MarkBound(bound, QString());
    }
    searchRow->addWidget(fromLabel);
    searchRow->addWidget(ImportoDa);
    searchRow->addWidget(toLabel);
    searchRow->addWidget(ImportoA);

    CancellatiBox = new QCheckBox(QStringLiteral("&Mostra cancellati"), this);
    CancellatiBox->setObjectName(QStringLiteral("CancellatiBox"));
    searchRow->addWidget(CancellatiBox);
}

// The days the slips were saved, and the spreadsheets in and out.
void RegisterWindow::buildDatesRow(QBoxLayout* layout)
{
    auto* datesRow = new QHBoxLayout;
    layout->addLayout(datesRow);
    auto* savedLabel = new QLabel(QStringLiteral("Sal&vati dal"), this);
    SalvatiDa = new QLineEdit(this);
    SalvatiDa->setObjectName(QStringLiteral("SalvatiDa"));
    savedLabel->setBuddy(SalvatiDa);
    auto* untilLabel = new QLabel(QStringLiteral("a&l"), this);
    SalvatiA = new QLineEdit(this);
    SalvatiA->setObjectName(QStringLiteral("SalvatiA"));
    untilLabel->setBuddy(SalvatiA);
    for (QLineEdit* day : {SalvatiDa, SalvatiA}) {
        day->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
        day->setMaximumWidth(110);
        MarkDay(day, true);
    }
    datesRow->addWidget(savedLabel);
    datesRow->addWidget(SalvatiDa);
    datesRow->addWidget(untilLabel);
    datesRow->addWidget(SalvatiA);
    datesRow->addStretch(1);
    // Spreadsheets in and out, beside the dates they carry.
    const auto fileButton = [&](const char* name, const QString& caption, const QString& tip) {
        return AddButton(this, datesRow, name, caption, tip);
    };
    EsportaBtn = fileButton("EsportaBtn", QStringLiteral("&Esporta CSV..."),
                            QStringLiteral("Scrive i bollettini mostrati (o i selezionati) in un "
                                           "foglio CSV"));
    EsportaExcelBtn =
        fileButton("EsportaExcelBtn", QStringLiteral("Esporta E&xcel..."),
                   QStringLiteral("Scrive i bollettini mostrati (o i selezionati) in una cartella "
                                  "di Excel, con conti, CAP e centesimi come testo"));
    ImportaBtn = fileButton("ImportaBtn", QStringLiteral("&Importa CSV..."),
                            QStringLiteral("Aggiunge al registro i bollettini di un foglio CSV"));
}

void RegisterWindow::buildTable(QBoxLayout* layout)
{
    model_ = new RegisterTableModel(reader_, catalogue_, this);
    RegistroView = new QTableView(this);
    RegistroView->setObjectName(QStringLiteral("RegistroView"));
    RegistroView->setModel(model_);
    RegistroView->setSelectionBehavior(QAbstractItemView::SelectRows);
    RegistroView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RegistroView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RegistroView->setWordWrap(false);
    RegistroView->setAlternatingRowColors(true);
    RegistroView->verticalHeader()->hide();
    // Fixed row heights: the view never asks a million rows for their size.
    RegistroView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RegistroView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = RegistroView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(true);
    const int widths[RegisterTableModel::ColumnCount] = {60,  90, 90,  200, 220, 180,
                                                         150, 55, 120, 120, 120};
    // No narrower than its title, whatever the face and the scale.
    for (int column = 0; column < RegisterTableModel::ColumnCount; ++column)
        RegistroView->setColumnWidth(column,
                                     std::max(widths[column], header->sectionSizeHint(column)));
    RegistroView->installEventFilter(this);
    // Tab goes on to the buttons: the table is one stop, walked with the arrows.
    RegistroView->setTabKeyNavigation(false);
    SortMenu = NewSortMenu(RegistroView);
    layout->addWidget(RegistroView, 1);
}

void RegisterWindow::buildActionRow(QBoxLayout* layout)
{
    // The summary on a line of its own above the buttons, which need the
    // whole width on a narrow screen; wrapped where even that is too narrow,
    // never widening the window (Ripristina shown).
    RiepilogoLabel = new QLabel(this);
    RiepilogoLabel->setObjectName(QStringLiteral("RiepilogoLabel"));
    RiepilogoLabel->setWordWrap(true);
    layout->addWidget(RiepilogoLabel);
    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    bottom->addStretch(1);
    actions_ = new QHBoxLayout;
    actions_->setObjectName(QStringLiteral("AzioniRow"));
    bottom->addLayout(actions_);
    ApriBtn =
        addActionButton("ApriBtn", QStringLiteral("A&pri"),
                        QStringLiteral("Carica il bollettino nella finestra principale (Invio)"));
    DuplicaBtn =
        addActionButton("DuplicaBtn", QStringLiteral("D&uplica"),
                        QStringLiteral("Carica il bollettino come nuovo: SALVA lo salva con "
                                       "un nuovo numero"));
    RipristinaBtn = addActionButton("RipristinaBtn", QStringLiteral("&Ripristina"),
                                    QStringLiteral("Riporta in vita il bollettino cancellato"));
    StoricoBtn = addActionButton("StoricoBtn", QStringLiteral("St&orico..."),
                                 QStringLiteral("Quando il bollettino è stato salvato, modificato, "
                                                "stampato"));
}

void RegisterWindow::wireControls()
{
    QHeaderView* header = RegistroView->horizontalHeader();
    auto guarded = [this](void (RegisterWindow::*handler)()) {
        return [this, handler] { Guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(ApriBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::ApriBtnClick));
    connect(DuplicaBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::DuplicaBtnClick));
    connect(RipristinaBtn, &QPushButton::clicked, this,
            guarded(&RegisterWindow::RipristinaBtnClick));
    connect(StoricoBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::StoricoBtnClick));
    connect(EsportaBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::EsportaBtnClick));
    connect(EsportaExcelBtn, &QPushButton::clicked, this,
            guarded(&RegisterWindow::EsportaExcelBtnClick));
    connect(ImportaBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::ImportaBtnClick));
    for (QLineEdit* day : {SalvatiDa, SalvatiA})
        connect(day, &QLineEdit::textChanged, this,
                [this] { Guarded(this, [this] { search(false); }); });
    connect(RegistroView, &QAbstractItemView::doubleClicked, this,
            guarded(&RegisterWindow::ApriBtnClick));
    connect(FiltroEdit, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { search(true); }); });
    for (QLineEdit* bound : {ImportoDa, ImportoA})
        connect(bound, &QLineEdit::textChanged, this,
                [this] { Guarded(this, [this] { search(false); }); });
    connect(CancellatiBox, &QCheckBox::toggled, this,
            [this] { Guarded(this, [this] { search(false); }); });
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                Guarded(this, [&] { model_->sort(column, order); });
            });
    // A long sort ends later, aside: the current slip in sight once sorted.
    connect(model_, &RegisterTableModel::sortShown, this, [this] {
        if (RegistroView->currentIndex().isValid())
            RegistroView->scrollTo(RegistroView->currentIndex());
        updateButtons();
    });
    connect(model_, &RegisterTableModel::rowsAboutToBeReplaced, this,
            [this] { replacing_ = keptRows(); });
    connect(model_, &RegisterTableModel::rowsReplaced, this,
            [this] { Guarded(this, [this] { restoreRows(replacing_); }); });
    connect(RegistroView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });
    connect(RegistroView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });
}

// The register, and the history with its journal, followed on disk.
void RegisterWindow::watchFiles()
{
    watcher_ = new RegisterWatcher(file_.path(), this);
    connect(watcher_, &RegisterWatcher::Changed, this,
            [this] { Guarded(this, [this] { follow(); }); });
    // A print changes the history alone, and a committed event its journal
    // first: the dates follow both, whichever window or program wrote them.
    const QString history = history_.history().path();
    for (const QString& path : {history, history + QStringLiteral("-wal")}) {
        auto* watcher = new RegisterWatcher(path, this);
        connect(watcher, &RegisterWatcher::Changed, this,
                [this] { Guarded(this, [this] { followHistory(); }); });
        historyWatchers_.push_back(watcher);
    }
    sizeTimer_ = new QTimer(this);
    sizeTimer_->setSingleShot(true);
    sizeTimer_->setInterval(300);
    connect(sizeTimer_, &QTimer::timeout, this, [this] { sizes_.save(size()); });
}

RegisterSearch RegisterWindow::currentSearch(QString* boundsProblem) const
{
    RegisterSearch search;
    search.words = SlipMatcher(FiltroEdit->text());
    const AmountReading from = ReadAmountOrSpreadsheet(ImportoDa->text());
    const AmountReading to = ReadAmountOrSpreadsheet(ImportoA->text());
    search.fromCents = from.cents;
    search.toCents = to.cents;
    search.withDeleted = CancellatiBox->isChecked();
    const QString fromProblem = BoundProblem(QStringLiteral("Importo da"), ImportoDa->text(), from);
    const QString toProblem = BoundProblem(QStringLiteral("Importo a"), ImportoA->text(), to);
    MarkBound(ImportoDa, fromProblem);
    MarkBound(ImportoA, toProblem);
    if (boundsProblem) {
        *boundsProblem = fromProblem.isEmpty() ? toProblem : fromProblem;
        if (search.words.wasCut()) {
            const QString cut = QStringLiteral("Cerca tiene conto solo dei primi %1 caratteri del "
                                               "testo")
                                    .arg(SlipMatcher::MostCharacters);
            *boundsProblem =
                boundsProblem->isEmpty() ? cut : cut + QStringLiteral(". ") + *boundsProblem;
        }
    }
    return search;
}

void RegisterWindow::reload()
{
    if (isVisible())
        watcher_->Watch();
    watchHistory(); // from the first reading: the window shows just after
    if (reading_.running())
        return; // what the reading under way finds is followed once it ends
    if (catalogue_.size() == 0 && reader_.count() >= RegisterSearchRunner::longSearch()) {
        readAside();
        return;
    }
    RegisterReading::ReadAlongside(catalogue_, reader_, [this] { readDates(); });
    model_->registerRead();
    model_->setDates(&dates_);
    if (isVisible())
        history_.tellNotice();
    rowsStale_ = true; // every row read anew
    search(false);
}

void RegisterWindow::readDates()
{
    if (history_.lent())
        return; // an import writes the history: its dates are read once it ends
    datesReadSince_ = true;
    if (!dates_.load(history_.history()))
        dates_.clear(); // an unreadable history leaves the dates empty
}

// The dates are read with the register: the history changes with it, and
// with every print.
void RegisterWindow::loadDates()
{
    readDates();
    model_->setDates(&dates_);
    if (isVisible())
        history_.tellNotice();
}

// The dates read aside with a long register, unless the window has read
// newer ones since.
void RegisterWindow::takeDates(RegisterReading::Dates& read)
{
    if (std::exchange(datesReadSince_, true))
        return;
    if (read.ok)
        dates_ = std::move(read.index);
    else
        dates_.clear(); // an unreadable history leaves the dates empty
    model_->setDates(&dates_);
    if (!read.notice.isEmpty() && isVisible())
        ShowMessage(DialogKind::Notice, read.notice);
}

void RegisterWindow::filterByDates(RegisterFound& found)
{
    const DayBound from = ParseDay(SalvatiDa->text());
    const DayBound to = ParseDay(SalvatiA->text());
    MarkDay(SalvatiDa, from.ok);
    MarkDay(SalvatiA, to.ok);
    KeepSavedBetween(found, from, to, dates_, reader_, catalogue_);
}

void RegisterWindow::watchHistory()
{
    for (RegisterWatcher* watcher : historyWatchers_)
        watcher->Watch();
}

// The register itself is not read again: the catalogue stays, and only the dates and what depends
// on them are renewed. search(false) drops the earlier results, which were filtered by the former
// dates.
void RegisterWindow::followHistory()
{
    if (isVisible())
        watchHistory(); // before reading, as for the register
    loadDates();
    rowsStale_ = true; // sorted or filtered by a date, the rows may change
    search(false);
}

// A long register read the first time: searches asked for meanwhile wait
// for it.
void RegisterWindow::readAside()
{
    showHead();
    datesReadSince_ = false;
    reading_.start(file_.path());
}

// The live slips of the register's first block, in file order, as the
// whole list begins when no search and no order is set.
void RegisterWindow::showHead()
{
    model_->setRecords(RegisterReading::Head(reader_));
    RiepilogoLabel->setText(QStringLiteral("Lettura del registro in corso…"));
    updateButtons();
}

void RegisterWindow::follow()
{
    if (reading_.running())
        return; // followed once the reading ends
    bool datesStale = false;
    if (isVisible()) {
        watcher_->Watch(); // before reading: a change made meanwhile is told too
        // Shown again: what was printed while the window was hidden is read now.
        datesStale = !historyWatchers_.front()->watching();
    }
    const bool changed = catalogue_.follow(reader_);
    if (!changed && !datesStale)
        return;
    if (isVisible())
        watchHistory();
    loadDates();
    if (changed) {
        model_->registerRead();
        model_->forgetTexts();
    }
    rowsStale_ = true; // the same slips may sort otherwise now
    search(false);
}

void RegisterWindow::search(bool mayNarrow)
{
    searches_.outdate();
    if (reading_.running())
        return; // searched once the register is read
    searches_.run(currentSearch(&boundsProblem_), mayNarrow);
}

RegisterWindow::KeptRows RegisterWindow::keptRows() const
{
    return {selectedRecords(), currentRecord(), RegistroView->verticalScrollBar()->value()};
}

void RegisterWindow::restoreRows(const KeptRows& kept)
{
    std::unordered_map<qint64, bool> wanted;
    for (qint64 record : kept.selected)
        wanted.emplace(record, true);
    if (kept.current >= 0)
        wanted.emplace(kept.current, false);
    QItemSelection selection;
    QModelIndex currentIndex;
    if (!wanted.empty()) {
        // A bit a record first: millions of rows pass in a few milliseconds.
        const std::vector<qint64>& rows = model_->records();
        qint64 top = 0;
        for (const auto& [record, selected] : wanted)
            top = std::max(top, record);
        std::vector<bool> marked(std::size_t(top) + 1);
        for (const auto& [record, selected] : wanted)
            if (record >= 0)
                marked[std::size_t(record)] = true;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const qint64 record = rows[row];
            if (record < 0 || record > top || !marked[std::size_t(record)])
                continue;
            if (wanted.at(record))
                selection.select(model_->index(int(row), 0),
                                 model_->index(int(row), RegisterTableModel::ColumnCount - 1));
            if (record == kept.current)
                currentIndex = model_->index(int(row), 0);
        }
    }
    QItemSelectionModel* selectionModel = RegistroView->selectionModel();
    if (currentIndex.isValid())
        selectionModel->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    RegistroView->verticalScrollBar()->setValue(kept.scrolled);
    updateButtons();
}

void RegisterWindow::showFound(const std::shared_ptr<const RegisterFound>& found)
{
    // Selection, current row and scrolling are kept by record, not by row.
    const KeptRows kept = keptRows();

    // A letter that leaves the same slips redraws nothing.
    if (rowsStale_ || !shown_ || shown_->records != found->records) {
        rowsStale_ = false;
        model_->setRecords({found, &found->records}); // shared, not copied
    }
    shown_ = found;
    restoreRows(kept);

    const qint64 shown = qint64(found->records.size());
    QString summary = SlipsText(shown);
    // Deleted slips pay nothing: the total is the live ones', and what the
    // deleted ones hold is said apart.
    if (found->deleted > 0)
        summary += found->deleted == 1 ? QStringLiteral(" (1 cancellato)")
                                       : QStringLiteral(" (%1 cancellati)").arg(found->deleted);
    summary += QStringLiteral(", totale \u20ac %1").arg(FormatAmount(found->total.liveCents));
    if (found->deleted > 0)
        summary += QStringLiteral(", nei cancellati \u20ac %1")
                       .arg(FormatAmount(found->total.deletedCents));
    if (!boundsProblem_.isEmpty())
        summary += QStringLiteral(". ") + boundsProblem_;
    RiepilogoLabel->setText(summary);
    updateButtons();
}

const std::vector<qint64>& RegisterWindow::shownRecords() const
{
    return model_->records();
}

std::vector<qint64> RegisterWindow::selectedRecords() const
{
    // selectedRows() promises no order. Sorted by row, the records come out as the table shows
    // them, and an export of the selection is handed that order.
    QModelIndexList rows = RegistroView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<qint64> records;
    records.reserve(std::size_t(rows.size()));
    for (const QModelIndex& row : rows)
        records.push_back(model_->recordAt(row.row()));
    return records;
}

qint64 RegisterWindow::currentRecord() const
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
    return current.isValid() ? model_->recordAt(current.row()) : -1;
}

// Goes by the current row, not by the selection. Opening needs a slip that is not deleted and
// restoring a deleted one, while duplicating and the history take either. The restore button is
// hidden unless deleted slips are asked for.
void RegisterWindow::updateButtons()
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
    const bool any = current.isValid();
    const bool deleted = any && model_->isDeletedRow(current.row());
    ApriBtn->setEnabled(any && !deleted);
    DuplicaBtn->setEnabled(any);
    StoricoBtn->setEnabled(any);
    RipristinaBtn->setEnabled(deleted);
    RipristinaBtn->setVisible(CancellatiBox->isChecked());
}

void RegisterWindow::ApriBtnClick()
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
    // Tested here as well as in updateButtons(), because Enter and a double click in the table
    // come this way without passing the button.
    if (!current.isValid() || model_->isDeletedRow(current.row()))
        return;
    emit openRequested(model_->recordAt(current.row()));
}

void RegisterWindow::DuplicaBtnClick()
{
    const qint64 record = currentRecord();
    if (record >= 0)
        emit duplicateRequested(record);
}

void RegisterWindow::RipristinaBtnClick()
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
    if (!current.isValid() || !model_->isDeletedRow(current.row()))
        return;
    RestoreFlow(file_, reader_, history_, [this] { follow(); })
        .run(model_->recordAt(current.row()),
             model_->data(model_->index(current.row(), 0)).toString());
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RegistroView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad. The true returned below
        // keeps the key from going on to the view.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(this, [this] { ApriBtnClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    // Qt already counts the window as visible when this event arrives, so follow() starts the
    // watchers that hideEvent() stopped and reads what was missed in between.
    Guarded(this, [this] { follow(); });
    QWidget::showEvent(event);
}

void RegisterWindow::hideEvent(QHideEvent* event)
{
    watcher_->Stop();
    for (RegisterWatcher* watcher : historyWatchers_)
        watcher->Stop();
    sizes_.save(size());
    QWidget::hideEvent(event);
}

// Esc closes the window, as it closes a dialog: with no window manager there
// is no close box, and the window covers the slip's fields. The window it was
// opened from takes the keyboard back, in the field it was left in, where no
// window manager would give it.
void RegisterWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Hides the window first, which runs hideEvent() with its saving of the size, and only
        // then is the opener activated.
        close();
        QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
        if (opener && opener->isVisible())
            opener->activateWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RegisterWindow::resizeEvent(QResizeEvent* event)
{
    // Each resize starts the 300 ms over, so dragging the frame writes the size once it pauses and
    // not at every step. A resize made while the window is hidden, such as the constructor's,
    // starts no timer.
    if (isVisible())
        sizeTimer_->start();
    QWidget::resizeEvent(event);
}

void RegisterWindow::StoricoBtnClick()
{
    const qint64 record = currentRecord();
    if (record >= 0)
        HistoryFlow(this, reader_, history_).show(record);
}

void RegisterWindow::EsportaBtnClick()
{
    ExportFlow(this, reader_, catalogue_, dates_, file_.path(), ChooseFile)
        .run(false, shownRecords(), selectedRecords());
}

void RegisterWindow::EsportaExcelBtnClick()
{
    ExportFlow(this, reader_, catalogue_, dates_, file_.path(), ChooseFile)
        .run(true, shownRecords(), selectedRecords());
}

void RegisterWindow::ImportaBtnClick()
{
    ImportFlow(this, file_, reader_, history_, ChooseFile, [this] { reload(); }).run();
}

void RegisterWindow::focusSearch()
{
    FiltroEdit->setFocus(Qt::ShortcutFocusReason);
    FiltroEdit->selectAll();
}
