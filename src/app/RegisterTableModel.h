#pragma once

#include "search/RegisterColumns.h"

#include "history/SlipDatesIndex.h"
#include "search/RegisterCatalogue.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class ColumnRanks;
class QThread;
class RegisterReader;

// The slips of the register window, one row each, in the order shown. Holds
// only record indices; a row's texts are read and decoded when the view asks
// for them, so a register of a million slips costs a few megabytes.
class RegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    RegisterTableModel(RegisterReader& reader, const RegisterCatalogue& catalogue,
                       QObject* parent = nullptr);
    // A sort running aside reads files of its own and copies: it is only waited for.
    ~RegisterTableModel() override;

    // A sort of this many rows or more (fewer if it reads the slips: by a date,
    // by a text not yet ranked) runs off the window's thread: the rows
    // shown stay as they are, the window answering, until the rows in the
    // order last asked for take their place at once (tests set less).
    static void setLongSort(qint64 rows);
    static constexpr qint64 UsualLongSort = 200000;
    // A sort runs aside: the rows shown are not yet those last asked for.
    bool sorting() const { return aside_ != nullptr; }

    // After the register's columns, the history's dates of each slip.
    static constexpr int SalvatoColumn = RegisterColumnCount;
    static constexpr int StampaColumn = RegisterColumnCount + 1;
    static constexpr int ColumnCount = RegisterColumnCount + 2;
    // The dates shown (none: the date columns stay empty); read anew by the caller.
    void setDates(const SlipDatesIndex* dates);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts the rows shown and keeps every later set of rows in that order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The rows in file order; sorted here if a sort was asked for, shared
    // with the caller until then. Sorted aside, they take the place of the
    // rows shown between rowsAboutToBeReplaced and rowsReplaced.
    void setRecords(std::shared_ptr<const std::vector<qint64>> records);
    const std::vector<qint64>& records() const { return *records_; }
    qint64 recordAt(int row) const; // -1 for no row
    bool isDeletedRow(int row) const;
    // Texts read anew the next time they are shown (the register changed).
    void forgetTexts();
    // The catalogue was read anew: the text columns are ranked again, aside
    // once the rows are shown, for the sorts to come.
    void registerRead();
    // The ranks of this reading, shared with a search that uses them.
    std::shared_ptr<ColumnRanks> columnRanks() const { return ranks_; }

    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

signals:
    void rowsAboutToBeReplaced();
    void rowsReplaced();
    // The rows shown are in the order asked for by sort().
    void sortShown();

private:
    struct CachedRow
    {
        int row = -1;
        std::array<QString, ColumnCount> cells;
    };
    // What a sort needs, copied for a sort aside.
    struct SortSources
    {
        QString path;
        RegisterCatalogue catalogue; // shares its tables
        SlipDatesIndex dates;        // the same
        bool withDates = false;
        std::shared_ptr<ColumnRanks> ranks;
    };
    const CachedRow& rowTexts(int row) const;
    SortSources sortSources() const;
    static void sortRecords(const SortSources& sources, RegisterReader& reader,
                            std::vector<qint64>& records, int column, bool descending);
    bool isLong(std::size_t rows, int column) const;
    // The rows shown in their new order (the same rows), the indexes kept moved.
    void showSorted(std::shared_ptr<const std::vector<qint64>> sorted);
    void replaceRecords(std::shared_ptr<const std::vector<qint64>> records);
    void sortAside(std::shared_ptr<const std::vector<qint64>> rows, bool newRows);

    static constexpr int CacheSize = 512;
    RegisterReader& reader_;
    const RegisterCatalogue& catalogue_;
    const SlipDatesIndex* dates_ = nullptr;
    std::shared_ptr<ColumnRanks> ranks_;
    std::shared_ptr<const std::vector<qint64>> records_ =
        std::make_shared<const std::vector<qint64>>();
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    mutable std::vector<CachedRow> cache_;
    QThread* aside_ = nullptr; // the sort running aside, if any
    bool asideAgain_ = false;  // asked for again while it ran
    // What the sort aside is to sort next, and whether they are new rows.
    std::shared_ptr<const std::vector<qint64>> asideRows_;
    bool asideNewRows_ = false;
    quint64 generation_ = 0; // each change of the rows outdates a sort aside
};
