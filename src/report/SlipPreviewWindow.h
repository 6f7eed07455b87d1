#pragma once

#include <QMainWindow>

class QAction;
class QPrintPreviewWidget;
class TQRFM;

// The report's preview: the page as it will print, with zoom and fit, and
// "Stampa", printer setup and "Salva PDF..." on its own toolbar. Not modal.
class SlipPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SlipPreviewWindow(TQRFM* form);

    QPrintPreviewWidget* view() const { return view_; }

    // Toolbar actions, also by object name.
    QAction* zoomInAction;
    QAction* zoomOutAction;
    QAction* fitWidthAction;
    QAction* fitPageAction;
    QAction* printAction;
    QAction* setupAction;
    QAction* savePdfAction;

private:
    void printNow();
    void setUpPrinter();
    void savePdf();

    TQRFM* form_;
    QPrintPreviewWidget* view_;
};
