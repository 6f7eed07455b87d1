#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QWidget;
class QWindow;

// Decides when the main window's activation sequence runs: at its first
// activation; each time the main window takes the focus and the last window
// of the program that had it is a watched one (the preview, the printing
// progress), whether or not another application had it in between; when a
// watched window closes. Never when a modal message dialog closes, nor when
// the user comes back from another application to the window he left.
//
// The sequence runs before the click that brings the main window back takes
// effect, so the click lands where it was made.
class ActivationWatcher : public QObject
{
    Q_OBJECT
public:
    ActivationWatcher(QWidget* mainWindow, std::function<void()> sequence);

    // A non-modal window of the program whose closing, and each focus return
    // from it, runs the sequence.
    void watchWindow(QWidget* window);

    int runs() const { return runs_; }

    // Where the platform's focus-window changes arrive; null is a window of
    // another application (or none).
    void focusMovedTo(QWindow* now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onWatchedGone(QObject* window);
    bool isWatched(QWindow* window) const;
    void run();

    QWidget* main_;
    std::function<void()> sequence_;
    QPointer<QWindow> lastOfProgram_; // the program's last window with the focus
    QSet<QObject*> watched_;
    bool first_ = true;
    int runs_ = 0;
};
