/*
 * Shows a list of record numbers as a table: records_ maps each row to a slip, and the cell texts
 * are read from the file when asked for and cached by row. Sorting makes a new list of record
 * numbers and leaves the register as it is. setRecords() and sort() do a short sort at once and
 * hand a long one to sortAside(), whose result comes back through replaceRecords() for new rows or
 * showSorted() for the same rows in another order. generation_ tells whether that result is still
 * wanted. Whatever replaces records_ must also empty the cache.
 */
#include "app/RegisterTableModel.h"

#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "search/ColumnRanks.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterSearch.h"

#include "shell/FailureGuard.h"

#include <QBrush>
#include <QColor>
#include <QPalette>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

namespace {

qint64 LongSortRows = RegisterTableModel::UsualLongSort; // placed by their ranks
qint64 LongReadingSortRows = 4000;                       // read from the file

// The row of each record kept in `rows`, -1 where it is no longer there: one
// pass over millions of rows, a bit a record.
std::vector<int> RowsOf(const std::vector<qint64>& kept, const std::vector<qint64>& rows)
{
    std::vector<int> found(kept.size(), -1);
    if (kept.empty())
        return found;
    const qint64 top = std::max<qint64>(0, *std::max_element(kept.begin(), kept.end()));
    // The marks keep the map down to the kept records. For kept {7, 2} and rows {2, 5, 7}, 8 bits
    // are made, only 2 and 7 enter the map, and the result is {2, 0}.
    std::vector<bool> marked(std::size_t(top) + 1);
    for (qint64 record : kept)
        if (record >= 0)
            marked[std::size_t(record)] = true;
    std::unordered_map<qint64, int> at;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const qint64 record = rows[row];
        if (record >= 0 && record <= top && marked[std::size_t(record)])
            at.emplace(record, int(row));
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (const auto it = at.find(kept[i]); it != at.end())
            found[i] = it->second;
    return found;
}

// What a sort aside hands back.
struct SortedAside
{
    // Null when the sort failed. The thread writes both fields before it finishes and the model
    // reads them afterwards, so they need no lock.
    std::shared_ptr<std::vector<qint64>> rows;
    std::exception_ptr failure;
};

} // namespace

RegisterTableModel::RegisterTableModel(RegisterReader& reader, const RegisterCatalogue& catalogue,
                                       QObject* parent)
    : QAbstractTableModel(parent), reader_(reader), catalogue_(catalogue), cache_(CacheSize)
{
}

RegisterTableModel::~RegisterTableModel()
{
    if (aside_) {
        // The sort has no way to be stopped, so destroying the model may wait for the whole of it.
        aside_->wait();
        delete aside_;
    }
}

void RegisterTableModel::setLongSort(qint64 rows)
{
    LongSortRows = rows;
    // The limit for sorts that read slips is at most 4000: 100 sets both limits to 100, while
    // 50000 gives 50000 and 4000.
    LongReadingSortRows = std::min<qint64>(rows, 4000);
}

// A sort that reads the slips, by a date or by a text not yet ranked, takes
// a few microseconds a row: long from far fewer rows.
bool RegisterTableModel::isLong(std::size_t rows, int column) const
{
    if (qint64(rows) >= LongSortRows)
        return true;
    // The date columns come after the register's own and take their keys from the slips. A text
    // column reads too, unless the ranks cover as many slips as the catalogue and its ranking is
    // already made. So 5000 rows are long by an unranked text even where LongSortRows is higher.
    bool reads = column >= RegisterColumnCount;
    if (!reads) {
        const auto by = RegisterColumn(column);
        reads = by != RegisterColumn::Numero && by != RegisterColumn::Importo &&
                (!ranks_ || ranks_->records() != catalogue_.size() || !ranks_->madeRanking(by));
    }
    return reads && qint64(rows) >= LongReadingSortRows;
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
    // Only the pointer is kept: the index must live until another one, or null, is set. Null
    // leaves the date cells empty. The rows are not sorted again here, even if a date column is
    // the sorted one.
    dates_ = dates;
    forgetTexts();
}

qint64 RegisterTableModel::recordAt(int row) const
{
    // -1 stands for a row outside the list; isDeletedRow() relies on it.
    return row >= 0 && std::size_t(row) < records_->size() ? (*records_)[std::size_t(row)] : -1;
}

bool RegisterTableModel::isDeletedRow(int row) const
{
    const qint64 record = recordAt(row);
    return record >= 0 && record < catalogue_.size() && catalogue_.isDeleted(record);
}

