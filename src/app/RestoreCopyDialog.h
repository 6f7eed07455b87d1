#pragma once

#include "app/FileChooser.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// "Ripristina da copia...": the copies kept beside the register, newest first,
// with their date, count and sum, and what the chosen one would change.
class RestoreCopyDialog : public QDialog
{
    Q_OBJECT
public:
    using FileChooser = ::FileChooser;

    RestoreCopyDialog(QString registerPath, FileChooser chooser, QWidget* parent = nullptr);

    // The copy to put back, once the dialog is accepted.
    QString chosen() const { return chosen_; }

private slots:
    void showDifference();
    void chooseOther();
    void askAndAccept();

private:
    void addCopy(const QString& path, int at);

    QString registerPath_;
    FileChooser chooser_;
    QTableWidget* CopieView;
    QLabel* DifferenzaLabel;
    QPushButton* RipristinaBtn;
    QString chosen_;
    QString question_;
};
