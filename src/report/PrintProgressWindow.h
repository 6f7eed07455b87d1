#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

// The small window shown while a print job is produced; "Annulla" asks to
// abort the job.
class PrintProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PrintProgressWindow(QWidget* parent = nullptr);

    bool cancelled() const { return cancelled_; }
    void setDone();

private:
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};
