#include "app/RegisterTableModel.h"

#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "search/ColumnRanks.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterSearch.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

RegisterTableModel::RegisterTableModel(RegisterReader& reader, const RegisterCatalogue& catalogue,
                                       QObject* parent)
    : QAbstractTableModel(parent), reader_(reader), catalogue_(catalogue), cache_(CacheSize)
{
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(records_->size());
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

void RegisterTableModel::setDates(const SlipDatesIndex* dates)
{
    dates_ = dates;
    forgetTexts();
}

qint64 RegisterTableModel::recordAt(int row) const
{
    return row >= 0 && std::size_t(row) < records_->size() ? (*records_)[std::size_t(row)] : -1;
}

bool RegisterTableModel::isDeletedRow(int row) const
{
    const qint64 record = recordAt(row);
    return record >= 0 && record < catalogue_.size() && catalogue_.isDeleted(record);
}

const RegisterTableModel::CachedRow& RegisterTableModel::rowTexts(int row) const
{
    CachedRow& cached = cache_[std::size_t(row) % CacheSize];
    if (cached.row == row)
        return cached;
    cached.row = row;
    SlipRecord record;
    if (!reader_.read(recordAt(row), record)) {
        // The file became shorter since it was searched: the row shows empty
        // until the window follows the register.
        cached.cells.fill(QString());
        return cached;
    }
    for (int column = 0; column < RegisterColumnCount; ++column)
        cached.cells[std::size_t(column)] = RegisterCellText(record, RegisterColumn(column));
    cached.cells[SalvatoColumn].clear();
    cached.cells[StampaColumn].clear();
    if (dates_)
        dates_->cells(recordAt(row), record, &cached.cells[SalvatoColumn],
                      &cached.cells[StampaColumn]);
    return cached;
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto column = RegisterColumn(index.column());
    if (index.column() >= RegisterColumnCount && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return rowTexts(index.row()).cells[std::size_t(index.column())];
    case Qt::TextAlignmentRole:
        if (column == RegisterColumn::Numero || column == RegisterColumn::Importo)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (isDeletedRow(index.row()))
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return {};
    default:
        return {};
    }
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == SalvatoColumn)
        return QStringLiteral("Salvato il");
    if (section == StampaColumn)
        return QStringLiteral("Ultima stampa");
    return RegisterColumnTitle(RegisterColumn(section));
}

void RegisterTableModel::forgetTexts()
{
    for (CachedRow& row : cache_)
        row.row = -1;
    if (!records_->empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void RegisterTableModel::registerRead()
{
    ranks_ = std::make_shared<ColumnRanks>(reader_.path(), catalogue_);
    // Every column's ranks take 4 bytes a slip: beyond a few million slips
    // only the columns clicked are ranked.
    constexpr qint64 MostRankedAside = 2000000;
    if (catalogue_.size() > MostRankedAside)
        return;
    // After the rows are drawn, which the ranking would slow down.
    QTimer::singleShot(0, this, [ranks = std::weak_ptr<ColumnRanks>(ranks_)] {
        if (const std::shared_ptr<ColumnRanks> still = ranks.lock())
            still->startAside();
    });
}

void RegisterTableModel::setRecords(std::shared_ptr<const std::vector<qint64>> records)
{
    beginResetModel();
    if (sortColumn_ >= 0) {
        auto sorted = std::make_shared<std::vector<qint64>>(*records);
        sortRecords(*sorted, sortColumn_, sortOrder_ == Qt::DescendingOrder);
        records_ = std::move(sorted);
    } else {
        records_ = std::move(records);
    }
    for (CachedRow& row : cache_)
        row.row = -1;
    endResetModel();
}

void RegisterTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<qint64> keptRecords;
    std::unordered_map<qint64, int> wanted; // record -> new row, for the indexes kept
    for (const QModelIndex& kept : before) {
        keptRecords.push_back(recordAt(kept.row()));
        wanted.emplace(keptRecords.back(), -1);
    }
    auto sorted = std::make_shared<std::vector<qint64>>(*records_);
    sortRecords(*sorted, column, order == Qt::DescendingOrder);
    records_ = std::move(sorted);
    if (!wanted.empty())
        for (std::size_t row = 0; row < records_->size(); ++row)
            if (auto found = wanted.find((*records_)[row]); found != wanted.end())
                found->second = int(row);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = wanted[keptRecords[std::size_t(i)]];
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    for (CachedRow& row : cache_)
        row.row = -1;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The date columns sort by the moment, slips without a valid date first;
// equal keys keep the file order, as the register's columns do.
void RegisterTableModel::sortRecords(std::vector<qint64>& records, int column, bool descending)
{
    if (column < RegisterColumnCount) {
        const auto by = RegisterColumn(column);
        // The numbers sort at once from the catalogue: their ranks are
        // waited for by no one.
        const bool number = by == RegisterColumn::Numero || by == RegisterColumn::Importo;
        const KeyRanking* ranking = !ranks_ || ranks_->records() != catalogue_.size() ? nullptr
                                    : number ? ranks_->madeRanking(by)
                                             : &ranks_->ranking(by);
        const bool ranked = ranking && SortByRanking(*ranking, records, descending);
        if (!ranked)
            SortSlips(reader_, catalogue_, records, by, descending);
        return;
    }
    std::vector<qint64> known;
    for (qint64 record : records) {
        if (dates_ && dates_->mayKnow(record))
            known.push_back(record);
    }
    std::sort(known.begin(), known.end());
    std::unordered_map<qint64, qint64> key;
    reader_.scanSome(known, [&](qint64 index, const SlipRecord& record) {
        if (dates_->state(index, record) == SlipDatesIndex::State::Known)
            key.emplace(index, column == SalvatoColumn ? dates_->savedAt(index)
                                                       : dates_->printedAt(index));
    });
    records = InFileOrder(records, catalogue_.size()); // file order among equal keys
    std::vector<qint64> keys(records.size(), 0);
    if (!key.empty())
        for (std::size_t i = 0; i < records.size(); ++i)
            if (const auto found = key.find(records[i]); found != key.end())
                keys[i] = found->second;
    SortByKeys(records, std::move(keys), descending);
}
