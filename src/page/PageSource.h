#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;
class QPainter;

// The pages of one print, preview or PDF: a single slip, a batch of slips
// from the register, the calibration sheet. Pages are drawn one at a time
// and not kept, so a long batch needs no more memory than one page.
class PageSource
{
public:
    virtual ~PageSource() = default;

    virtual int pageCount() const = 0;
    // Gets page `page` (from 0) ready to draw; may throw, a slip that cannot
    // be read for instance, before the sheet for it is begun.
    virtual void loadPage(int page) { (void)page; }
    // Draws the page last loaded on a painter that starts at the paper's corner.
    virtual void drawPage(QPainter& painter, int page) = 0;
    // The page as the user knows it, for progress and messages: "N. 12".
    virtual QString pageName(int page) const = 0;
    // What the loaded page shows, for the progress window.
    virtual QString pageDetail(int page) const { return pageName(page); }
    // Whether the progress window counts and names the pages; a batch of
    // slips does even for one slip, so the user sees which one goes out.
    virtual bool countsPages() const { return pageCount() > 1; }
};

// Thrown by loadPage for a page whose slip is no longer the one the user
// chose (or the preview showed): another program changed or deleted it since.
class PageChanged : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A page that failed to draw, and how many were drawn before it.
class PageFailure : public std::runtime_error
{
public:
    PageFailure(int page, QString pageName, const std::string& reason, bool changed = false)
        : std::runtime_error(reason), page(page), pageName(std::move(pageName)), changed(changed)
    {
    }
    int page;         // from 0, its place in the document
    QString pageName; // as PageSource::pageName gives it
    bool changed;     // its slip is no longer the one chosen (PageChanged)
};

// Draws every page of `pages` on `device`, a new sheet before each but the
// first; with `lastFirst` from the last page to the first, as a printer set
// to reverse the order asks. Once each page is loaded `proceed(page)` is
// asked; false stops the run, and the count of pages drawn is returned. A
// page that fails to draw throws PageFailure; the device may then hold the
// pages drawn before it.
int DrawPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages,
              const std::function<bool(int page)>& proceed = {}, bool lastFirst = false);

// Every page as one PDF; a page that fails throws PageFailure, a device
// that cannot be written std::runtime_error.
void WritePagesPdf(QIODevice& device, PageSource& pages, const QPageLayout& layout,
                   const QString& title = {});
