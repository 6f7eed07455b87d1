/*
 * Shows how far a print job has come and notes the wish to stop it. The button, Esc and the window
 * manager's close all lead to cancel(), which sets a flag and stops nothing itself: whoever makes
 * the job has to read cancelled() as it goes. A job of many pages calls setPageCount() before
 * showPage(), then setDone(), and finish() comes last. Closing deletes the window, so it must be
 * created with new and not used after finish().
 */
#include "printing/PrintProgressWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Ends `loop` when the window it watches is put on the screen.
class ExposeWatch : public QObject
{
public:
    explicit ExposeWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An expose event also comes when a window goes out of sight, hence the second test. The
        // cast holds because the filter is installed on a QWindow.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
};

} // namespace

PrintProgressWindow::PrintProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(QStringLiteral("Stampa in corso..."), this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Annulla"), this))
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(QStringLiteral("Stampa"));
    // No second job may start from the main window while this one is made.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);

    text_->setObjectName(QStringLiteral("PrintProgressText"));
    // One step rather than 0 to 0, which Qt draws as a busy bar: without setPageCount() the bar
    // stands empty until setDone() fills it.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    cancel_->setObjectName(QStringLiteral("AnnullaBtn"));
    connect(cancel_, &QPushButton::clicked, this, &PrintProgressWindow::cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void PrintProgressWindow::showOnScreen()
{
    show();
    QWindow* window = windowHandle();
    // Once the window is exposed the awaited event may not come again, and the loop would run its
    // full three seconds.
    if (!window || window->isExposed())
        return;
    QEventLoop loop;
    ExposeWatch watch(loop);
    window->installEventFilter(&watch);
    // Ends the wait for a window that is never exposed. With the loop as its context, the timer's
    // call is dropped if the loop is gone first.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    window->removeEventFilter(&watch);
}

void PrintProgressWindow::setPageCount(int count, int copies)
{
    copies_ = std::max(1, copies);
    bar_->setRange(0, count);
    bar_->setValue(0);
}

void PrintProgressWindow::showPage(int page, const QString& detail)
{
    // `page` counts from 0: page 2 of 12 reads "Modulo 3 di 12", and with 3 copies "Bollettino 3
    // di 12 (3 copie, 36 moduli)". `detail` goes in last, since a "%1" inside it would be filled
    // by a later arg().
    const QString full =
        copies_ == 1
            ? QStringLiteral("Modulo %1 di %2: %3").arg(page + 1).arg(bar_->maximum()).arg(detail)
            : QStringLiteral("Bollettino %1 di %2 (%3 copie, %4 moduli): %5")
                  .arg(page + 1)
                  .arg(bar_->maximum())
                  .arg(copies_)
                  .arg(bar_->maximum() * copies_)
                  .arg(detail);
    text_->setText(text_->fontMetrics().elidedText(full, Qt::ElideRight, text_->width()));
    text_->setToolTip(full);
    // Counts the pages before this one, so the bar is not full while the last page is drawn;
    // setDone() adds that step.
    bar_->setValue(page);
}

void PrintProgressWindow::setDone()
{
    bar_->setValue(bar_->maximum());
}

void PrintProgressWindow::cancel()
{
    cancelled_ = true;
    cancel_->setEnabled(false);
}

void PrintProgressWindow::finish()
{
    // Set before close(), which runs closeEvent() at once and would otherwise be taken as a cancel
    // and refused.
    finished_ = true;
    close();
}

// Esc stops the print, as in every other window that can be cancelled.
void PrintProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrintProgressWindow::closeEvent(QCloseEvent* event)
{
    if (finished_) {
        QWidget::closeEvent(event);
        return;
    }
    cancel();
    event->ignore();
}
