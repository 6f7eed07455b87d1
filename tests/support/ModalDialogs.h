#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <list>
#include <utility>

// The modal windows a test has scripted with WhenModal: of a type while the
// script waits for it, then the one window the script works on, until done.
struct ScriptedModal
{
    const QMetaObject* type;
    const QWidget* window; // the one taken, once up
};

inline std::list<ScriptedModal>& ScriptedModals()
{
    static std::list<ScriptedModal> scripted;
    return scripted;
}

inline bool IsScriptedModal(QWidget* window)
{
    return std::any_of(
        ScriptedModals().begin(), ScriptedModals().end(), [window](const ScriptedModal& s) {
            return s.window ? s.window == window : window->metaObject()->inherits(s.type);
        });
}

// Closes a dialog that a test did not script, so that the test fails
// instead of waiting for a click that never comes. A dialog is given a
// while first, and one a test scripts (WhenModal) is left to its script:
// closing it under the script's feet would fail the test by chance.
class DialogWatchdog
{
public:
    static constexpr int GraceMs = 1500;

    DialogWatchdog()
    {
        timer_.setInterval(300);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A progress window goes by itself once its work is done (closing a
            // print's would cancel the job), and comes up only when the work is
            // slow; a scripted window is the test's, also while the script waits
            // for work it started from that window.
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() == QLatin1String("PrintProgress") ||
                qobject_cast<QProgressDialog*>(dialog) || IsScriptedModal(dialog)) {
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
// to open, once it is up (looked for from `delayMs` on, on the event loops the
// call runs, since on a busy machine other work may run them first). When no
// such window comes within ten seconds, what is up instead is closed and the
// test fails, so that the call returns either way.
template <typename W, typename Act> void WhenModal(Act act, int delayMs = 0)
{
    const auto scripted =
        ScriptedModals().insert(ScriptedModals().end(), {&W::staticMetaObject, nullptr});
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    const QDeadlineTimer deadline(delayMs + 10000);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, deadline, scripted, act = std::move(act)]() mutable {
                         QWidget* up = QApplication::activeModalWidget();
                         auto* window = qobject_cast<W*>(up);
                         if (!window && !deadline.hasExpired())
                             return;
                         poll->stop();
                         poll->deleteLater();
                         if (window) {
                             scripted->window = window;
                             act(window);
                         }
                         ScriptedModals().erase(scripted);
                         if (!window) {
                             if (up)
                                 up->close();
                             QFAIL("the expected modal window is not up");
                         }
                     });
    QTimer::singleShot(delayMs, poll, [poll] { poll->start(); });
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
