#pragma once

#include "page/PageSource.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// What the preview window shows other than the slip page of the main window:
// a batch of slips, the calibration sheet. Left empty, the preview shows the
// report's one page.
struct PreviewDocument
{
    std::shared_ptr<PageSource> pages;
    // Behind "Anteprima di stampa" in the window's title, and the PDF's title.
    QString title;
    // The start of the name "Salva PDF..." proposes; the date follows.
    QString pdfStem;
    // The preview's "Stampa"; without it, the pages print as they stand.
    std::function<void(QWidget* preview)> print;
    // "Salva PDF..." has written every page to this file.
    std::function<void(const QString& fileName)> saved;
};
