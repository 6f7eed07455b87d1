#pragma once

#include "exchange/CsvReader.h"
#include "exchange/ImportPlan.h"
#include "exchange/RowEncoding.h"
#include "exchange/SlipColumns.h"

#include <array>

// Where the slip columns lie in a file to import, and what the whole file
// says about each row.
struct ImportLayout
{
    std::array<int, SlipColumnCount> at{}; // the file's field for each column, or -1
    qsizetype headerFields = 0;
    char separator = ';';
    char lineEnd = '\n';
    Coding odd = Coding::Ascii; // rows read in this encoding are marked
};

// The columns the header row names; the other headers, as written, go to
// `ignored`. Fails with a CsvError when it names no slip column.
ImportLayout FindColumns(const CsvRow& header, char separator, char lineEnd, QStringList* ignored);

// A row of empty fields: one a spreadsheet leaves at the end.
bool BlankRow(const CsvRow& row);

// The slip one row of the file would become, with its problems. Without
// `words`, a row with no problem may leave its amount in words empty, as
// for its SlipFieldsKey.
ImportRow ReadImportRow(const CsvRow& row, const ImportLayout& layout, bool words = true);
// The same through every check, for a row that may have problems; the
// common row gives the same either way, and ReadImportRow reads it faster.
ImportRow ReadImportRowInFull(const CsvRow& row, const ImportLayout& layout);
