/*
 * Shows a small modal window with a bar and a button while a job is made. The button only records
 * the wish to cancel: the code that runs the job has to keep events flowing and ask cancelled()
 * itself.
 */
#include "report/PrintProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

PrintProgressWindow::PrintProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this)), cancel_(new QPushButton(QStringLiteral("Annulla"), this))
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(QStringLiteral("Stampa"));
    // No second job may start from the main window while this one is made.
    setWindowModality(Qt::ApplicationModal);
    // Closing deletes the window, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = new QLabel(QStringLiteral("Stampa in corso..."), this);
    // One step only: empty until setDone fills it. A range of 0 to 0 would show a moving busy bar
    // instead.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    cancel_->setObjectName(QStringLiteral("AnnullaBtn"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        cancel_->setEnabled(false);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void PrintProgressWindow::setDone()
{
    bar_->setValue(1);
}
