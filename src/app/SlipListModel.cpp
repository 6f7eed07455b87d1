/*
 * Shows the slips as lines of text for a list view. Rows map to record numbers through records_,
 * and a line is read from the file only when the view asks for it, then kept in a small cache
 * indexed by row. Replacing or clearing the records also empties the cache, since the same row may
 * then stand for another record.
 */
#include "app/SlipListModel.h"

#include "amount/ItalianAmount.h"
#include "register/SlipAmount.h"
#include "register/SlipFile.h"

#include <QSize>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

SlipListModel::SlipListModel(SlipFile& file, QObject* parent)
    : QAbstractListModel(parent), file_(file)
{
}

// Only column 0 of the rows in range gets an index; anything else gets an invalid one, which data
// answers with an empty value.
QModelIndex SlipListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || row >= records_.size() || column != 0 || parent.isValid())
        return {};
    return createIndex(row, column);
}

int SlipListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(records_.size());
}

QVariant SlipListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        try {
            return lineText(index.row());
        } catch (const std::exception&) {
            return QString(); // a register gone bad shows an empty line; the handlers report it
        }
    case Qt::SizeHintRole:
        // The same size for every row, so measuring the list reads no record.
        return QSize(LineExtent, LineHeight);
    default:
        return {};
    }
}

// An emptied slot must hold a row number that no list row has, or lineText would take its empty
// text for a cached line.
void SlipListModel::forgetLines()
{
    for (CachedLine& line : cache_)
        line = CachedLine();
}

void SlipListModel::clear()
{
    beginResetModel();
    records_.clear();
    forgetLines();
    endResetModel();
}

// Takes over the runs given. The cache is emptied inside the reset, before views are told to ask
// for their rows again.
void SlipListModel::setRecords(SlipRuns&& recordIndices)
{
    beginResetModel();
    records_ = std::move(recordIndices);
    forgetLines();
    endResetModel();
}

// Throws for a row outside the list; data turns that into an empty line, while other callers have
// to handle it.
qint64 SlipListModel::recordAt(int row) const
{
    if (row < 0 || row >= int(records_.size()))
        throw std::out_of_range("List index out of bounds (" + std::to_string(row) + ")");
    return records_.recordAt(row);
}

int SlipListModel::rowOf(qint64 recordIndex) const
{
    return int(records_.rowOf(recordIndex));
}

// Rows that differ by a multiple of CacheSize share a slot, so it is emptied only if it holds this
// very row. No dataChanged is emitted here: the new text appears when the view next asks for the
// row.
void SlipListModel::refreshLine(int row)
{
    CachedLine& cached = cache_[std::size_t(row) % CacheSize];
    if (cached.row == row)
        cached = CachedLine();
}

QString SlipListModel::lineText(int row) const
{
    const qint64 record = recordAt(row);
    // Lines change with the list: every handler that writes a record empties
    // it, a change on disk rebuilds it, and a load refreshes its own line.
    CachedLine& cached = cache_[std::size_t(row) % CacheSize];
    if (cached.row != row) {
        // Read before the slot is touched: if the read throws, the slot keeps its old row and
        // text, still matching each other.
        QString text = readLine(record);
        cached.row = row;
        cached.text = std::move(text);
    }
    return cached.text;
}

QString SlipListModel::readLine(qint64 recordIndex) const
{
    // Showing a line must not disturb the record buffer the handlers work in.
    return ListLine(file_.ReadRecord(recordIndex));
}

// Joins the fields of a slip into one line, with one or two blanks between them. An empty field
// still leaves its separators: with 12, 345 and an empty INTEST1 the line starts "12 345" followed
// by four blanks.
QString ListLine(const SlipRecord& record)
{
    const QLatin1Char blank(' ');
    const QLatin1String two("  ");
    QString line;
    line.reserve(339);
    line += record.text(SlipField::NUMERO);
    line += blank;
    line += record.text(SlipField::CCNR);
    line += two;
    line += record.text(SlipField::INTEST1);
    line += two;
    line += record.text(SlipField::INTEST2);
    line += two;
    line += record.text(SlipField::CAUSAL1);
    line += two;
    line += record.text(SlipField::CAUSAL2);
    line += blank;
    // The amount is made from two fields together, so it takes a single place in the line.
    line += ShownAmount(record.text(SlipField::IMPORTO), record.text(SlipField::CENTES));
    line += two;
    line += record.text(SlipField::ESEG1);
    line += blank;
    line += record.text(SlipField::ESEG2);
    line += blank;
    line += record.text(SlipField::VIA);
    line += two;
    line += record.text(SlipField::CAP);
    line += two;
    line += record.text(SlipField::LOCAL);
    line += two;
    line += SlipAmount::shownWords(record);
    return line;
}
