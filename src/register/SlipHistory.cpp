/*
 * Keeps a SQLite history of what happened to the register's slips, in the register's own folder.
 * The recording methods go through write, which opens the database when needed and puts the event
 * row and the slip's summary row in one transaction, so the two tables agree. loadDates and
 * entriesOf read them back and never create the file. Record hashes tie the two sides together: a
 * date is carried over only while the stored hash matches the record. SQLite errors pass through
 * failed, which sets damaged_ for a corrupt file; the caller then calls setAside, and write tries
 * once more on a new file.
 */
#include "register/SlipHistory.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QVariant>

namespace {

// Qt keeps database connections by name for the whole process, so each SlipHistory draws a number
// from here: two histories with one name would share, and close, the same connection.
QAtomicInt Connections;

constexpr const char* SqliteCorrupt = "11";
constexpr const char* SqliteNotADatabase = "26";

// SQLite integers are signed 64-bit, so a hash with its top bit set is stored as a negative
// number: all ones goes in as -1 and FromSql gives all ones back. Hashes are only compared for
// equality, so the sign does not matter.
qint64 ToSql(std::uint64_t hash)
{
    return static_cast<qint64>(hash);
}

// NULL becomes 0, the value RecordHash never returns, so a missing record cannot be mistaken for a
// real one.
std::uint64_t FromSql(const QVariant& value)
{
    return value.isNull() ? 0 : static_cast<std::uint64_t>(value.toLongLong());
}

// These words are stored in the events table and read back by KindFromKey. Changing one makes the
// rows already written under the old word read as Modifica.
const char* KindKey(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Salva:
        return "SALVA";
    case HistoryKind::Modifica:
        return "MODIFICA";
    case HistoryKind::Cancella:
        return "CANCELLA";
    case HistoryKind::Ripristina:
        return "RIPRISTINA";
    case HistoryKind::Importa:
        return "IMPORTA";
    case HistoryKind::Stampa:
        return "STAMPA";
    }
    return "SALVA";
}

const char* PrintKey(PrintKind kind)
{
    switch (kind) {
    case PrintKind::Stampa:
        return "STAMPA";
    case PrintKind::Serie:
        return "SERIE";
    case PrintKind::Pdf:
        return "PDF";
    }
    return "STAMPA";
}

// The list must name every HistoryKind: one left out would be written correctly by KindKey but
// read back as Modifica, the answer for any unknown word.
HistoryKind KindFromKey(const QString& key)
{
    for (HistoryKind k : {HistoryKind::Salva, HistoryKind::Modifica, HistoryKind::Cancella,
                          HistoryKind::Ripristina, HistoryKind::Importa, HistoryKind::Stampa}) {
        if (key == QLatin1String(KindKey(k)))
            return k;
    }
    return HistoryKind::Modifica;
}

// Events that are not prints have NULL here, which arrives as an empty string and gives Stampa;
// the result means something only when the event's kind is a print.
PrintKind PrintFromKey(const QString& key)
{
    for (PrintKind k : {PrintKind::Stampa, PrintKind::Serie, PrintKind::Pdf}) {
        if (key == QLatin1String(PrintKey(k)))
            return k;
    }
    return PrintKind::Stampa;
}

// Events in order, and per slip the summary the register window reads: the
// hash of the record after its last event, the last saving, the last print.
const char* const Schema[] = {
    ("CREATE TABLE IF NOT EXISTS events ("
     " id INTEGER PRIMARY KEY, slip INTEGER, at INTEGER NOT NULL, kind TEXT NOT NULL,"
     " hash_before INTEGER, hash_after INTEGER, printer TEXT, copies INTEGER,"
     " print_kind TEXT, note TEXT)"),
    "CREATE INDEX IF NOT EXISTS events_by_slip ON events (slip, id)",
    ("CREATE TABLE IF NOT EXISTS slips ("
     " slip INTEGER PRIMARY KEY, hash INTEGER NOT NULL, saved_at INTEGER, printed_at INTEGER)"),
};

