#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window shown while a print job is produced; "Annulla" asks to
// abort the job.
class PrintProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PrintProgressWindow(QWidget* parent = nullptr);

    // Shown, and on the screen before the job begins (a few seconds at the
    // most): closed before the X server has mapped it, the window would take
    // with it the keyboard handed to it meanwhile, and the window it came
    // from would get no more keys.
    void showOnScreen();

    bool cancelled() const { return cancelled_; }
    // A job of many pages: the bar counts them, the text names the one drawn.
    // Each page is drawn once; the printer makes `copies` of it, so that a
    // batch counts its forms as its question to load them does.
    void setPageCount(int count, int copies = 1);
    void showPage(int page, const QString& detail);
    void setDone();
    // Closes the window once the job is over, sent or not.
    void finish();

protected:
    // Esc, as Annulla.
    void keyPressEvent(QKeyEvent* event) override;
    // Closed by the window manager while the job is made: as Annulla, and
    // the window stays until the job is over.
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    QLabel* text_;
    QProgressBar* bar_;
    int copies_ = 1;
    QPushButton* cancel_;
    bool cancelled_ = false;
    bool finished_ = false;
};
