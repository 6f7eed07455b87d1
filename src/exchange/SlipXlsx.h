#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class QIODevice;
class RegisterReader;
class SlipDatesIndex;

// Writes the slips at `records`, in that order, as an Excel workbook: the
// columns of the CSV export with every text (account, CAP, cents) in a text
// cell, so that no leading zero is lost, the two dates as dates, and the
// amount once more as a number in euro, under a bold header that stays in
// view and filters. `progress` is told the slips written now and then and may
// stop the export by returning false. Returns the slips written; a slip no
// longer in the register is left out. Throws std::runtime_error when the
// workbook cannot be made or the device fails.
// With `deletedColumn` a last column "Cancellato" says "sì" for each deleted slip.
qint64 ExportSlipsXlsx(RegisterReader& reader, const std::vector<qint64>& records,
                       const SlipDatesIndex* dates, QIODevice& device,
                       const std::function<bool(qint64 done)>& progress = {},
                       bool deletedColumn = false);
