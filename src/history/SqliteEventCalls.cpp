/*
 * Resolves the few SQLite calls needed to write events, once per process, and gives out the table
 * only when complete.
 */
#include "history/SqliteEventCalls.h"

#include "register/LateLibrary.h"

const SqliteEventCalls* SqliteEventLibrary()
{
    static const SqliteEventCalls* const loaded = []() -> const SqliteEventCalls* {
        // A library object of its own: a failure here does not show in SqliteLibraryFailure().
        static LateLibrary library(QStringLiteral("sqlite3"), 0);
        static SqliteEventCalls calls;
        // One name that fails ends the chain, and the half-filled table stays private: callers get
        // null, at this call and at all later ones.
        const bool all = library.resolve("sqlite3_prepare_v2", calls.prepare_v2) &&
                         library.resolve("sqlite3_finalize", calls.finalize) &&
                         library.resolve("sqlite3_bind_int64", calls.bind_int64) &&
                         library.resolve("sqlite3_bind_null", calls.bind_null) &&
                         library.resolve("sqlite3_bind_text", calls.bind_text) &&
                         library.resolve("sqlite3_step", calls.step) &&
                         library.resolve("sqlite3_reset", calls.reset) &&
                         library.resolve("sqlite3_errmsg", calls.errmsg) &&
                         library.resolve("sqlite3_extended_errcode", calls.extended_errcode);
        return all ? &calls : nullptr;
    }();
    return loaded;
}
