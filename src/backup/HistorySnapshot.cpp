/*
 * Copies the history through SQLite's online backup and checks a copied one. copy and restore open
 * both databases and let pages move the contents, so a history in use is read and written under
 * SQLite's own locks. Failures are thrown as BackupError, except in isWhole, which answers false.
 */
#include "backup/HistorySnapshot.h"

#include "backup/BackupError.h"
#include "history/SqliteCalls.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// SQLite's own library, or a failed copy that says it could not be loaded.
const SqliteCalls& Sqlite()
{
    if (const SqliteCalls* calls = SqliteLibrary())
        return *calls;
    throw BackupError(
        QStringLiteral("La libreria SQLite per la copia dello storico non si carica (%1).")
            .arg(SqliteLibraryFailure()));
}

struct Closer
{
    void operator()(sqlite3* db) const { Sqlite().sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

// A history in use by another program gets this long to let the copy through.
constexpr auto BusyFor = std::chrono::seconds(10);

Database open(const QString& path, int flags)
{
    sqlite3* db = nullptr;
    // SQLite expects the path in UTF-8. NOFOLLOW makes it refuse a path that is a symbolic link.
    const int rc = Sqlite().sqlite3_open_v2(path.toUtf8().constData(), &db,
                                            flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    // SQLite may hand back a handle even when opening fails, so it is owned before rc is tested
    // and gets closed on the throw.
    Database held(db);
    if (rc != SQLITE_OK) {
        throw BackupError(QStringLiteral("Lo storico \"%1\" non si apre (%2).")
                              .arg(path, QString::fromUtf8(Sqlite().sqlite3_errstr(rc))));
    }
    Sqlite().sqlite3_busy_timeout(db, 2000);
    return held;
}

// Replaces the whole contents of "to" with those of "from"; name serves for the messages.
void pages(sqlite3* to, sqlite3* from, const QString& name)
{
    sqlite3_backup* backup = Sqlite().sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        // A failed start leaves its error on the target connection, not on the source.
        throw BackupError(QStringLiteral("Lo storico \"%1\" non si copia (%2).")
                              .arg(name, QString::fromUtf8(Sqlite().sqlite3_errmsg(to))));
    }
    const auto until = std::chrono::steady_clock::now() + BusyFor;
    int rc = SQLITE_OK;
    do {
        // Between steps of 256 pages the source is unlocked, so other programs can go on writing.
        rc = Sqlite().sqlite3_backup_step(backup, 256);
        // Busy or locked is not final: the loop waits and tries the same step again. The deadline
        // is looked at just in this case, so a copy that keeps advancing is not cut off. A step
        // may itself wait for the 2-second busy timeout, so the total can run past BusyFor.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
            std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rc = SQLITE_OK;
        }
    } while (rc == SQLITE_OK);
    // Needed on failure too: it frees the backup and rolls back a target left half written.
    Sqlite().sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString why = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                                ? QStringLiteral("è in uso da un altro programma")
                                : QString::fromUtf8(Sqlite().sqlite3_errstr(rc));
        throw BackupError(QStringLiteral("Lo storico \"%1\" non si copia: %2.").arg(name, why));
    }
}

} // namespace

void HistorySnapshot::copy(const QString& from, const QString& to)
{
    // Read-write although it is the source: reading a database in WAL mode may need its
    // shared-memory file created or its journal recovered.
    const Database source = open(from, SQLITE_OPEN_READWRITE);
    const Database target = open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    pages(target.get(), source.get(), from);
    // The copy is one file of its own: no journal left beside it.
    Sqlite().sqlite3_exec(target.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

void HistorySnapshot::restore(const QString& from, const QString& to)
{
    const Database source = open(from, SQLITE_OPEN_READONLY);
    // CREATE lets a history that has since been deleted come back.
    const Database target = open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    pages(target.get(), source.get(), to);
}

bool HistorySnapshot::isWhole(const QString& path)
{
    try {
        const Database db = open(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* statement = nullptr;
        if (Sqlite().sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &statement,
                                        nullptr) != SQLITE_OK) {
            return false;
        }
        // integrity_check gives a single row "ok" for a sound database and descriptions of the
        // damage otherwise, so the first row decides. Its text belongs to the statement and is
        // compared before finalize frees it.
        bool ok =
            Sqlite().sqlite3_step(statement) == SQLITE_ROW &&
            QByteArray(reinterpret_cast<const char*>(Sqlite().sqlite3_column_text(statement, 0))) ==
                "ok";
        Sqlite().sqlite3_finalize(statement);
        return ok;
    } catch (const BackupError&) {
        return false;
    }
}