// A change: the new hash; the saving date when the slip's texts were saved;
// the last print kept only while the slip's history runs on unbroken.
const char* const UpsertChange =
    "INSERT INTO slips (slip, hash, saved_at, printed_at) VALUES (:slip, :hash, :saved, NULL)"
    " ON CONFLICT (slip) DO UPDATE SET"
    "  saved_at = CASE WHEN :saves THEN excluded.saved_at"
    "                  WHEN slips.hash = :before THEN slips.saved_at END,"
    "  printed_at = CASE WHEN slips.hash = :before THEN slips.printed_at END,"
    "  hash = excluded.hash";

// The hash is that of the record just printed. If the summary held another hash, the record
// changed without this history seeing it, so its saving date is dropped while the print date is
// set. The right-hand sides all see the row as it was before the update, so replacing hash last or
// first makes no difference.
const char* const UpsertPrint =
    "INSERT INTO slips (slip, hash, saved_at, printed_at) VALUES (:slip, :hash, NULL, :at)"
    " ON CONFLICT (slip) DO UPDATE SET"
    "  saved_at = CASE WHEN slips.hash = excluded.hash THEN slips.saved_at END,"
    "  printed_at = excluded.printed_at, hash = excluded.hash";

const char* const InsertEvent =
    "INSERT INTO events (slip, at, kind, hash_before, hash_after, printer, copies, print_kind,"
    " note) VALUES (:slip, :at, :kind, :before, :after, :printer, :copies, :pkind, :note)";

// Decides :saves in UpsertChange. Deleting or restoring a slip does not give it a new saving date:
// the old one stays if the hash still matches, otherwise it is cleared.
bool SavesTexts(HistoryKind kind)
{
    return kind == HistoryKind::Salva || kind == HistoryKind::Modifica ||
           kind == HistoryKind::Importa;
}

} // namespace

// Wording kept apart from the stored keys of KindKey, so it can change without affecting rows
// already in the database.
QString HistoryKindText(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Salva:
        return QStringLiteral("Salvato");
    case HistoryKind::Modifica:
        return QStringLiteral("Modificato");
    case HistoryKind::Cancella:
        return QStringLiteral("Cancellato");
    case HistoryKind::Ripristina:
        return QStringLiteral("Ripristinato");
    case HistoryKind::Importa:
        return QStringLiteral("Importato");
    case HistoryKind::Stampa:
        return QStringLiteral("Stampato");
    }
    return QString();
}

QString PrintKindText(PrintKind kind)
{
    switch (kind) {
    case PrintKind::Stampa:
        return QStringLiteral("STAMPA");
    case PrintKind::Serie:
        return QStringLiteral("stampa in serie");
    case PrintKind::Pdf:
        return QStringLiteral("PDF");
    }
    return QString();
}

