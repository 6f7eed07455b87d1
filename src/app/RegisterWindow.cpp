#include "app/RegisterWindow.h"

#include "app/RegisterTableModel.h"
#include "register/RegisterWatcher.h"
#include "register/SlipAmount.h"
#include "register/SlipFile.h"
#include "register/SlipRestore.h"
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
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <unordered_map>

namespace {

const QSize DefaultSize(900, 520);

bool SameBounds(const RegisterSearch& a, const RegisterSearch& b)
{
    return a.fromCents == b.fromCents && a.toCents == b.toCents && a.withDeleted == b.withDeleted;
}

void MarkBound(QLineEdit* edit, bool ok)
{
    QPalette palette = edit->parentWidget()->palette();
    if (!ok)
        palette.setColor(QPalette::Base, QColor(255, 210, 210));
    edit->setPalette(palette);
    edit->setToolTip(ok ? QStringLiteral("Importo in euro, per esempio 1.234,56")
                        : QStringLiteral("Non è un importo: scrivere per esempio 1.234,56"));
}

} // namespace

RegisterWindow::RegisterWindow(SlipFile& file, QString sizesPath, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(file), sizesPath_(std::move(sizesPath)),
      reader_(file.path())
{
    setObjectName(QStringLiteral("RegistroFM"));
    setWindowTitle(QStringLiteral("Registro"));
    buildControls();
    QSize kept = DefaultSize;
    if (!sizesPath_.isEmpty())
        kept = QSettings(sizesPath_, QSettings::IniFormat)
                   .value(QStringLiteral("Registro/Dimensioni"), DefaultSize)
                   .toSize();
    resize(kept.isValid() && !kept.isEmpty() ? kept.boundedTo(QSize(4000, 3000)) : DefaultSize);
    Guarded(this, [this] { reload(); });
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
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
        MarkBound(bound, true);
    }
    searchRow->addWidget(fromLabel);
    searchRow->addWidget(ImportoDa);
    searchRow->addWidget(toLabel);
    searchRow->addWidget(ImportoA);

    CancellatiBox = new QCheckBox(QStringLiteral("Mostra &cancellati"), this);
    CancellatiBox->setObjectName(QStringLiteral("CancellatiBox"));
    searchRow->addWidget(CancellatiBox);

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
    const int widths[RegisterColumnCount] = {60, 90, 90, 200, 220, 180, 150, 55, 120};
    for (int column = 0; column < RegisterColumnCount; ++column)
        RegistroView->setColumnWidth(column, widths[column]);
    RegistroView->installEventFilter(this);
    layout->addWidget(RegistroView, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    RiepilogoLabel = new QLabel(this);
    RiepilogoLabel->setObjectName(QStringLiteral("RiepilogoLabel"));
    bottom->addWidget(RiepilogoLabel, 1);
    actions_ = new QHBoxLayout;
    actions_->setObjectName(QStringLiteral("AzioniRow"));
    bottom->addLayout(actions_);
    auto makeButton = [this](const char* name, const QString& caption, const QString& tip) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        button->setAutoDefault(false);
        actions_->addWidget(button);
        return button;
    };
    ApriBtn = makeButton("ApriBtn", QStringLiteral("A&pri"),
                         QStringLiteral("Carica il bollettino nella finestra principale (Invio)"));
    DuplicaBtn = makeButton("DuplicaBtn", QStringLiteral("D&uplica"),
                            QStringLiteral("Carica il bollettino come nuovo: SALVA lo salva con "
                                           "un nuovo numero"));
    RipristinaBtn = makeButton("RipristinaBtn", QStringLiteral("&Ripristina"),
                               QStringLiteral("Riporta in vita il bollettino cancellato"));

    auto guarded = [this](void (RegisterWindow::*handler)()) {
        return [this, handler] { Guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(ApriBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::ApriBtnClick));
    connect(DuplicaBtn, &QPushButton::clicked, this, guarded(&RegisterWindow::DuplicaBtnClick));
    connect(RipristinaBtn, &QPushButton::clicked, this,
            guarded(&RegisterWindow::RipristinaBtnClick));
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
                Guarded(this, [&] {
                    const qint64 current = currentRecord();
                    model_->sort(column, order);
                    if (current >= 0)
                        RegistroView->scrollTo(RegistroView->currentIndex());
                });
            });
    connect(RegistroView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });
    connect(RegistroView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateButtons(); });

    watcher_ = new RegisterWatcher(file_.path(), this);
    connect(watcher_, &RegisterWatcher::Changed, this,
            [this] { Guarded(this, [this] { follow(); }); });
    sizeTimer_ = new QTimer(this);
    sizeTimer_->setSingleShot(true);
    sizeTimer_->setInterval(300);
    connect(sizeTimer_, &QTimer::timeout, this, [this] { saveSize(); });
    updateButtons();
}

