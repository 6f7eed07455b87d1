/*
 * Fills one table of SQLite function pointers on the first call and hands out that same table by
 * reference afterwards. Callers reach SQLite through its members, so a missing library shows up as
 * an exception here.
 */
#include "backup/SqliteCalls.h"

#include "backup/BackupError.h"
#include "register/LateLibrary.h"

const SqliteCalls& SqliteLibrary()
{
    static LateLibrary library(QStringLiteral("sqlite3"), 0);
    static SqliteCalls calls;
    // Runs once, as a static's initialiser, and the && chain stops at the first name that does not
    // resolve. The result is kept: after a failure, later calls throw again without another
    // attempt. A new member of SqliteCalls needs its own line here, or it stays null.
    static const bool all = library.resolve("sqlite3_open_v2", calls.sqlite3_open_v2) &&
                            library.resolve("sqlite3_close_v2", calls.sqlite3_close_v2) &&
                            library.resolve("sqlite3_errstr", calls.sqlite3_errstr) &&
                            library.resolve("sqlite3_errmsg", calls.sqlite3_errmsg) &&
                            library.resolve("sqlite3_busy_timeout", calls.sqlite3_busy_timeout) &&
                            library.resolve("sqlite3_backup_init", calls.sqlite3_backup_init) &&
                            library.resolve("sqlite3_backup_step", calls.sqlite3_backup_step) &&
                            library.resolve("sqlite3_backup_finish", calls.sqlite3_backup_finish) &&
                            library.resolve("sqlite3_exec", calls.sqlite3_exec) &&
                            library.resolve("sqlite3_prepare_v2", calls.sqlite3_prepare_v2) &&
                            library.resolve("sqlite3_step", calls.sqlite3_step) &&
                            library.resolve("sqlite3_column_text", calls.sqlite3_column_text) &&
                            library.resolve("sqlite3_finalize", calls.sqlite3_finalize);
    if (!all)
        throw BackupError(
            QStringLiteral("La libreria SQLite per la copia dello storico non si carica (%1).")
                .arg(library.failure()));
    return calls;
}
