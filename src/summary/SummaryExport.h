#pragma once

#include "summary/SlipSummary.h"

#include <QByteArray>

class QIODevice;

// The summary as a spreadsheet: a row for each line of every grouping and
// one for the total, written by the register export's own writers.
namespace SummaryExport {

// UTF-8 with a byte-order mark, ';' between fields, as the register's CSV.
QByteArray csv(const SlipSummary& summary);

// An Excel sheet: counts and sums as numbers, the sum in euro format, under a
// bold header that stays in view and filters. Throws std::runtime_error.
void xlsx(const SlipSummary& summary, QIODevice& device);

} // namespace SummaryExport
