#pragma once

#include "search/RegisterColumns.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class ColumnRanks;
class RegisterCatalogue;
class RegisterReader;
class SlipDatesIndex;

// The slips of the register window, one row each, in the order shown. Holds
// only record indices; a row's texts are read and decoded when the view asks
// for them, so a register of a million slips costs a few megabytes.
class RegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    RegisterTableModel(RegisterReader& reader, const RegisterCatalogue& catalogue,
                       QObject* parent = nullptr);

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
    // with the caller until then.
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

private:
    struct CachedRow
    {
        int row = -1;
        std::array<QString, ColumnCount> cells;
    };
    const CachedRow& rowTexts(int row) const;
    void sortRecords(std::vector<qint64>& records, int column, bool descending);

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
};
