#pragma once

#include <sqlite3.h>

// The calls of SQLite's own library, for the history's copies, loaded at the
// first copy made or read (LateLibrary), not at start.
struct SqliteCalls
{
    decltype(&::sqlite3_open_v2) sqlite3_open_v2;
    decltype(&::sqlite3_close_v2) sqlite3_close_v2;
    decltype(&::sqlite3_errstr) sqlite3_errstr;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg;
    decltype(&::sqlite3_busy_timeout) sqlite3_busy_timeout;
    decltype(&::sqlite3_backup_init) sqlite3_backup_init;
    decltype(&::sqlite3_backup_step) sqlite3_backup_step;
    decltype(&::sqlite3_backup_finish) sqlite3_backup_finish;
    decltype(&::sqlite3_exec) sqlite3_exec;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_column_text) sqlite3_column_text;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
};

// Fails with BackupError when the library cannot be loaded.
const SqliteCalls& SqliteLibrary();
