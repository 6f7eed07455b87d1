#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Closes a dialog that a test did not script, so that the test fails
// instead of waiting for a click that never comes.
class DialogWatchdog
{
public:
    DialogWatchdog()
    {
        timer_.setInterval(300);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ++closed;
                dialog->close();
            }
        });
        timer_.start();
    }

    int closed = 0;

private:
    QTimer timer_;
};