const RegisterTableModel::CachedRow& RegisterTableModel::rowTexts(int row) const
{
    // Each row has one possible slot: with a CacheSize of 256, rows 10 and 266 would share slot 10
    // and push each other out. The reference returned therefore holds good only until another row
    // takes the slot.
    CachedRow& cached = cache_[std::size_t(row) % CacheSize];
    if (cached.row == row)
        return cached;
    cached.row = row;
    SlipRecord record;
    // A failed read is cached like any other, so drawing the row again does not go back to the
    // file until the cache is emptied.
    if (!reader_.read(recordAt(row), record)) {
        // The file became shorter since it was searched: the row shows empty
        // until the window follows the register.
        cached.cells.fill(QString());
        return cached;
    }
    for (int column = 0; column < RegisterColumnCount; ++column)
        cached.cells[std::size_t(column)] = RegisterCellText(record, RegisterColumn(column));
    // The slot may still hold another row's dates, and without dates_ nothing below would
    // overwrite them.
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
    // The date columns match no RegisterColumn, so their alignment is settled before `column` is
    // compared with any.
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
    // -1 equals no row asked for, so each slot is read anew. The view is then told that every cell
    // changed; with no rows there is no last cell to name.
    for (CachedRow& row : cache_)
        row.row = -1;
    if (!records_->empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void RegisterTableModel::registerRead()
{
    // Ranks belong to one reading of the register, so they start afresh here. A sort still running
    // keeps the old ones alive through its own shared pointer.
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
    // The rows shown so far stay in place until the long sort ends, and replaceRecords() then
    // brings in the new ones.
    if (sortColumn_ >= 0 && isLong(records->size(), sortColumn_)) {
        sortAside(std::move(records), true);
        return;
    }
    ++generation_; // a sort aside of rows before these is of no use
    // Cleared so that a sort now ending does not start another one for rows that these replace.
    asideAgain_ = false;
    asideRows_.reset();
    if (sortColumn_ >= 0) {
        // Sorted as a copy, because the caller shares its list as const.
        auto sorted = std::make_shared<std::vector<qint64>>(*records);
        sortRecords(sortSources(), reader_, *sorted, sortColumn_,
                    sortOrder_ == Qt::DescendingOrder);
        records = std::move(sorted);
    }
    beginResetModel();
    records_ = std::move(records);
    for (CachedRow& row : cache_)
        row.row = -1;
    endResetModel();
}

void RegisterTableModel::replaceRecords(std::shared_ptr<const std::vector<qint64>> records)
{
    // The reset makes all persistent indexes invalid, the selection's among them; the two signals
    // around it let a listener act before and after.
    emit rowsAboutToBeReplaced();
    beginResetModel();
    records_ = std::move(records);
    for (CachedRow& row : cache_)
        row.row = -1;
    endResetModel();
    emit rowsReplaced();
    emit sortShown();
}

void RegisterTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // New rows still being sorted aside are sorted anew, in this order.
    const bool newRows = aside_ && asideRows_ && asideNewRows_;
    // While new rows wait for their sort, records_ is still the older list, and sorting that would
    // lose them.
    std::shared_ptr<const std::vector<qint64>> rows = newRows ? asideRows_ : records_;
    if (isLong(rows->size(), column)) {
        sortAside(std::move(rows), newRows);
        return;
    }
    // A sort still running finds its generation passed and drops its result, so a quick sort by
    // number made during a long one by text stays on screen.
    ++generation_;
    asideAgain_ = false;
    asideRows_.reset();
    auto sorted = std::make_shared<std::vector<qint64>>(*rows);
    sortRecords(sortSources(), reader_, *sorted, column, order == Qt::DescendingOrder);
    // New rows need a reset; the same rows in another order keep the selection and the current
    // cell.
    if (newRows)
        replaceRecords(std::move(sorted));
    else
        showSorted(std::move(sorted));
}

void RegisterTableModel::showSorted(std::shared_ptr<const std::vector<qint64>> sorted)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes must follow their slips. Their records are looked up before records_
    // changes, then found in the new order: if the slip at row 3 moves to row 0, index (3, 2)
    // becomes (0, 2). A record no longer there gets an invalid index.
    const QModelIndexList before = persistentIndexList();
    std::vector<qint64> keptRecords;
    keptRecords.reserve(std::size_t(before.size()));
    for (const QModelIndex& kept : before)
        keptRecords.push_back(recordAt(kept.row()));
    records_ = std::move(sorted);
    const std::vector<int> rows = RowsOf(keptRecords, *records_);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = rows[std::size_t(i)];
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    for (CachedRow& row : cache_)
        row.row = -1;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit sortShown();
}

RegisterTableModel::SortSources RegisterTableModel::sortSources() const
{
    // The ranks are shared rather than copied, so a ranking made during one sort serves the next.
    // withDates tells a missing index from an empty one.
    SortSources sources{reader_.path(), catalogue_, {}, dates_ != nullptr, ranks_};
    if (dates_)
        sources.dates = *dates_;
    return sources;
}

