/*
 * Lists the copies of a register in a table, compares the selected one with the register as it
 * stands and lets the user confirm it. The table's selection drives the rest: each change runs
 * showDifference, which fills the label and, when the comparison succeeds, sets chosen_ and
 * question_ and enables the button. askAndAccept repeats question_ in its confirmation and closes
 * the dialog on Ok. Accepting puts nothing back by itself: the caller reads chosen() afterwards.
 */
#include "app/RestoreCopyDialog.h"

#include "amount/ItalianAmount.h"
#include "app/BackupFlow.h"
#include "backup/AutomaticCopies.h"
#include "backup/BackupError.h"
#include "backup/BackupRestore.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match both the header labels set in the constructor and the cells built in
// addCopy, which picks the right-aligned columns by these values.
enum Column
{
    Data,
    Bollettini,
    Somma,
    File,
};

// One is singular and any other number plural: 1 gives "1 bollettino tornerebbe com'era", 3 gives
// "3 bollettini tornerebbero come erano". The phrases are read as Latin-1, so an accented letter
// written in UTF-8 would come out garbled.
QString Count(qint64 n, const char* one, const char* many)
{
    return n == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                  : QStringLiteral("%1 %2").arg(n).arg(QLatin1String(many));
}

} // namespace

// Builds the controls, then connects them, then fills the table, in that order, so that selecting
// the first row at the end already reaches showDifference.
RestoreCopyDialog::RestoreCopyDialog(QString registerPath, FileChooser chooser, QWidget* parent)
    : QDialog(parent), registerPath_(std::move(registerPath)), chooser_(std::move(chooser))
{
    setObjectName(QStringLiteral("RestoreCopyDialog"));
    setWindowTitle(QStringLiteral("Ripristina da copia"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Le copie del registro, la più recente per prima. "
                                            "Scegliete quella da rimettere al posto del registro."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    CopieView = new QTableWidget(0, 4, this);
    CopieView->setObjectName(QStringLiteral("CopieView"));
    CopieView->setHorizontalHeaderLabels({QStringLiteral("Fatta il"), QStringLiteral("Bollettini"),
                                          QStringLiteral("Somma"), QStringLiteral("File")});
    CopieView->setSelectionBehavior(QAbstractItemView::SelectRows);
    CopieView->setSelectionMode(QAbstractItemView::SingleSelection);
    CopieView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CopieView->setTabKeyNavigation(false);
    CopieView->verticalHeader()->hide();
    CopieView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(CopieView, 1);

    DifferenzaLabel = new QLabel(this);
    DifferenzaLabel->setObjectName(QStringLiteral("DifferenzaLabel"));
    DifferenzaLabel->setWordWrap(true);
    layout->addWidget(DifferenzaLabel);

    auto* buttons = new QDialogButtonBox(this);
    auto* other =
        buttons->addButton(QStringLiteral("&Altro file..."), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("AltroFileBtn"));
    RipristinaBtn = buttons->addButton(QStringLiteral("&Ripristina"), QDialogButtonBox::AcceptRole);
    RipristinaBtn->setObjectName(QStringLiteral("RipristinaCopiaBtn"));
    // Stays disabled until showDifference has compared a copy without error.
    RipristinaBtn->setEnabled(false);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(other, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { chooseOther(); }); });
    // The button box's accepted signal is left unconnected, so despite its AcceptRole this button
    // closes the dialog only through the question in askAndAccept.
    connect(RipristinaBtn, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { askAndAccept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(CopieView, &QTableWidget::itemSelectionChanged, this,
            [this] { Guarded(this, [this] { showDifference(); }); });

    // Each copy is appended at the current row count, so the table keeps the order of the list.
    const auto copies = AutomaticCopies::list(registerPath_);
    for (const auto& copy : copies) {
        addCopy(copy.path, CopieView->rowCount());
    }
    // With no copies no row gets selected, so showDifference does not run and this text stays
    // until the user picks a file.
    if (copies.empty()) {
        DifferenzaLabel->setText(
            QStringLiteral("Nella cartella \"%1\" non c'è ancora nessuna copia: "
                           "con Altro file... se ne sceglie una salvata altrove.")
                .arg(QDir::toNativeSeparators(AutomaticCopies::folderFor(registerPath_))));
    }
    CopieView->resizeColumnsToContents();
    resize(640, 360);
    // Selecting the row emits itemSelectionChanged, so the first comparison runs here, before the
    // constructor returns.
    if (!copies.empty()) {
        CopieView->selectRow(0);
    }
}

// Inserts a row at `at`, moving down the rows from there on. Only the manifest is read here; the
// comparison with the register waits until the row is selected.
void RestoreCopyDialog::addCopy(const QString& path, int at)
{
    CopieView->insertRow(at);
    QString made, count, sum;
    try {
        const BackupManifest manifest = BackupArchive::manifestOf(path);
        made = manifest.made.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        count = QString::number(manifest.live);
        sum = FormatAmount(manifest.liveCents);
    } catch (const BackupError&) {
        // A copy whose manifest can't be read keeps its row, with count and sum empty, so the user
        // still sees that the file is there.
        made = QStringLiteral("illeggibile");
    }
    const QStringList cells{made, count, sum, QFileInfo(path).fileName()};
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // Every cell carries the full path, since the File column shows just the name and
        // showDifference takes whichever selected cell comes first.
        item->setData(Qt::UserRole, path);
        item->setToolTip(QDir::toNativeSeparators(path));
        if (column == Bollettini || column == Somma) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        CopieView->setItem(at, column, item);
    }
}

// Compares the selected copy with the register and describes the outcome. Runs on every selection
// change, including one that leaves no row selected.
void RestoreCopyDialog::showDifference()
{
    // The previous choice is dropped before anything can fail, so an early return or an error
    // leaves nothing to accept.
    chosen_.clear();
    RipristinaBtn->setEnabled(false);
    const QList<QTableWidgetItem*> items = CopieView->selectedItems();
    if (items.isEmpty()) {
        DifferenzaLabel->clear();
        return;
    }
    const QString path = items.first()->data(Qt::UserRole).toString();
    BackupRestore::Difference difference;
    try {
        RunWithProgress(this, QStringLiteral("Controllo della copia..."),
                        [&] { difference = BackupRestore::compare(path, registerPath_); });
    } catch (const BackupError& error) {
        DifferenzaLabel->setText(error.text());
        return;
    }
    // An identical copy can still be chosen: only the sentence differs, and the button is enabled
    // below all the same.
    if (difference.none()) {
        question_ = QStringLiteral("La copia è uguale al registro di adesso.");
    } else {
        // Only the counts above zero get a part. With added 2, changed 1 and missing 0 the label
        // reads "Rispetto al registro di adesso: 2 bollettini salvati dopo la copia andrebbero
        // persi; 1 bollettino tornerebbe com'era."
        QStringList parts;
        if (difference.added > 0)
            parts << Count(difference.added, "bollettino salvato dopo la copia andrebbe perso",
                           "bollettini salvati dopo la copia andrebbero persi");
        if (difference.changed > 0)
            parts << Count(difference.changed, "bollettino tornerebbe com'era",
                           "bollettini tornerebbero come erano");
        if (difference.missing > 0)
            parts << Count(difference.missing, "bollettino cancellato o mancante tornerebbe",
                           "bollettini cancellati o mancanti tornerebbero");
        question_ = QStringLiteral("Rispetto al registro di adesso: %1.")
                        .arg(parts.join(QStringLiteral("; ")));
    }
    DifferenzaLabel->setText(question_);
    // Set only once the comparison has succeeded, and together with question_, so the confirmation
    // describes the same copy that chosen() returns.
    chosen_ = path;
    RipristinaBtn->setEnabled(true);
}

// Adds a file picked by the user as the top row and selects it, which compares it like any other
// copy. An empty path means nothing was picked and leaves the table as it was.
void RestoreCopyDialog::chooseOther()
{
    const QString path = chooser_(this, false, QDir::homePath());
    if (path.isEmpty()) {
        return;
    }
    addCopy(path, 0);
    // Inserting above moves an existing selection down with its row, so selecting row 0 is a real
    // change and triggers showDifference even if the first row was selected before.
    CopieView->selectRow(0);
}

// Asks before accepting; any answer but Ok leaves the dialog open with the same choice.
void RestoreCopyDialog::askAndAccept()
{
    if (chosen_.isEmpty()) {
        return;
    }
    if (ShowMessage(
            DialogKind::Confirmation,
            QStringLiteral("Rimettere la copia al posto del registro?\r%1\rIl registro di adesso, "
                           "con il suo storico, sarà conservato come copia.")
                .arg(question_)) == DialogAnswer::Ok) {
        accept();
    }
}