// The result is stored in the database and compared with later ones, so any change to the
// constants, the seed or the mixing order makes all stored hashes stop matching, and the next
// change or print then drops dates that depended on the match. Words are read as little-endian so
// that the same record hashes alike on any machine.
std::uint64_t RecordHash(const SlipRecord& record)
{
    // Eight bytes at a time: the register window hashes every slip it dates.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ SlipRecordSize;
    const std::uint8_t* bytes = record.bytes.data();
    std::size_t at = 0;
    const auto mix = [&h](std::uint64_t word) {
        h ^= word;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    // With 334-byte records this takes 41 words and stops at byte 328, leaving six bytes for the
    // tail.
    for (; at + 8 <= record.bytes.size(); at += 8)
        mix(qFromLittleEndian<std::uint64_t>(bytes + at));
    std::uint64_t tail = 0;
    // Fewer than eight bytes are left, so the shift stays below 64; for six bytes the last one is
    // shifted by 40. If none were left, a zero word would still be mixed in.
    for (std::size_t k = 0; at + k < record.bytes.size(); ++k)
        tail |= std::uint64_t(bytes[at + k]) << (8 * k);
    mix(tail);
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h == 0 ? 1 : h; // 0 stands for "no record"
}

// The path depends on the register's folder alone, not on the register's file name.
QString SlipHistory::PathFor(const QString& registerPath)
{
    return QFileInfo(registerPath).dir().filePath(QString::fromLatin1(FileName));
}

SlipHistory::SlipHistory(const QString& registerPath)
    : path_(PathFor(registerPath)),
      connection_(QStringLiteral("ch8bis-storico-%1").arg(Connections.fetchAndAddRelaxed(1))),
      clock_([] { return QDateTime::currentDateTime(); })
{
}

SlipHistory::~SlipHistory()
{
    close();
}

// Goes by the connection's name rather than open_, because a failed opening leaves the connection
// registered with open_ still false. The inner block destroys db before removeDatabase, as Qt
// requires that no handle or query still uses a connection being removed.
void SlipHistory::close()
{
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
}

// Hands the notice over once: a second call gives an empty string until setAside writes another.
QString SlipHistory::takeNotice()
{
    return std::exchange(notice_, QString());
}

// Always returns false, so callers can return its result directly. damaged_ is set only for
// SQLite's corrupt and not-a-database codes; a locked database or a full disk is an ordinary
// failure and leaves the file where it is. It never clears damaged_: that is for the caller,
// before an attempt.
bool SlipHistory::failed(const QSqlError& error, const QString& what)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String(SqliteCorrupt) || code == QLatin1String(SqliteNotADatabase))
        damaged_ = true;
    lastError_ = QStringLiteral("%1: %2").arg(what, error.text());
    return false;
}

// The damaged file and its journal go aside under a dated name; the register
// is not touched, and the next write starts a new history.
void SlipHistory::setAside()
{
    // The connection must go before the file is renamed: an open file may refuse the rename on
    // Windows, and elsewhere the connection would go on using the renamed file.
    close();
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString aside = QStringLiteral("%1.danneggiato-%2").arg(path_, stamp);
    QFile::rename(path_, aside);
    // SQLite finds these files by the database's name, so one left behind would be taken as
    // belonging to the new history. One that cannot be moved is therefore removed.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path_ + QLatin1String(suffix);
        if (QFile::exists(journal) && !QFile::rename(journal, aside + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    notice_ = QStringLiteral("Lo storico dei bollettini (%1) era danneggiato: è stato messo da "
                             "parte come %2 e ne è iniziato uno nuovo. Il registro non è stato "
                             "toccato.")
                  .arg(QFileInfo(path_).fileName(), QFileInfo(aside).fileName());
    damaged_ = false;
}

// On failure open_ stays false and the reason is in lastError_, except when IfExists finds no
// file, which sets no error. damaged_ tells the caller whether setting the file aside could help.
bool SlipHistory::open(Open how)
{
    if (open_)
        return true;
    // SQLite creates a missing file on opening, so a mere read has to stop here.
    if (how == Open::IfExists && !QFile::exists(path_))
        return false;
    {
        // A connection left by an opening that failed is used again, since adding the same name
        // twice would replace it. db ends with this block, before close below may remove the
        // connection.
        QSqlDatabase db = QSqlDatabase::contains(connection_)
                              ? QSqlDatabase::database(connection_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        if (!db.isValid()) {
            lastError_ = QStringLiteral("il driver SQLite di Qt non è installato");
            return false;
        }
        db.setDatabaseName(path_);
        // Another window or program on the same register may be writing: wait for it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return failed(db.lastError(), QStringLiteral("apertura dello storico"));
    }
    open_ = true;
    // close leaves damaged_ alone, so the caller can still see why the schema could not be
    // prepared.
    if (!prepareSchema()) {
        close();
        return false;
    }
    return true;
}

bool SlipHistory::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    // Reading the schema is the first thing that fails on a file that is no database.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return failed(query.lastError(), QStringLiteral("lettura dello storico"));
    // In WAL mode readers can go on while another connection writes. It also brings the -wal and
    // -shm files that setAside has to move.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return failed(query.lastError(), QStringLiteral("apertura dello storico"));
    // In WAL mode FULL syncs the log at each commit, so a recorded event survives a power cut; the
    // weaker NORMAL could lose the latest ones. The result is not checked, as the history still
    // works without it.
    query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // Run at every opening; IF NOT EXISTS leaves a history that already has its tables unchanged.
    // Code 8 is SQLite's answer for a read-only database.
    for (const char* statement : Schema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            // A history we may only read still gives its dates.
            if (query.lastError().nativeErrorCode() == QLatin1String("8"))
                return true;
            return failed(query.lastError(), QStringLiteral("preparazione dello storico"));
        }
    }
    return true;
}

// Runs work inside a transaction, at most twice: when the first attempt finds the file damaged, it
// is set aside and work runs again on a new one. So work must be repeatable, and must return
// false, after calling failed, to have everything rolled back.
template <typename Work> bool SlipHistory::write(Work&& work)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        damaged_ = false;
        if (open(Open::Create)) {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            QSqlQuery query(db);
            // IMMEDIATE: the write lock is taken (or waited for) before anything is read.
            if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                failed(query.lastError(), QStringLiteral("scrittura dello storico"));
            } else if (work(db)) {
                if (query.exec(QStringLiteral("COMMIT")))
                    return true;
                failed(query.lastError(), QStringLiteral("scrittura dello storico"));
                query.exec(QStringLiteral("ROLLBACK"));
            } else {
                // Takes back what work had already written, such as an event whose summary then
                // failed.
                query.exec(QStringLiteral("ROLLBACK"));
            }
        }
        // Any failure but damage ends here with lastError_ set; trying again would not help. By
        // now db and query are gone, so setAside can remove the connection.
        if (!damaged_)
            return false;
        setAside();
    }
    return false;
}

