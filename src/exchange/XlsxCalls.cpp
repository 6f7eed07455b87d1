/*
 * Loads libxlsxwriter when it is first needed and hands callers one shared table of its functions.
 * The library handle, the table and the outcome are static locals, so the first call to
 * XlsxLibrary() resolves the names and later calls only test the stored outcome.
 */
#include "exchange/XlsxCalls.h"

#include "register/LateLibrary.h"

#include <stdexcept>

const XlsxCalls& XlsxLibrary()
{
    static LateLibrary library(QStringLiteral("xlsxwriter"), 4);
    static XlsxCalls calls;
    // Worked out once: && stops at the first name that does not resolve, and the false it leaves
    // makes each later call throw too, with no second try.
    static const bool all =
        library.resolve("lxw_strerror", calls.lxw_strerror) &&
        library.resolve("workbook_new_opt", calls.workbook_new_opt) &&
        library.resolve("workbook_add_worksheet", calls.workbook_add_worksheet) &&
        library.resolve("workbook_add_format", calls.workbook_add_format) &&
        library.resolve("workbook_close", calls.workbook_close) &&
        library.resolve("format_set_bold", calls.format_set_bold) &&
        library.resolve("format_set_num_format", calls.format_set_num_format) &&
        library.resolve("worksheet_write_string", calls.worksheet_write_string) &&
        library.resolve("worksheet_write_number", calls.worksheet_write_number) &&
        library.resolve("worksheet_write_datetime", calls.worksheet_write_datetime) &&
        library.resolve("worksheet_set_column", calls.worksheet_set_column) &&
        library.resolve("worksheet_freeze_panes", calls.worksheet_freeze_panes) &&
        library.resolve("worksheet_autofilter", calls.worksheet_autofilter);
    if (!all)
        throw std::runtime_error(
            QStringLiteral("La libreria libxlsxwriter per i file Excel non si carica (%1)")
                .arg(library.failure())
                .toStdString());
    return calls;
}
