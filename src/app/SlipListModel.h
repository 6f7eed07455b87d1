#pragma once

#include "register/SlipRuns.h"

#include <QAbstractListModel>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class SlipFile;
struct SlipRecord;

// The list of saved slips: one line per live record, in file order. It holds
// only the indices MOSTRA found and builds a line when the view asks for it,
// so a register of a million slips lists in milliseconds and a few megabytes.
// The register must outlive the model and every view of it.
class SlipListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Every line is one 13-pixel row; the list scrolls sideways over 3000 pixels.
    static constexpr int LineHeight = 13;
    static constexpr int LineExtent = 3000;

    explicit SlipListModel(SlipFile& file, QObject* parent = nullptr);

    // Without the general checks: the view asks it for every line it lays out.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Never fails: a line whose record cannot be read shows empty.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear(); // remove all lines
    // All lines at once, in place of the present ones, in file order. Lines
    // are built anew from the register as they are shown.
    void setRecords(SlipRuns&& recordIndices);

    qint64 recordAt(int row) const;      // the record a line was built from
    int rowOf(qint64 recordIndex) const; // -1 when no line shows that record
    // The line is built again from the register when next shown. No signal:
    // a list view lays out all its lines again on any change of data, so
    // the caller repaints the line (QAbstractItemView::update).
    void refreshLine(int row);
    // The text of the line at row. Fails with std::out_of_range for a row that
    // has no line, and with the register's error when the record cannot be read.
    QString lineText(int row) const;

private:
    QString readLine(qint64 recordIndex) const;
    void forgetLines();

    // The lines last shown, by row: a screenful or two of the list.
    struct CachedLine
    {
        int row = -1;
        QString text;
    };
    static constexpr int CacheSize = 256;

    SlipFile& file_;
    SlipRuns records_;
    mutable std::array<CachedLine, CacheSize> cache_;
};

// One list line built from a record as stored, never cut (at most 339 characters).
QString ListLine(const SlipRecord& record);