// before is the hash of the record the change replaced, or 0 when there was none. The time and the
// new hash are taken outside the transaction, so a second attempt records the same values.
bool SlipHistory::recordChange(HistoryKind kind, qint64 index, std::uint64_t before,
                               const SlipRecord& after, const QString& note)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    const std::uint64_t hash = RecordHash(after);
    return write([&](QSqlDatabase& db) {
        QSqlQuery event(db);
        event.prepare(QString::fromLatin1(InsertEvent));
        event.bindValue(QStringLiteral(":slip"), index);
        event.bindValue(QStringLiteral(":at"), now);
        event.bindValue(QStringLiteral(":kind"), QString::fromLatin1(KindKey(kind)));
        event.bindValue(QStringLiteral(":before"), before ? QVariant(ToSql(before)) : QVariant());
        event.bindValue(QStringLiteral(":after"), ToSql(hash));
        event.bindValue(QStringLiteral(":printer"), QVariant());
        event.bindValue(QStringLiteral(":copies"), QVariant());
        event.bindValue(QStringLiteral(":pkind"), QVariant());
        event.bindValue(QStringLiteral(":note"), note.isEmpty() ? QVariant() : QVariant(note));
        if (!event.exec())
            return failed(event.lastError(), QStringLiteral("scrittura dello storico"));
        QSqlQuery summary(db);
        summary.prepare(QString::fromLatin1(UpsertChange));
        summary.bindValue(QStringLiteral(":slip"), index);
        summary.bindValue(QStringLiteral(":hash"), ToSql(hash));
        summary.bindValue(QStringLiteral(":saved"), now);
        summary.bindValue(QStringLiteral(":saves"), SavesTexts(kind) ? 1 : 0);
        // Carries the print date over only if the summary still has this hash. Say the summary
        // holds A: a change from A to B keeps the print date, while a change from C to B clears
        // it, since something unrecorded came between. A before of 0 matches no stored hash and so
        // clears it too.
        summary.bindValue(QStringLiteral(":before"), ToSql(before));
        if (!summary.exec())
            return failed(summary.lastError(), QStringLiteral("scrittura dello storico"));
        return true;
    });
}

