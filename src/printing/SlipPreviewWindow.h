#pragma once

#include "printing/PreviewDocument.h"

#include <QMainWindow>

class QAction;
class QPrintPreviewWidget;
class TQRFM;

// The report's preview: the page as it will print, or the pages of a
// document one after another, with zoom and fit, and "Stampa", printer
// setup and "Salva PDF..." (every page in one PDF) on its own toolbar. Not
// modal.
class SlipPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SlipPreviewWindow(TQRFM* form, PreviewDocument document = {});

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
    PreviewDocument document_;
    QPrintPreviewWidget* view_;
};
