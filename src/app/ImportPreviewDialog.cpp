/*
 * Shows the rows of an import plan in a table where the user decides which to take, with a count
 * below that follows each change. The choice lives in the model: the buttons change it there, the
 * model announces the new count, and included() reads it back after the dialog is accepted. The
 * dialog itself adds nothing to the register; its caller does so from the rows returned.
 */
#include "app/ImportPreviewDialog.h"

#include "app/ImportPreviewModel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The problems shown whole where the screen has room: as wide as the
// longest of the first rows' (the tooltip holds each whole text).
int ProblemsWidth(const ImportPreviewModel& model, const QFontMetrics& metrics)
{
    // The width stays between 260 and 700 pixels, with 12 added to each text as margin: a longest
    // text of 400 gives 412, one of 900 gives 700, and short ones leave 260. Measuring stops after
    // 500 rows, so a long sheet does not delay the opening.
    int widest = 260;
    const int rows = std::min(model.rowCount(), 500);
    for (int row = 0; row < rows; ++row)
        widest =
            std::max(widest, metrics.horizontalAdvance(
                                 model.index(row, ImportPreviewModel::Problemi).data().toString()) +
                                 12);
    return std::min(widest, 700);
}

// Every column at least as wide as its title.
void WidenToTitles(QTableView& view)
{
    // Columns are only ever widened, so this comes after the widths set by hand and cannot undo a
    // larger one.
    QHeaderView* header = view.horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        view.setColumnWidth(column,
                            std::max(view.columnWidth(column), header->sectionSizeHint(column)));
}

} // namespace

// The model is a child of the dialog and goes with it.
ImportPreviewDialog::ImportPreviewDialog(const ImportPlan& plan, const QString& fileName,
                                         QWidget* parent)
    : QDialog(parent), model_(new ImportPreviewModel(plan, this))
{
    setObjectName(QStringLiteral("ImportaFM"));
    setWindowTitle(QStringLiteral("Importa bollettini da %1").arg(QFileInfo(fileName).fileName()));
    auto* layout = new QVBoxLayout(this);

    QString about = QStringLiteral("Testo %1, separato da %2.")
                        .arg(plan.encoding, SeparatorName(plan.separator));
    // Columns left out are named, so that the user learns before importing that their contents
    // will not arrive.
    if (!plan.ignoredColumns.isEmpty())
        about += QStringLiteral(" Colonne non importate: %1.")
                     .arg(plan.ignoredColumns.join(QStringLiteral(", ")));
    about += QStringLiteral(" Le parole dell'importo sono composte dalle cifre.");
    auto* aboutLabel = new QLabel(about, this);
    aboutLabel->setWordWrap(true);
    layout->addWidget(aboutLabel);

    RigheView = new QTableView(this);
    RigheView->setObjectName(QStringLiteral("RigheView"));
    // The model comes before the widths, since the view has no columns to size until it has one.
    RigheView->setModel(model_);
    RigheView->setSelectionBehavior(QAbstractItemView::SelectRows);
    RigheView->setWordWrap(false);
    RigheView->verticalHeader()->hide();
    // One fixed height for all rows, taken from the font; it suits the single lines that switching
    // off word wrap leaves.
    RigheView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    RigheView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    RigheView->setColumnWidth(ImportPreviewModel::Importa, 60);
    RigheView->setColumnWidth(ImportPreviewModel::Riga, 50);
    RigheView->setColumnWidth(ImportPreviewModel::Problemi, ProblemsWidth(*model_, fontMetrics()));
    WidenToTitles(*RigheView);
    layout->addWidget(RigheView, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    RiepilogoLabel = new QLabel(this);
    RiepilogoLabel->setObjectName(QStringLiteral("RiepilogoLabel"));
    RiepilogoLabel->setWordWrap(true); // two lines on a narrow screen, never cut
    bottom->addWidget(RiepilogoLabel, 1);
    TutteBtn = new QPushButton(QStringLiteral("Includi &tutte"), this);
    TutteBtn->setObjectName(QStringLiteral("TutteBtn"));
    TutteBtn->setToolTip(QStringLiteral("Importa anche le righe con problemi, come mostrate"));
    SenzaProblemiBtn = new QPushButton(QStringLiteral("&Escludi quelle con problemi"), this);
    SenzaProblemiBtn->setObjectName(QStringLiteral("SenzaProblemiBtn"));
    ImportaBtn = new QPushButton(QStringLiteral("&Importa"), this);
    ImportaBtn->setObjectName(QStringLiteral("ImportaBtn"));
    // Enter imports, as long as the button is enabled; updateCount() disables it when no row is
    // included.
    ImportaBtn->setDefault(true);
    AnnullaBtn = new QPushButton(QStringLiteral("Annulla"), this);
    AnnullaBtn->setObjectName(QStringLiteral("AnnullaBtn"));
    for (QPushButton* button : {TutteBtn, SenzaProblemiBtn, ImportaBtn, AnnullaBtn})
        bottom->addWidget(button);

    connect(TutteBtn, &QPushButton::clicked, this, [this] { model_->includeAll(true); });
    // False does not empty the list: it leaves in the rows without problems, as the button says.
    connect(SenzaProblemiBtn, &QPushButton::clicked, this, [this] { model_->includeAll(false); });
    connect(ImportaBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AnnullaBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(model_, &ImportPreviewModel::includedChanged, this,
            [this](int included) { updateCount(included); });
    // The signal reports changes only, so the first count is set by hand.
    updateCount(model_->includedCount());
    resize(1000, 520);
}

QList<qint32> ImportPreviewDialog::included() const
{
    return model_->included();
}

// With 10 rows, 3 of them with problems and 7 included, the text reads "10 righe, 3 con problemi
// (escluse se non le spuntate). Da importare: 7." A sheet without problems goes straight from the
// rows to the count.
void ImportPreviewDialog::updateCount(int included)
{
    const int rows = model_->rowCount();
    QString text = rows == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(rows);
    if (model_->problemCount() > 0)
        text += QStringLiteral(", %1 con problemi (escluse se non le spuntate)")
                    .arg(model_->problemCount());
    text += QStringLiteral(". Da importare: %1.").arg(included);
    RiepilogoLabel->setText(text);
    // With nothing included there is nothing to accept; ticking a row enables the button again
    // through the same signal.
    ImportaBtn->setEnabled(included > 0);
}