// The whole batch is one transaction: either all records get their event and summary or none do,
// and there is one commit to sync instead of one per slip. Record i belongs to firstIndex + i, so
// three records from index 10 are slips 10, 11 and 12.
bool SlipHistory::recordImport(qint64 firstIndex, const QList<SlipRecord>& records,
                               const QString& note)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    return write([&](QSqlDatabase& db) {
        QSqlQuery event(db);
        event.prepare(QString::fromLatin1(InsertEvent));
        QSqlQuery summary(db);
        summary.prepare(QString::fromLatin1(UpsertChange));
        // The two statements are prepared once and each placeholder is bound again on every turn,
        // so no value from the previous record remains.
        for (qsizetype i = 0; i < records.size(); ++i) {
            const qint64 hash = ToSql(RecordHash(records[i]));
            event.bindValue(QStringLiteral(":slip"), firstIndex + i);
            event.bindValue(QStringLiteral(":at"), now);
            event.bindValue(QStringLiteral(":kind"),
                            QString::fromLatin1(KindKey(HistoryKind::Importa)));
            event.bindValue(QStringLiteral(":before"), QVariant());
            event.bindValue(QStringLiteral(":after"), hash);
            event.bindValue(QStringLiteral(":printer"), QVariant());
            event.bindValue(QStringLiteral(":copies"), QVariant());
            event.bindValue(QStringLiteral(":pkind"), QVariant());
            event.bindValue(QStringLiteral(":note"), note.isEmpty() ? QVariant() : QVariant(note));
            if (!event.exec())
                return failed(event.lastError(), QStringLiteral("scrittura dello storico"));
            summary.bindValue(QStringLiteral(":slip"), firstIndex + i);
            summary.bindValue(QStringLiteral(":hash"), hash);
            summary.bindValue(QStringLiteral(":saved"), now);
            summary.bindValue(QStringLiteral(":saves"), 1);
            // 0 equals no stored hash, so a summary left at this index by an earlier record loses
            // its print date.
            summary.bindValue(QStringLiteral(":before"), 0);
            if (!summary.exec())
                return failed(summary.lastError(), QStringLiteral("scrittura dello storico"));
        }
        return true;
    });
}

bool SlipHistory::recordPrint(qint64 index, const SlipRecord* record, const QString& printer,
                              int copies, PrintKind kind)
{
    const qint64 now = clock_().toSecsSinceEpoch();
    // A print with a negative index or no record belongs to no slip: its event has a NULL slip,
    // which entriesOf never matches, and the summaries are left alone. record is read only when
    // this holds.
    const bool known = index >= 0 && record;
    const std::uint64_t hash = known ? RecordHash(*record) : 0;
    return write([&](QSqlDatabase& db) {
        QSqlQuery event(db);
        event.prepare(QString::fromLatin1(InsertEvent));
        event.bindValue(QStringLiteral(":slip"), known ? QVariant(index) : QVariant());
        event.bindValue(QStringLiteral(":at"), now);
        event.bindValue(QStringLiteral(":kind"), QString::fromLatin1(KindKey(HistoryKind::Stampa)));
        // Printing does not change the record, so the hash before and after is the same.
        event.bindValue(QStringLiteral(":before"), known ? QVariant(ToSql(hash)) : QVariant());
        event.bindValue(QStringLiteral(":after"), known ? QVariant(ToSql(hash)) : QVariant());
        event.bindValue(QStringLiteral(":printer"), printer);
        event.bindValue(QStringLiteral(":copies"), copies);
        event.bindValue(QStringLiteral(":pkind"), QString::fromLatin1(PrintKey(kind)));
        event.bindValue(QStringLiteral(":note"), QVariant());
        if (!event.exec())
            return failed(event.lastError(), QStringLiteral("scrittura dello storico"));
        if (!known)
            return true;
        QSqlQuery summary(db);
        summary.prepare(QString::fromLatin1(UpsertPrint));
        summary.bindValue(QStringLiteral(":slip"), index);
        summary.bindValue(QStringLiteral(":hash"), ToSql(hash));
        summary.bindValue(QStringLiteral(":at"), now);
        if (!summary.exec())
            return failed(summary.lastError(), QStringLiteral("scrittura dello storico"));
        return true;
    });
}

