#pragma once

#include <xlsxwriter.h>

// The calls of the Excel writer's library, loaded at the first Excel export
// (LateLibrary), not at start.
struct XlsxCalls
{
    decltype(&::lxw_strerror) lxw_strerror;
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes;
    decltype(&::worksheet_autofilter) worksheet_autofilter;
};

// Fails with std::runtime_error when the library cannot be loaded.
const XlsxCalls& XlsxLibrary();
