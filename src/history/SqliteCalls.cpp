/*
 * Fills a table of SQLite function pointers at the first request and gives every later caller the
 * same answer. The table is handed out whole or not at all, and the outcome, failure included,
 * stands until the process ends.
 */
#include "history/SqliteCalls.h"

#include "register/LateLibrary.h"

namespace {

// Shared by both functions below, so that the failure text comes from the same object that did the
// resolving.
LateLibrary& Library()
{
    static LateLibrary library(QStringLiteral("sqlite3"), 0);
    return library;
}

} // namespace

const SqliteCalls* SqliteLibrary()
{
    // A local static is initialised once, even if several threads arrive together; a null is kept
    // too, and no later call tries again.
    static const SqliteCalls* const loaded = []() -> const SqliteCalls* {
        LateLibrary& library = Library();
        // Static because the returned pointer outlives the lambda.
        static SqliteCalls calls;
        // The chain stops at the first name that fails, leaving the later pointers null.
        const bool all =
            library.resolve("sqlite3_open_v2", calls.sqlite3_open_v2) &&
            library.resolve("sqlite3_close_v2", calls.sqlite3_close_v2) &&
            library.resolve("sqlite3_errstr", calls.sqlite3_errstr) &&
            library.resolve("sqlite3_errmsg", calls.sqlite3_errmsg) &&
            library.resolve("sqlite3_extended_errcode", calls.sqlite3_extended_errcode) &&
            library.resolve("sqlite3_busy_timeout", calls.sqlite3_busy_timeout) &&
            library.resolve("sqlite3_backup_init", calls.sqlite3_backup_init) &&
            library.resolve("sqlite3_backup_step", calls.sqlite3_backup_step) &&
            library.resolve("sqlite3_backup_finish", calls.sqlite3_backup_finish) &&
            library.resolve("sqlite3_exec", calls.sqlite3_exec) &&
            library.resolve("sqlite3_prepare_v2", calls.sqlite3_prepare_v2) &&
            library.resolve("sqlite3_bind_int64", calls.sqlite3_bind_int64) &&
            library.resolve("sqlite3_bind_null", calls.sqlite3_bind_null) &&
            library.resolve("sqlite3_bind_text", calls.sqlite3_bind_text) &&
            library.resolve("sqlite3_step", calls.sqlite3_step) &&
            library.resolve("sqlite3_reset", calls.sqlite3_reset) &&
            library.resolve("sqlite3_column_text", calls.sqlite3_column_text) &&
            library.resolve("sqlite3_finalize", calls.sqlite3_finalize);
        return all ? &calls : nullptr;
    }();
    return loaded;
}

// Meant for after SqliteLibrary() gave null: this resolves nothing itself.
QString SqliteLibraryFailure()
{
    return Library().failure();
}