// One sort at a time, on a thread of its own, with copies of what it reads;
// asked for again meanwhile, the newest rows and order are sorted once it ends.
void RegisterTableModel::sortAside(std::shared_ptr<const std::vector<qint64>> rows, bool newRows)
{
    ++generation_;
    asideRows_ = std::move(rows);
    asideNewRows_ = newRows;
    // Just the newest rows and order are noted: three clicks during one sort lead to one more
    // sort, not three.
    if (aside_) {
        asideAgain_ = true;
        return;
    }
    const quint64 generation = generation_;
    auto result = std::make_shared<SortedAside>();
    aside_ = QThread::create([sources = sortSources(), rows = asideRows_, column = sortColumn_,
                              descending = sortOrder_ == Qt::DescendingOrder, result] {
        try {
            // A reader of its own, since reader_ serves the drawing of rows on the model's thread
            // meanwhile.
            RegisterReader reader(sources.path);
            auto sorted = std::make_shared<std::vector<qint64>>(*rows);
            sortRecords(sources, reader, *sorted, column, descending);
            result->rows = std::move(sorted);
        } catch (...) {
            result->failure = std::current_exception();
        }
    });
    // With the model as context, this runs on the model's thread, where aside_ and the rows may be
    // changed.
    connect(aside_, &QThread::finished, this, [this, generation, result] {
        aside_->deleteLater();
        aside_ = nullptr;
        Guarded(this, [&] {
            // Must come before the generation test: sortAside() raised the generation when it
            // noted the request, so that test would return and the sort asked for would never
            // start.
            if (std::exchange(asideAgain_, false)) {
                sortAside(asideRows_, asideNewRows_);
                return;
            }
            if (generation != generation_)
                return; // rows set since, sorted at once
            if (result->failure)
                std::rethrow_exception(result->failure);
            const bool newRows = asideNewRows_;
            // The flag is read and the rows let go before showing, so a sort() called by a
            // listener starts from records_.
            asideRows_.reset();
            if (newRows)
                replaceRecords(std::move(result->rows));
            else
                showSorted(std::move(result->rows));
        });
    });
    aside_->start();
}

// The date columns sort by the moment, slips without a valid date first;
// equal keys keep the file order, as the register's columns do.
void RegisterTableModel::sortRecords(const SortSources& sources, RegisterReader& reader,
                                     std::vector<qint64>& records, int column, bool descending)
{
    // Everything comes from the arguments and not from the model, as this runs on either thread.
    const RegisterCatalogue& catalogue = sources.catalogue;
    if (column < RegisterColumnCount) {
        const auto by = RegisterColumn(column);
        // The numbers sort at once from the catalogue: their ranks are
        // waited for by no one.
        const bool number = by == RegisterColumn::Numero || by == RegisterColumn::Importo;
        ColumnRanks* ranks = sources.ranks.get();
        // Ranks for another number of slips are passed over. A number column uses its ranking only
        // if already made, while a text column asks ranking() for one. Without a usable ranking
        // SortSlips() does the work with the reader.
        const KeyRanking* ranking = !ranks || ranks->records() != catalogue.size() ? nullptr
                                    : number ? ranks->madeRanking(by)
                                             : &ranks->ranking(by);
        const bool ranked = ranking && SortByRanking(*ranking, records, descending);
        if (!ranked)
            SortSlips(reader, catalogue, records, by, descending);
        return;
    }
    const SlipDatesIndex* dates = sources.withDates ? &sources.dates : nullptr;
    std::vector<qint64> known;
    // Only slips the index may know are read from the file. Without dates `known` stays empty, so
    // the callback below, which uses `dates`, has no slip to run for.
    for (qint64 record : records) {
        if (dates && dates->mayKnow(record))
            known.push_back(record);
    }
    std::sort(known.begin(), known.end());
    std::unordered_map<qint64, qint64> key;
    reader.scanSome(known, [&](qint64 index, const SlipRecord& record) {
        // mayKnow() goes by the number alone; the slip as it now stands decides whether its dates
        // count.
        if (dates->state(index, record) == SlipDatesIndex::State::Known)
            key.emplace(index,
                        column == SalvatoColumn ? dates->savedAt(index) : dates->printedAt(index));
    });
    records = InFileOrder(records, catalogue.size()); // file order among equal keys
    // keys[i] belongs to records[i], so the keys are filled after the reordering above. Slips
    // without a date keep 0: if record 3 has none, 5 has 100 and 8 has 50, the keys are 0, 100, 50
    // and the ascending order is 3, 8, 5.
    std::vector<qint64> keys(records.size(), 0);
    if (!key.empty())
        for (std::size_t i = 0; i < records.size(); ++i)
            if (const auto found = key.find(records[i]); found != key.end())
                keys[i] = found->second;
    SortByKeys(records, std::move(keys), descending);
}
