/*
 * Builds a one-sheet workbook in a file of the caller's folder, then copies the finished file to a
 * device. The constructor makes the sheet and the shared formats, and callers fill the cells
 * through them. close() has to come before copyTo(), because the library puts the file together
 * only when the workbook is closed.
 */
#include "exchange/XlsxWorkbook.h"

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <stdexcept>
#include <utility>

void XlsxCheck(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(XlsxLibrary().lxw_strerror(error));
}

XlsxWorkbook::XlsxWorkbook(const QTemporaryDir& folder, const char* sheetName)
    : path_(folder.filePath(QStringLiteral("export.xlsx")).toLocal8Bit()),
      tmp_(folder.path().toLocal8Bit())
{
    lxw_workbook_options options{};
    // In this mode the library lets go of a row once a later one is begun, so cells have to be
    // written in row order.
    options.constant_memory = LXW_TRUE; // a row at a time, for a million slips
    options.tmpdir = tmp_.data();
    book_ = XlsxLibrary().workbook_new_opt(path_.constData(), &options);
    if (!book_)
        throw std::runtime_error("the workbook could not be made");
    sheet_ = XlsxLibrary().workbook_add_worksheet(book_, sheetName);
    header_ = XlsxLibrary().workbook_add_format(book_);
    XlsxLibrary().format_set_bold(header_);
    date_ = XlsxLibrary().workbook_add_format(book_);
    XlsxLibrary().format_set_num_format(date_, "dd/mm/yyyy hh:mm");
    euro_ = XlsxLibrary().workbook_add_format(book_);
    XlsxLibrary().format_set_num_format(euro_, "#,##0.00 [$\xE2\x82\xAC-410]");
    text_ = XlsxLibrary().workbook_add_format(book_);
    XlsxLibrary().format_set_num_format(text_, "@");
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Reached with a workbook only when close() was not called; the error is dropped, as a
    // destructor must not throw.
    if (book_)
        XlsxLibrary().workbook_close(book_);
}

void XlsxWorkbook::close()
{
    // Emptied before the check, so that when XlsxCheck throws the destructor does not close the
    // same workbook again.
    lxw_workbook* book = std::exchange(book_, nullptr);
    XlsxCheck(XlsxLibrary().workbook_close(book));
}

void XlsxWorkbook::copyTo(QIODevice& device) const
{
    QFile made(QString::fromLocal8Bit(path_));
    if (!made.open(QIODevice::ReadOnly))
        throw std::runtime_error(made.errorString().toStdString());
    while (!made.atEnd()) {
        const QByteArray block = made.read(1 << 20);
        // An empty block alone is no failure; only the file's error state tells a failed read.
        if (block.isEmpty() && made.error() != QFileDevice::NoError)
            throw std::runtime_error(made.errorString().toStdString());
        if (device.write(block) != block.size())
            throw std::runtime_error(device.errorString().toStdString());
    }
}