// Fills dates so that the position is the slip's index. True with an empty vector means there is
// no history to show, also when a damaged one was just set aside; false means a history is there
// but could not be read.
bool SlipHistory::loadDates(std::vector<SlipDates>& dates)
{
    dates.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        damaged_ = false;
        if (!open(Open::IfExists)) {
            if (!QFile::exists(path_)) {
                lastError_.clear();
                return true; // no history yet: no dates
            }
            if (!damaged_)
                return false;
            setAside(); // a new one starts with the next event
            return true;
        }
        {
            QSqlQuery query(QSqlDatabase::database(connection_, false));
            query.setForwardOnly(true);
            // The bounds keep a stray index from making the vector huge: it never passes 1000000
            // entries, the register's own limit. The order by slip lets it grow only at the end.
            if (query.exec(QStringLiteral("SELECT slip, hash, saved_at, printed_at FROM slips "
                                          "WHERE slip >= 0 AND slip < 1000000 ORDER BY slip"))) {
                while (query.next()) {
                    const auto slip = std::size_t(query.value(0).toLongLong());
                    // Slips without a summary get default entries: rows for 2 and 5 give six
                    // entries, with 0, 1, 3 and 4 left as built.
                    if (slip >= dates.size())
                        dates.resize(slip + 1);
                    SlipDates& d = dates[slip];
                    d.hash = FromSql(query.value(1));
                    // A NULL date reads as 0, which so stands for never saved or never printed.
                    d.savedAt = query.value(2).toLongLong();
                    d.printedAt = query.value(3).toLongLong();
                }
                // next returns false both at the end and on an error, so only the error state
                // tells a full reading from one cut short.
                if (!query.lastError().isValid())
                    return true;
            }
            failed(query.lastError(), QStringLiteral("lettura dello storico"));
        }
        // Dates read before the failure are dropped, so the caller never gets a partial list.
        // After setAside the second turn normally finds no file and returns true with no dates.
        dates.clear();
        if (!damaged_)
            return false;
        setAside();
    }
    return false;
}

// Gives the slip's events in the order they were recorded, by id and not by time, so a clock set
// back does not shuffle them. Unlike loadDates it does not retry, and after a failure part way the
// events already read stay in entries.
bool SlipHistory::entriesOf(qint64 index, QList<HistoryEntry>& entries)
{
    entries.clear();
    if (!open(Open::IfExists)) {
        if (damaged_)
            setAside();
        // No file at the path counts as an empty history, not a failure, whether there never was
        // one or setAside has just moved it.
        return !QFile::exists(path_) || damaged_;
    }
    bool ok = true;
    {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT at, kind, printer, copies, print_kind, note, "
                                     "hash_before, hash_after FROM events WHERE slip = :slip "
                                     "ORDER BY id"));
        query.bindValue(QStringLiteral(":slip"), index);
        ok = query.exec();
        while (ok && query.next()) {
            HistoryEntry e;
            e.slip = index;
            e.at = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong());
            e.kind = KindFromKey(query.value(1).toString());
            e.printer = query.value(2).toString();
            e.copies = query.value(3).toInt();
            e.printKind = PrintFromKey(query.value(4).toString());
            e.note = query.value(5).toString();
            e.hashBefore = FromSql(query.value(6));
            e.hashAfter = FromSql(query.value(7));
            entries.append(e);
        }
        if (!ok || query.lastError().isValid())
            ok = failed(query.lastError(), QStringLiteral("lettura dello storico"));
    }
    // Done outside the block, once the query has let go of the connection. The call still returns
    // false, as this reading failed; the next one finds no file and gives an empty list.
    if (!ok && damaged_)
        setAside();
    return ok;
}
