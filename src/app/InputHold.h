#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While it lives, the user's clicks and keys reach no window but the one
// given (a progress window and what it holds), and no other window closes:
// long work that lets the window be drawn meanwhile is not entered again
// half way, nor left without its window.
class InputHold : public QObject
{
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    void allow(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> allowed_;
};
