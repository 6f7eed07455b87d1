#pragma once

#include "exchange/XlsxCalls.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class QTemporaryDir;

// Fails with std::runtime_error and the library's text for any error.
void XlsxCheck(lxw_error error);

// One sheet of an Excel workbook as every export of the program writes it:
// built in a file of a private folder (the library writes only to a named
// file, a row at a time), with the formats the exports share, then copied
// to the device the export writes to.
class XlsxWorkbook
{
public:
    XlsxWorkbook(const QTemporaryDir& folder, const char* sheetName);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    lxw_worksheet* sheet() const { return sheet_; }
    lxw_format* header() const { return header_; } // bold
    lxw_format* date() const { return date_; }     // dd/mm/yyyy hh:mm
    lxw_format* euro() const { return euro_; }     // 1.234,50 €
    lxw_format* text() const { return text_; }     // typed over, a text stays a text

    // Writes the workbook out; then copyTo hands its bytes to the device.
    void close();
    void copyTo(QIODevice& device) const;

private:
    QByteArray path_;
    QByteArray tmp_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* euro_ = nullptr;
    lxw_format* text_ = nullptr;
};
