#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <utility>

// Closes a dialog that a test did not script, so that the test fails
// instead of waiting for a click that never comes. A dialog is given a
// while first: one a test scripts (WhenModal) is answered within it, and
// closing it under the script's feet would fail the test by chance.
class DialogWatchdog
{
public:
    static constexpr int GraceMs = 1500;

    DialogWatchdog()
    {
        timer_.setInterval(300);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A print's progress window goes by itself once the job is made;
            // closing it would cancel the job.
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() == QLatin1String("PrintProgress")) {
                seen_ = nullptr;
                return;
            }
            if (dialog != seen_) {
                seen_ = dialog;
                since_.start();
                return;
            }
            if (since_.elapsed() >= GraceMs) {
                ++closed;
                seen_ = nullptr;
                dialog->close();
            }
        });
        timer_.start();
    }

    // For a test whose real key presses answer the dialogs themselves.
    void stop() { timer_.stop(); }

    int closed = 0;

private:
    QTimer timer_;
    QPointer<QWidget> seen_;
    QElapsedTimer since_;
};

// Runs `act` on the modal window of type W that the call under test is about
// to open, once it is up (after `delayMs`, on the event loop the window runs).
// Another window in its place is closed and the test fails, so that the call
// returns either way.
template <typename W, typename Act> void WhenModal(Act act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, qApp, [act = std::move(act)]() mutable {
        QWidget* up = QApplication::activeModalWidget();
        auto* window = qobject_cast<W*>(up);
        if (!window) {
            if (up)
                up->close();
            QFAIL("the expected modal window is not up");
        }
        act(window);
    });
}

// Chooses, in Qt's printer setup, printing to this file: the dialog opens on
// the machine's default printer where there is one, and a test must never
// send it a job.
inline void ChoosePrintToFile(QWidget* printDialog, const QString& file)
{
    auto* printers = printDialog->findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(printers);
    printers->setCurrentIndex(printers->count() - 1); // printing to a file
    auto* name = printDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    QVERIFY(name);
    name->setText(file);
}
