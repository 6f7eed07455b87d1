#pragma once

#include "exchange/ImportPlan.h"

#include <QDialog>

class ImportPreviewModel;
class QLabel;
class QPushButton;
class QTableView;

// "Importa bollettini": every row of the file as a slip, its problems marked,
// before anything is written. Accepted with the rows the user ticked.
class ImportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    ImportPreviewDialog(const ImportPlan& plan, const QString& fileName, QWidget* parent = nullptr);

    ImportPreviewModel* model() const { return model_; }
    QList<qint32> included() const;

private:
    void updateCount(int included);

    QTableView* RigheView = nullptr;
    QLabel* RiepilogoLabel = nullptr;
    QPushButton* TutteBtn = nullptr;
    QPushButton* SenzaProblemiBtn = nullptr;
    QPushButton* ImportaBtn = nullptr;
    QPushButton* AnnullaBtn = nullptr;

    ImportPreviewModel* model_;
};
