/*
 * Takes the pages of a PageSource through a painter one sheet at a time, and uses the same loop to
 * produce a PDF. Each page is loaded, offered to the callback and only then given a sheet, so a
 * failed load or a refusal adds no blank one. Standard exceptions from loading or drawing come out
 * as PageFailure, carrying the page's index and name.
 */
#include "page/PageSource.h"

#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

int DrawPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages,
              const std::function<bool(int page)>& proceed, bool lastFirst)
{
    const int count = pages.pageCount();
    for (int sheet = 0; sheet < count; ++sheet) {
        // With three pages, lastFirst gives 2, 1, 0.
        const int page = lastFirst ? count - 1 - sheet : sheet;
        try {
            pages.loadPage(page);
        } catch (const PageChanged& changed) {
            throw PageFailure(page, pages.pageName(page), changed.what(), true);
        } catch (const std::exception& failure) {
            throw PageFailure(page, pages.pageName(page), failure.what());
        }
        if (proceed && !proceed(page))
            return sheet;
        try {
            // The begun painter already stands on the first sheet.
            if (sheet > 0 && !device.newPage())
                throw std::runtime_error("The device refused a new sheet");
            pages.drawPage(painter, page);
        } catch (const PageFailure&) {
            // Passed on untouched: the next handler would wrap it again and lose its changed flag.
            throw;
        } catch (const std::exception& failure) {
            throw PageFailure(page, pages.pageName(page), failure.what());
        }
    }
    return count;
}

void WritePagesPdf(QIODevice& device, PageSource& pages, const QPageLayout& layout,
                   const QString& title)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("ch8bis"));
    writer.setTitle(title);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the pages as PDF");
    DrawPages(painter, writer, pages);
    if (!painter.end())
        throw std::runtime_error("Cannot write the pages as PDF");
}
