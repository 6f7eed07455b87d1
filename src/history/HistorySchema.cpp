#include "history/HistorySchema.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

constexpr int SqliteReadOnly = 8;

int VersionOf(QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
               ? query.value(0).toInt()
               : -1;
}

bool IsEmpty(QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next() &&
           query.value(0).toInt() == 0;
}

SchemaUpgrade Failed(const QSqlQuery& query)
{
    SchemaUpgrade result;
    result.ok = false;
    result.error = query.lastError();
    result.readOnly = (query.lastError().nativeErrorCode().toInt() & 0xff) == SqliteReadOnly;
    if (result.readOnly)
        result.ok = true; // a history we may only read still gives its dates
    return result;
}

} // namespace

const QList<HistoryStep>& HistorySteps()
{
    // Events in order, and per slip the summary the register window reads:
    // the hash of the record after its last event, the last saving, the
    // last print, kept in pages of slips.
    static const QList<HistoryStep> steps{
        {QStringLiteral("CREATE TABLE IF NOT EXISTS events ("
                        " id INTEGER PRIMARY KEY, slip INTEGER, at INTEGER NOT NULL,"
                        " kind TEXT NOT NULL, hash_before INTEGER, hash_after INTEGER,"
                        " printer TEXT, copies INTEGER, print_kind TEXT, note TEXT)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS events_by_slip ON events (slip, id)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS slip_pages (page INTEGER PRIMARY KEY,"
                        " dates BLOB NOT NULL)")},
        // Each event keeps the slip's amount and names as they were, and
        // "stampe" lists what reached the paper, for a SELECT on a month.
        {QStringLiteral("ALTER TABLE events ADD COLUMN cents INTEGER"),
         QStringLiteral("ALTER TABLE events ADD COLUMN account TEXT"),
         QStringLiteral("ALTER TABLE events ADD COLUMN payee TEXT"),
         QStringLiteral("ALTER TABLE events ADD COLUMN payer TEXT"),
         QStringLiteral("CREATE VIEW IF NOT EXISTS stampe AS SELECT"
                        " datetime(at, 'unixepoch', 'localtime') AS data, slip AS numero,"
                        " account AS conto, payee AS intestatario, cents / 100.0 AS euro,"
                        " printer AS stampante, copies AS copie FROM events"
                        " WHERE kind = 'STAMPA' AND copies > 0 ORDER BY at, id")},
    };
    return steps;
}

QString HistoryCopyPath(const QString& historyPath, int version)
{
    return historyPath + QStringLiteral(".versione-%1").arg(version);
}

SchemaUpgrade UpgradeHistorySchema(QSqlDatabase& db, const QString& historyPath,
                                   const QList<HistoryStep>& steps)
{
    const int target = int(steps.size());
    int version = VersionOf(db);
    if (version >= target)
        return {};
    QSqlQuery query(db);
    if (!QFileInfo(historyPath).isWritable()) {
        SchemaUpgrade kept;
        kept.readOnly = true; // last year's history, read as it stands
        return kept;
    }
    if (!IsEmpty(db)) {
        // The copy is taken outside the transaction (SQLite's rule for it);
        // one left by an upgrade that did not end is the same history.
        const QString copy = HistoryCopyPath(historyPath, version);
        if (!QFileInfo::exists(copy)) {
            query.prepare(QStringLiteral("VACUUM INTO :copy"));
            query.bindValue(QStringLiteral(":copy"), copy);
            if (!query.exec()) {
                // No copy, no change: the history is used as it stands.
                SchemaUpgrade kept = Failed(query);
                kept.ok = true;
                kept.readOnly = true;
                return kept;
            }
        }
    }
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Failed(query);
    version = VersionOf(db); // another window may have upgraded it meanwhile
    const int found = version;
    for (int step = std::max(version, 0); step < target; ++step) {
        for (const QString& statement : steps[step]) {
            if (!query.exec(statement)) {
                SchemaUpgrade failed = Failed(query);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return failed;
            }
        }
    }
    if (version < target && !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(target))) {
        SchemaUpgrade failed = Failed(query);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failed;
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        SchemaUpgrade failed = Failed(query);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return failed;
    }
    SchemaUpgrade done;
    done.from = found;
    return done;
}
