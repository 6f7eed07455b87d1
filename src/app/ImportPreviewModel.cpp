/*
 * Shows an import plan's rows in a table and keeps which of them are ticked. The constructor ticks
 * the rows without problems; setData and includeAll change the ticks and keep the count in step,
 * told by includedChanged. Problems and fields are drawn from rowAt, which holds one parsed row at
 * a time, while ticks and line numbers are answered without it. The plan is held by reference, so
 * it must outlive the model.
 */
#include "app/ImportPreviewModel.h"

#include "exchange/CsvText.h"

#include <QBrush>
#include <QColor>

#include <array>

namespace {

// The fields in the order of the spreadsheet's columns.
constexpr std::array<SlipField, 13> FieldColumns = {
    SlipField::CCNR,    SlipField::IMPORTO, SlipField::CENTES,  SlipField::IMPLETT,
    SlipField::INTEST1, SlipField::INTEST2, SlipField::CAUSAL1, SlipField::CAUSAL2,
    SlipField::ESEG1,   SlipField::ESEG2,   SlipField::VIA,     SlipField::CAP,
    SlipField::LOCAL,
};

// Runs parallel to FieldColumns: the same index must mean the same column in both, or a field
// stands under another's header. Index 1 is IMPORTO there and Euro here.
constexpr std::array<SlipColumn, 13> HeaderColumns = {
    SlipColumn::Conto,       SlipColumn::Euro,
    SlipColumn::Centesimi,   SlipColumn::ImportoInLettere,
    SlipColumn::IntestatoA1, SlipColumn::IntestatoA2,
    SlipColumn::Causale1,    SlipColumn::Causale2,
    SlipColumn::EseguitoDa1, SlipColumn::EseguitoDa2,
    SlipColumn::Via,         SlipColumn::Cap,
    SlipColumn::Localita,
};

const QColor ProblemColour(255, 214, 214);

} // namespace

ImportPreviewModel::ImportPreviewModel(const ImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent), plan_(plan), ticked_(std::size_t(plan.rows.size()))
{
    // Each row falls into exactly one of the two counts, so at the start they add up to the number
    // of rows. Later ticks move included_ alone.
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const bool clean = !plan.rows.hasProblems(i);
        ticked_[std::size_t(i)] = clean;
        included_ += clean;
        problems_ += !clean;
    }
}

SlipField ImportPreviewModel::fieldOfColumn(int column)
{
    // Holds only from FirstField on: column 3 gives index 0, CCNR, and column 15 gives index 12,
    // LOCAL. A smaller column would index outside the array.
    return FieldColumns[std::size_t(column - FirstField)];
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(plan_.rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstField + int(FieldColumns.size());
}

QString ImportPreviewModel::problemText(const ImportRow& row) const
{
    // A copy, so the row held by rowAt keeps its own list and the duplicate's text is not
    // prepended again at each call.
    QStringList texts = row.problems;
    if (row.sameAs >= 0)
        texts.prepend(QStringLiteral("già nel registro (N. %1)").arg(row.sameAs));
    return texts.join(QStringLiteral("; "));
}

// The reference is to the one row held, so it is good only until another row is asked for.
const ImportRow& ImportPreviewModel::rowAt(int row) const
{
    if (row != shownRow_) {
        try {
            shown_ = plan_.rows[row];
        } catch (const CsvError& error) {
            // A row that cannot be parsed keeps its place in the table, with its line number and
            // the error's message as a problem.
            shown_ = ImportRow();
            shown_.line = plan_.rows.line(row);
            shown_.problems.append(error.message());
        }
        // Set after a CsvError too, so the row's other cells do not read the file again. Any other
        // exception skips this, and the row held before stays valid.
        shownRow_ = row;
    }
    return shown_;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = index.column();
    if (column == Importa) {
        if (role == Qt::CheckStateRole)
            return ticked_[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (column == Riga) {
        if (role == Qt::DisplayRole)
            return plan_.rows.line(index.row());
        return {};
    }
    // A view also asks each cell for its font, alignment and the like; turning those roles away
    // here spares reading the row for them.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::BackgroundRole)
        return {};
    const ImportRow& row = rowAt(index.row());
    if (column == Problemi) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return problemText(row);
        if (role == Qt::BackgroundRole && row.hasProblems())
            return QBrush(ProblemColour);
        return {};
    }
    const SlipField field = fieldOfColumn(column);
    switch (role) {
    case Qt::DisplayRole:
        return row.record.text(field);
    case Qt::BackgroundRole:
        if (row.problemFields.contains(field))
            return QBrush(ProblemColour);
        return {};
    case Qt::ToolTipRole:
        if (row.problemFields.contains(field))
            return problemText(row);
        return {};
    default:
        return {};
    }
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != Importa ||
        role != Qt::CheckStateRole)
        return false;
    // Only a full check ticks the row: Qt::PartiallyChecked counts as unticked.
    const bool tick = value.toInt() == Qt::Checked;
    char& state = ticked_[std::size_t(index.row())];
    // The count moves only when the state does, or it would drift from the ticks. Setting the same
    // state again succeeds without a signal.
    if (bool(state) != tick) {
        state = tick;
        included_ += tick ? 1 : -1;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit includedChanged(included_);
    }
    return true;
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Importa)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // This range check also guards the array below, where section 4 reads index 1, Euro.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Importa:
        return QStringLiteral("Importa");
    case Riga:
        return QStringLiteral("Riga");
    case Problemi:
        return QStringLiteral("Problemi");
    default:
        return ColumnHeader(HeaderColumns[std::size_t(section - FirstField)]);
    }
}

void ImportPreviewModel::includeAll(bool withProblems)
{
    // Counted afresh, since this overwrites whatever was ticked by hand before.
    included_ = 0;
    for (qsizetype i = 0; i < plan_.rows.size(); ++i) {
        const bool tick = withProblems || !plan_.rows.hasProblems(i);
        ticked_[std::size_t(i)] = tick;
        included_ += tick;
    }
    // With no rows the last index would be row -1, which is invalid; the count is told all the
    // same.
    if (!plan_.rows.isEmpty())
        emit dataChanged(index(0, Importa), index(rowCount() - 1, Importa), {Qt::CheckStateRole});
    emit includedChanged(included_);
}

QList<qint32> ImportPreviewModel::included() const
{
    // Positions in the plan's rows, from 0, not the file's line numbers that the Riga column
    // shows.
    QList<qint32> rows;
    rows.reserve(included_);
    for (qsizetype i = 0; i < plan_.rows.size(); ++i) {
        if (ticked_[std::size_t(i)])
            rows.append(i);
    }
    return rows;
}
