#pragma once

#include <sqlite3.h>

// SQLite's own calls that write events on the handle of Qt's connection,
// loaded at the first events written (LateLibrary), not at start: linked,
// the library would be mapped and relocated before the window could show.
struct SqliteEventCalls
{
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_bind_int64) bind_int64;
    decltype(&::sqlite3_bind_null) bind_null;
    decltype(&::sqlite3_bind_text) bind_text;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_reset) reset;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_extended_errcode) extended_errcode;
};

// Null where the library or one of its calls is missing: the events then
// go through Qt's driver, as they would on a driver with its own SQLite.
const SqliteEventCalls* SqliteEventLibrary();
