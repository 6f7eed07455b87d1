#pragma once

#include "exchange/ImportPlan.h"

#include <QAbstractTableModel>

#include <vector>

// The rows of a file to import, each as the slip it would become: a tick to
// import it (rows with problems start without), the file's line, the
// problems, then the thirteen fields as they would be stored. A row is read
// again from the file when it is drawn.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Importa,
        Riga,
        Problemi,
        FirstField,
    };

    explicit ImportPreviewModel(const ImportPlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void includeAll(bool withProblems);
    // The rows ticked, in file order.
    QList<qint32> included() const;
    int includedCount() const { return included_; }
    int problemCount() const { return problems_; }

    static SlipField fieldOfColumn(int column);

signals:
    void includedChanged(int count);

private:
    QString problemText(const ImportRow& row) const;
    const ImportRow& rowAt(int row) const;

    const ImportPlan& plan_;
    std::vector<char> ticked_;
    int included_ = 0;
    int problems_ = 0;
    // The row drawn last: a row is drawn a column at a time.
    mutable ImportRow shown_;
    mutable int shownRow_ = -1;
};
