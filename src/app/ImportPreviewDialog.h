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

    QTableView* RigheView;
    QLabel* RiepilogoLabel;
    QPushButton* TutteBtn;
    QPushButton* SenzaProblemiBtn;
    QPushButton* ImportaBtn;
    QPushButton* AnnullaBtn;

private:
    void updateCount(int included);

    ImportPreviewModel* model_;
};
