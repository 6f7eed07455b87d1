#pragma once

#include "exchange/SlipColumns.h"
#include "register/SlipRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The texts of a slip's exported columns from Numero to Località, as stored:
// what the CSV rows hold, for other kinds of spreadsheet.
std::array<QString, ExportedColumnCount - 2> ExportedTexts(const SlipRecord& record);

// Writes the slips of an export: UTF-8 with a byte-order mark, semicolons,
// CRLF, every text as stored.
class SlipCsvWriter
{
public:
    // The byte-order mark and the header row.
    // With `deletedColumn`, "Cancellato" follows the columns, as each row's
    // "sì" for a deleted slip, empty for a live one.
    static QByteArray header(bool deletedColumn = false);
    // One row; the dates are the history's, empty where it has none.
    static void appendRow(QByteArray& out, const SlipRecord& record, const QString& savedAt,
                          const QString& lastPrint, bool deletedColumn = false);
    // The same with the dates as UTF-8, for the export of a whole register.
    static void appendRow(QByteArray& out, const SlipRecord& record, QByteArrayView savedAt,
                          QByteArrayView lastPrint, bool deletedColumn = false);
    // The same at `at`, where there is room for mostRowBytes() of the
    // dates' lengths together; returns the end, past which some bytes may
    // have been written too, within that room.
    static char* putRow(char* at, const SlipRecord& record, QByteArrayView savedAt,
                        QByteArrayView lastPrint, bool deletedColumn = false);
    static qsizetype mostRowBytes(qsizetype datesBytes);
};