RegisterSearch RegisterWindow::currentSearch(bool* boundsOk) const
{
    RegisterSearch search;
    search.words = SlipMatcher(FiltroEdit->text());
    const SlipAmount::Bound from = SlipAmount::parseBound(ImportoDa->text());
    const SlipAmount::Bound to = SlipAmount::parseBound(ImportoA->text());
    // A bound that is no amount is shown in red and left out of the search.
    search.fromCents = from.cents;
    search.toCents = to.cents;
    search.withDeleted = CancellatiBox->isChecked();
    MarkBound(ImportoDa, from.ok);
    MarkBound(ImportoA, to.ok);
    if (boundsOk)
        *boundsOk = from.ok && to.ok;
    return search;
}

void RegisterWindow::reload()
{
    if (isVisible())
        watcher_->Watch();
    catalogue_.load(reader_);
    search(false);
}

void RegisterWindow::follow()
{
    if (isVisible())
        watcher_->Watch(); // before reading: a change made meanwhile is told too
    if (catalogue_.follow(reader_)) {
        model_->forgetTexts();
        search(false);
    }
}

void RegisterWindow::search(bool mayNarrow)
{
    const RegisterSearch wanted = currentSearch(nullptr);
    const bool narrow = mayNarrow && searched_ && SameBounds(wanted, lastSearch_) &&
                        wanted.words.narrows(lastSearch_.words);
    RegisterFound found = FindSlips(reader_, catalogue_, wanted, narrow ? &lastFound_ : nullptr);
    lastSearch_ = wanted;
    searched_ = true;
    showFound(std::move(found));
}

void RegisterWindow::showFound(RegisterFound found)
{
    // Selection, current row and scrolling are kept by record, not by row.
    const std::vector<qint64> selected = selectedRecords();
    const qint64 current = currentRecord();
    const int scrolled = RegistroView->verticalScrollBar()->value();

    lastFound_ = found.records;
    model_->setRecords(std::move(found.records));

    std::unordered_map<qint64, bool> wanted;
    for (qint64 record : selected)
        wanted.emplace(record, true);
    if (current >= 0)
        wanted.emplace(current, false);
    QItemSelection selection;
    QModelIndex currentIndex;
    if (!wanted.empty()) {
        const std::vector<qint64>& rows = model_->records();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const auto it = wanted.find(rows[row]);
            if (it == wanted.end())
                continue;
            if (it->second)
                selection.select(model_->index(int(row), 0),
                                 model_->index(int(row), RegisterColumnCount - 1));
            if (rows[row] == current)
                currentIndex = model_->index(int(row), 0);
        }
    }
    QItemSelectionModel* selectionModel = RegistroView->selectionModel();
    if (currentIndex.isValid())
        selectionModel->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    RegistroView->verticalScrollBar()->setValue(scrolled);

    const qint64 shown = qint64(model_->records().size());
    QString summary =
        shown == 1 ? QStringLiteral("1 bollettino") : QStringLiteral("%1 bollettini").arg(shown);
    if (found.deleted > 0)
        summary += QStringLiteral(" (%1 cancellati)").arg(found.deleted);
    summary += QStringLiteral(", totale \u20ac %1").arg(SlipAmount::format(found.sumCents));
    RiepilogoLabel->setText(summary);
    updateButtons();
}

const std::vector<qint64>& RegisterWindow::shownRecords() const
{
    return model_->records();
}

std::vector<qint64> RegisterWindow::selectedRecords() const
{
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

void RegisterWindow::updateButtons()
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
    const bool any = current.isValid();
    const bool deleted = any && model_->isDeletedRow(current.row());
    ApriBtn->setEnabled(any && !deleted);
    DuplicaBtn->setEnabled(any);
    RipristinaBtn->setEnabled(deleted);
    RipristinaBtn->setVisible(CancellatiBox->isChecked());
}

void RegisterWindow::ApriBtnClick()
{
    const QModelIndex current = RegistroView->selectionModel()->currentIndex();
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
    const qint64 record = model_->recordAt(current.row());
    SlipRecord seen;
    if (!reader_.read(record, seen)) {
        follow();
        return;
    }
    const QString number = model_->data(model_->index(current.row(), 0)).toString();
    if (ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Volete ripristinare il bollettino N. %1 ?").arg(number)) !=
        DialogAnswer::Ok)
        return;
    const RestoreOutcome outcome = RestoreSlip(file_, record, seen);
    follow();
    if (outcome == RestoreOutcome::Changed)
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("Il bollettino N. %1 è stato cambiato nel frattempo:\rnon è "
                                   "stato ripristinato. Controllare il registro e riprovare.")
                        .arg(number));
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RegistroView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(this, [this] { ApriBtnClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    Guarded(this, [this] { follow(); });
    QWidget::showEvent(event);
}

void RegisterWindow::hideEvent(QHideEvent* event)
{
    watcher_->Stop();
    saveSize();
    QWidget::hideEvent(event);
}

void RegisterWindow::resizeEvent(QResizeEvent* event)
{
    if (isVisible())
        sizeTimer_->start();
    QWidget::resizeEvent(event);
}

void RegisterWindow::saveSize()
{
    if (sizesPath_.isEmpty())
        return;
    QSettings sizes(sizesPath_, QSettings::IniFormat);
    sizes.setValue(QStringLiteral("Registro/Dimensioni"), size());
}
