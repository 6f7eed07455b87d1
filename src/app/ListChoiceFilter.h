#pragma once

#include <QObject>

#include <functional>

class QListView;

// Runs the list's click handler once for each line the user chooses, with
// the mouse or the keyboard, and again for a click on the line already
// chosen. A selection emptied by the program is no choice.
class ListChoiceFilter : public QObject
{
public:
    ListChoiceFilter(QListView* list, std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();

    QListView* list_;
    std::function<void()> handler_;
    bool selectionChangedThisPress_ = true;
};
