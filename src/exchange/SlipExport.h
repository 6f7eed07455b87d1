#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class QIODevice;
class RegisterReader;
class SlipDatesIndex;

// Writes the slips at `records`, in that order, as a spreadsheet (see
// SlipCsvWriter) with their history's dates. A long export formats its rows
// on several threads, each reading the register on a handle of its own; the
// device and `progress` are used on the calling thread only. `progress` is
// told the slips written now and then, and may stop the export by returning
// false. Returns the slips written; a slip no longer in the register is left
// out. Throws std::runtime_error with the device's text when the device fails.
// With `deletedColumn` the rows say in "Cancellato" which slips are deleted.
qint64 ExportSlips(RegisterReader& reader, const std::vector<qint64>& records,
                   const SlipDatesIndex* dates, QIODevice& device,
                   const std::function<bool(qint64 done)>& progress = {},
                   bool deletedColumn = false);

// For tests: the most slips of a table sorted by another column held at once
// (98,304 unless set).
void SetExportWindowRows(qint64 rows);
