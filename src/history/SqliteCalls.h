#pragma once

#include <QString>

#include <sqlite3.h>

// SQLite's own calls, for the history's events written on the handle of
// Qt's connection and for its copies, loaded when first needed
// (LateLibrary), not at start: linked, the library would be mapped and
// relocated before the window could show.
struct SqliteCalls
{
    decltype(&::sqlite3_open_v2) sqlite3_open_v2;
    decltype(&::sqlite3_close_v2) sqlite3_close_v2;
    decltype(&::sqlite3_errstr) sqlite3_errstr;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg;
    decltype(&::sqlite3_extended_errcode) sqlite3_extended_errcode;
    decltype(&::sqlite3_busy_timeout) sqlite3_busy_timeout;
    decltype(&::sqlite3_backup_init) sqlite3_backup_init;
    decltype(&::sqlite3_backup_step) sqlite3_backup_step;
    decltype(&::sqlite3_backup_finish) sqlite3_backup_finish;
    decltype(&::sqlite3_exec) sqlite3_exec;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
    decltype(&::sqlite3_bind_null) sqlite3_bind_null;
    decltype(&::sqlite3_bind_text) sqlite3_bind_text;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_reset) sqlite3_reset;
    decltype(&::sqlite3_column_text) sqlite3_column_text;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
};

// Null where the library or one of its calls is missing: the events then
// go through Qt's driver, as they would on a driver with its own SQLite,
// and a copy of the history cannot be made.
const SqliteCalls* SqliteLibrary();

// Why the library could not be loaded, for the message of a failed copy.
QString SqliteLibraryFailure();
