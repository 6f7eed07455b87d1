#include "history/SlipHistory.h"

#include "history/FolderKind.h"
#include "history/HistorySchema.h"
#include "history/SqliteCalls.h"
#include "register/BytesHash.h"
#include "register/KnownFailure.h"
#include "register/SlipAmount.h"
#include "register/SystemFile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

namespace {

QAtomicInt Connections;

constexpr const char* SqliteCorrupt = "11";
constexpr const char* SqliteNotADatabase = "26";
constexpr int SqliteReadOnly = 8;

// The files SQLite opens beside the history, by its name.
constexpr const char* JournalSuffixes[] = {"-wal", "-shm", "-journal"};

qint64 ToSql(std::uint64_t hash)
{
    return static_cast<qint64>(hash);
}

std::uint64_t FromSql(const QVariant& value)
{
    return value.isNull() ? 0 : static_cast<std::uint64_t>(value.toLongLong());
}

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

HistoryKind KindFromKey(const QString& key)
{
    for (HistoryKind k : {HistoryKind::Salva, HistoryKind::Modifica, HistoryKind::Cancella,
                          HistoryKind::Ripristina, HistoryKind::Importa, HistoryKind::Stampa}) {
        if (key == QLatin1String(KindKey(k)))
            return k;
    }
    return HistoryKind::Modifica;
}

PrintKind PrintFromKey(const QString& key)
{
    for (PrintKind k : {PrintKind::Stampa, PrintKind::Serie, PrintKind::Pdf}) {
        if (key == QLatin1String(PrintKey(k)))
            return k;
    }
    return PrintKind::Stampa;
}

// Slips a page holds, and the bytes of each: hash, saving and last print as
// little-endian 64-bit numbers.
constexpr qint64 PageSlips = 1024;
constexpr int EntryBytes = 24;
// Slips are numbered in six digits; a page past them is a damaged file's.
constexpr qint64 MostSlips = 1000000;

// The pages one transaction reads and changes, written back together.
class DatesPages
{
public:
    explicit DatesPages(QSqlDatabase& db) : db_(db) {}

    bool get(qint64 slip, SlipDates* dates)
    {
        const QByteArray* page = load(slip / PageSlips);
        if (!page)
            return false;
        const auto* at =
            reinterpret_cast<const uchar*>(page->constData()) + (slip % PageSlips) * EntryBytes;
        dates->hash = qFromLittleEndian<quint64>(at);
        dates->savedAt = qFromLittleEndian<qint64>(at + 8);
        dates->printedAt = qFromLittleEndian<qint64>(at + 16);
        return true;
    }

    void put(qint64 slip, const SlipDates& dates)
    {
        QByteArray& page = pages_[slip / PageSlips];
        auto* at = reinterpret_cast<uchar*>(page.data()) + (slip % PageSlips) * EntryBytes;
        qToLittleEndian<quint64>(dates.hash, at);
        qToLittleEndian<qint64>(dates.savedAt, at + 8);
        qToLittleEndian<qint64>(dates.printedAt, at + 16);
        changed_.insert(slip / PageSlips);
    }

    bool store()
    {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO slip_pages (page, dates) "
                                     "VALUES (:page, :dates)"));
        for (qint64 page : changed_) {
            query.bindValue(QStringLiteral(":page"), page);
            query.bindValue(QStringLiteral(":dates"), pages_[page]);
            if (!query.exec()) {
                error_ = query.lastError();
                return false;
            }
        }
        changed_.clear();
        return true;
    }

    const QSqlError& error() const { return error_; }

private:
    const QByteArray* load(qint64 page)
    {
        const auto found = pages_.find(page);
        if (found != pages_.end())
            return &found->second;
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("SELECT dates FROM slip_pages WHERE page = :page"));
        query.bindValue(QStringLiteral(":page"), page);
        if (!query.exec()) {
            error_ = query.lastError();
            return nullptr;
        }
        QByteArray bytes = query.next() ? query.value(0).toByteArray() : QByteArray();
        // A page cut short reads as slips the history does not know.
        if (bytes.size() != PageSlips * EntryBytes)
            bytes = QByteArray(PageSlips * EntryBytes, '\0');
        return &pages_.emplace(page, std::move(bytes)).first->second;
    }

    QSqlDatabase& db_;
    std::map<qint64, QByteArray> pages_;
    std::set<qint64> changed_;
    QSqlError error_;
};

bool ValidSlip(qint64 slip)
{
    return slip >= 0 && slip < MostSlips;
}

const char* const InsertEvent =
    "INSERT INTO events (slip, at, kind, hash_before, hash_after, printer, copies, print_kind,"
    " note, cents, account, payee, payer) VALUES (:slip, :at, :kind, :before, :after, :printer,"
    " :copies, :pkind, :note, :cents, :account, :payee, :payer)";

// What the treasurer asks of an event: the slip's amount and names then.
// A name stored as in the slip of the event before (an import's rows often
// share their payee) is that event's text, shared rather than read again.
void TakeFigures(HistoryEvent& e, const SlipRecord& record, const HistoryEvent* before = nullptr,
                 const SlipRecord* beforeRecord = nullptr)
{
    const qint64 cents = SlipAmount::centsOf(record);
    e.cents = cents == SlipAmount::Invalid ? std::nullopt : std::optional<qint64>(cents);
    const auto name = [&](SlipField field, QString HistoryEvent::*text) {
        if (before && beforeRecord->stored(field) == record.stored(field))
            e.*text = before->*text;
        else
            e.*text = record.text(field).trimmed();
    };
    name(SlipField::CCNR, &HistoryEvent::account);
    name(SlipField::INTEST1, &HistoryEvent::payee);
    name(SlipField::ESEG1, &HistoryEvent::payer);
}

QVariant TextValue(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// A change: the new hash; the saving date when the slip's texts were saved;
// the last print kept only while the slip's history runs on unbroken.
SlipDates AfterChange(const SlipDates& old, std::uint64_t before, std::uint64_t hash, qint64 now,
                      bool saves)
{
    if (old.hash == 0)
        return {hash, now, 0};
    const bool unbroken = old.hash == before;
    return {hash, saves ? now : (unbroken ? old.savedAt : 0), unbroken ? old.printedAt : 0};
}

// A print: the saving date stands while the slip is the one saved.
SlipDates AfterPrint(const SlipDates& old, std::uint64_t hash, qint64 now)
{
    return {hash, old.hash == hash ? old.savedAt : 0, now};
}

bool Saves(const QString& kind)
{
    return kind == QLatin1String(KindKey(HistoryKind::Salva)) ||
           kind == QLatin1String(KindKey(HistoryKind::Modifica)) ||
           kind == QLatin1String(KindKey(HistoryKind::Importa));
}

// SQLITE_BUSY and SQLITE_LOCKED, with their reasons in the higher bits:
// another connection holds the file.
bool Held(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

// An event's values in the order of InsertEvent's parameters, handed to
// integer(present, value) and text(present, value).
template <typename Integer, typename Text>
void EachEventValue(const HistoryEvent& e, bool print, Integer integer, Text text)
{
    integer(e.slip >= 0, e.slip);
    integer(true, e.at);
    text(true, e.kind);
    integer(e.before != 0, ToSql(e.before));
    integer(e.after != 0, ToSql(e.after));
    text(print, e.printer);
    integer(print, e.copies);
    text(print, e.printKind);
    text(!e.note.isEmpty(), e.note);
    integer(e.cents.has_value(), e.cents.value_or(0));
    text(!e.account.isEmpty(), e.account);
    text(!e.payee.isEmpty(), e.payee);
    text(!e.payer.isEmpty(), e.payer);
}

// The insert of events on the connection's own SQLite handle, in the
// transaction it has open: through QSqlQuery each value is a QVariant
// looked up by name, and an import binds a million of them.
class EventInsert
{
public:
    explicit EventInsert(QSqlDatabase& db) : query_(db)
    {
#ifndef Q_OS_WIN
        // Only where Qt's driver runs on the system's SQLite, the one this
        // program loads: a Windows driver carries its own copy inside, and
        // a handle of that copy is not one ours may be called on.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            sqlite_ = SqliteLibrary();
        if (sqlite_) {
            db_ = *static_cast<sqlite3* const*>(handle.constData());
            if (db_ && sqlite_->sqlite3_prepare_v2(db_, InsertEvent, -1, &statement_, nullptr) !=
                           SQLITE_OK)
                statement_ = nullptr;
        }
#endif
        if (!statement_)
            prepared_ = query_.prepare(QString::fromLatin1(InsertEvent));
    }
    ~EventInsert()
    {
        if (statement_)
            sqlite_->sqlite3_finalize(statement_);
        if (many_)
            sqlite_->sqlite3_finalize(many_);
    }
    EventInsert(const EventInsert&) = delete;
    EventInsert& operator=(const EventInsert&) = delete;

    bool ready() const
    {
        return statement_ != nullptr || prepared_;
    }
    QSqlError preparing() const
    {
        return query_.lastError();
    }

    bool insert(const HistoryEvent& e, bool print)
    {
        if (!statement_)
            return insertByQuery(e, print);
        bind(statement_, bound_.data(), 0, e, print);
        return step(statement_);
    }

    // Every event in order, Rows at a time in one statement where there
    // are as many: an import's thousands of events go in much less time.
    bool insertAll(const std::vector<HistoryEvent>& events,
                   const std::function<bool(std::size_t)>& print)
    {
        std::size_t k = 0;
        if (statement_ && events.size() >= Rows && prepareMany()) {
            for (; k + Rows <= events.size(); k += Rows) {
                for (std::size_t r = 0; r < Rows; ++r)
                    bind(many_, manyBound_.data(), int(r) * Values, events[k + r], print(k + r));
                if (!step(many_))
                    return false;
            }
        }
        for (; k < events.size(); ++k) {
            if (!insert(events[k], print(k)))
                return false;
        }
        return true;
    }

    const QSqlError& error() const
    {
        return error_;
    }

private:
    struct BoundText
    {
        QString text;
        bool isNull = false;
        bool valid = false;
    };

    static constexpr std::size_t Rows = 16;
    static constexpr int Values = 13; // of an event, InsertEvent's parameters

    bool prepareMany()
    {
        if (many_)
            return true;
        const QByteArray single(InsertEvent);
        QByteArray sql = single.left(single.indexOf("VALUES") + 7);
        for (std::size_t r = 0; r < Rows; ++r) {
            sql += r == 0 ? "(?" : ",(?";
            for (int v = 1; v < Values; ++v)
                sql += ",?";
            sql += ")";
        }
        if (sqlite_->sqlite3_prepare_v2(db_, sql.constData(), -1, &many_, nullptr) != SQLITE_OK)
            many_ = nullptr;
        return many_ != nullptr;
    }

    // The event's values to the parameters after `base`, from 1.
    void bind(sqlite3_stmt* statement, BoundText* bound, int base, const HistoryEvent& e,
              bool print)
    {
        int at = base;
        const auto integer = [&](bool present, qint64 value) {
            ++at;
            return present ? sqlite_->sqlite3_bind_int64(statement, at, value)
                           : sqlite_->sqlite3_bind_null(statement, at);
        };
        // A null text is NULL, an empty one is text, as QSqlQuery binds them.
        // A text bound as the event before left it (the kind and the file
        // of an import's every event) stays bound: SQLite keeps it.
        const auto text = [&](bool present, const QString& value) {
            ++at;
            BoundText& last = bound[at];
            const bool isNull = !present || value.isNull();
            if (last.valid && last.isNull == isNull && (isNull || last.text == value))
                return SQLITE_OK;
            last = {isNull ? QString() : value, isNull, true};
            if (isNull)
                return sqlite_->sqlite3_bind_null(statement, at);
            const QByteArray utf8 = value.toUtf8();
            return sqlite_->sqlite3_bind_text(statement, at, utf8.constData(), int(utf8.size()),
                                              SQLITE_TRANSIENT);
        };
        EachEventValue(e, print, integer, text);
    }

    bool step(sqlite3_stmt* statement)
    {
        const int rc = sqlite_->sqlite3_step(statement);
        sqlite_->sqlite3_reset(statement);
        if (rc == SQLITE_DONE)
            return true;
        error_ = QSqlError(
            QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite_->sqlite3_errmsg(db_)),
            QSqlError::StatementError, QString::number(sqlite_->sqlite3_extended_errcode(db_)));
        return false;
    }

    bool insertByQuery(const HistoryEvent& e, bool print)
    {
        int at = 0;
        EachEventValue(
            e, print,
            [&](bool present, qint64 value) {
                query_.bindValue(at++, present ? QVariant(value)
                                               : QVariant(QMetaType::fromType<qint64>()));
            },
            [&](bool present, const QString& value) {
                query_.bindValue(at++, present && !value.isNull()
                                           ? QVariant(value)
                                           : QVariant(QMetaType::fromType<QString>()));
            });
        if (query_.exec())
            return true;
        error_ = query_.lastError();
        return false;
    }

    QSqlQuery query_;
    bool prepared_ = false;
    const SqliteCalls* sqlite_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    sqlite3_stmt* many_ = nullptr; // of Rows events
    // By parameter number, from 1.
    std::array<BoundText, Values + 1> bound_{};
    std::array<BoundText, Rows * Values + 1> manyBound_{};
    QSqlError error_;
};

} // namespace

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

std::uint64_t RecordHash(const SlipRecord& record)
{
    const std::uint64_t h = BytesHash(record.bytes.data(), record.bytes.size());
    return h == 0 ? 1 : h; // 0 stands for "no record"
}

void RecordHashes(const SlipRecord* const (&records)[HashLanes], std::uint64_t (&hashes)[HashLanes])
{
    static_assert(HashLanes == 4);
    const std::uint8_t* const blocks[HashLanes] = {
        records[0]->bytes.data(), records[1]->bytes.data(), records[2]->bytes.data(),
        records[3]->bytes.data()};
    BytesHashes(blocks, SlipRecordSize, hashes);
    for (std::uint64_t& h : hashes)
        h = h == 0 ? 1 : h;
}

QString SlipHistory::PathFor(const QString& registerPath)
{
    return QFileInfo(registerPath).dir().filePath(QString::fromLatin1(FileName));
}

SlipHistory::SlipHistory(const QString& registerPath)
    : path_(PathFor(registerPath)), registerPath_(registerPath),
      connection_(QStringLiteral("ch8bis-storico-%1").arg(Connections.fetchAndAddRelaxed(1))),
      waiting_(path_), clock_([] { return QDateTime::currentDateTime(); })
{
}

SlipHistory::~SlipHistory()
{
    close();
}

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

QString SlipHistory::takeNotice()
{
    return std::exchange(notice_, QString());
}

bool SlipHistory::failed(const QSqlError& error, const QString& what)
{
    const QString code = error.nativeErrorCode();
    // Read as it stands, a file being written by another program can look
    // damaged for a moment; it lies where nothing can be set aside anyway.
    if (!asItStands_ &&
        (code == QLatin1String(SqliteCorrupt) || code == QLatin1String(SqliteNotADatabase)))
        damaged_ = true;
    // SQLITE_READONLY, with its reason in the higher bits.
    permanent_ = (code.toInt() & 0xff) == SqliteReadOnly;
    if (Held(error))
        held_ = true;
    lastError_ = QStringLiteral("%1: %2").arg(what, error.text());
    return false;
}

// The damaged file and its journal go aside under a dated name; the register
// is not touched, and the next write starts a new history.
void SlipHistory::setAside()
{
    close();
    const bool empty = empty_;
    empty_ = false;
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString aside = QStringLiteral("%1.danneggiato-%2").arg(path_, stamp);
    damaged_ = false;
    QFile damaged(path_);
    if (!damaged.rename(aside)) {
        // A protected folder: the file stays, and so do its dates, unread.
        notice_ = QStringLiteral("Lo storico dei bollettini (%1) è danneggiato e non si è potuto "
                                 "mettere da parte (%2): le date dei bollettini non si possono "
                                 "mostrare né aggiornare. Il registro non è stato toccato.")
                      .arg(QFileInfo(path_).fileName(), damaged.errorString());
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString journal = path_ + QLatin1String(suffix);
        if (QFile::exists(journal) && !QFile::rename(journal, aside + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    if (empty)
        notice_ = QStringLiteral("Lo storico dei bollettini (%1) era vuoto (0 byte): le date dei "
                                 "bollettini salvati e stampati finora sono andate perse, forse "
                                 "per un'interruzione di corrente o un disco pieno. Il file è "
                                 "stato messo da parte come %2 e ne è iniziato uno nuovo; il "
                                 "registro non è stato toccato.\rSe ne avete una copia, potete "
                                 "rimetterla al posto di %1 a programma chiuso.")
                      .arg(QFileInfo(path_).fileName(), QFileInfo(aside).fileName());
    else
        notice_ = QStringLiteral("Lo storico dei bollettini (%1) era danneggiato: è stato messo "
                                 "da parte come %2 e ne è iniziato uno nuovo. Il registro non è "
                                 "stato toccato.")
                      .arg(QFileInfo(path_).fileName(), QFileInfo(aside).fileName());
}

bool SlipHistory::open(Open how)
{
    if (open_) {
        // Another window may have set a damaged history aside and begun a
        // new one under the name: events go to the file the name gives now.
        // A history read as it stands is looked at afresh every time.
        if (!asItStands_ && SignatureOf(path_).sameFileAs(opened_))
            return true;
        close();
    }
    const QFileInfo found(path_);
    if (how == Open::IfExists && !found.exists())
        return false;
    if (found.exists() && !found.isFile()) {
        // A folder or a pipe in its place: SQLite would fail, or wait on the
        // pipe for ever. Its events wait until it is a file again.
        notAFile_ = true;
        lastError_ = QStringLiteral("al posto dello storico c'è una cartella o un file speciale");
        return false;
    }
    // A history cut to nothing (a crash, a full disk) would start over as an
    // empty one and no date would be missed: it is set aside as damaged. A
    // file just made by another window is empty too, for the moment it takes
    // SQLite to write its first page.
    if (found.exists() && found.size() == 0 &&
        QFileInfo(path_ + QStringLiteral("-wal")).size() == 0 &&
        found.lastModified().secsTo(QDateTime::currentDateTime()) > 10) {
        damaged_ = true;
        empty_ = true;
        lastError_ = QStringLiteral("lo storico è vuoto (0 byte)");
        return false;
    }
    if (connect(false))
        return true;
    // Its journal needs a file beside it that a folder nobody may write in
    // (last year's archive, a CD) does not let be made: read as it stands.
    if (how == Open::IfExists && journalRefused_)
        return connect(true);
    return false;
}

// SQLite follows a link in the history's place (this Qt passes it no
// NOFOLLOW): a link another user planted there, or in a journal's place,
// is looked at first and refused, as the register refuses one.
bool SlipHistory::refusePlantedLinks()
{
    QStringList files{path_};
    for (const char* suffix : JournalSuffixes)
        files.append(path_ + QLatin1String(suffix));
    for (const QString& file : files) {
        if (IsPlantedLink(file)) {
            lastError_ = PlantedLinkNotice(file);
            permanent_ = true;
            plantedLink_ = true;
            return true;
        }
    }
    return false;
}

bool SlipHistory::connect(bool asItStands)
{
    journalRefused_ = false;
    asItStands_ = asItStands;
    permanent_ = false;
    plantedLink_ = false;
    if (refusePlantedLinks())
        return false;
    const bool made = !QFileInfo::exists(path_);
    {
        QSqlDatabase db = QSqlDatabase::contains(connection_)
                              ? QSqlDatabase::database(connection_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        if (!db.isValid()) {
            lastError_ = QStringLiteral("il driver SQLite di Qt non è installato");
            return false;
        }
        if (asItStands) {
            db.setDatabaseName(QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            db.setDatabaseName(path_);
            // Another window or program on the same register may be writing: wait for it.
            // Another window or program on the same register may be writing:
            // wait for it, a moment and no more.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ReadWaitMs));
        }
        if (!db.open()) {
            failed(db.lastError(), QStringLiteral("apertura dello storico"));
            close();
            return false;
        }
    }
    open_ = true;
    // SQLite makes a history readable by its owner alone to write, whatever
    // the umask; the journals take the history's mode. A folder shared by a
    // group gets a history the group can write, as it can the register.
    if (!asItStands && made)
        ShareLike(path_, registerPath_);
    if (!prepareSchema()) {
        close();
        return false;
    }
    if (!asItStands) {
        ShareLike(path_, registerPath_);
        for (const char* suffix : JournalSuffixes)
            ShareLike(path_ + QLatin1String(suffix), registerPath_);
    }
    opened_ = SignatureOf(path_); // there for certain once its schema was read
    return true;
}

bool SlipHistory::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    // Reading the schema is the first thing that fails on a file that is no database.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // SQLITE_READONLY (8) with its reason in the higher bits: a folder
        // that cannot be written, or a journal that cannot be made.
        journalRefused_ = !asItStands_ && (query.lastError().nativeErrorCode().toInt() & 0xff) == 8;
        return failed(query.lastError(), QStringLiteral("lettura dello storico"));
    }
    if (asItStands_)
        return true; // nothing to prepare in a file that is only read
    // A network file system cannot share the write-ahead log's memory
    // between machines: there the history keeps a rollback journal.
    network_ = networkFolder_ ? *networkFolder_ : IsOnNetworkFileSystem(path_);
    if (!query.exec(network_ ? QStringLiteral("PRAGMA journal_mode=DELETE")
                             : QStringLiteral("PRAGMA journal_mode=WAL")))
        return failed(query.lastError(), QStringLiteral("apertura dello storico"));
    query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    const SchemaUpgrade upgrade = UpgradeHistorySchema(db, path_, HistorySteps());
    if (upgrade.readOnly)
        return true; // a history we may only read still gives its dates
    if (!upgrade.ok)
        return failed(upgrade.error, QStringLiteral("preparazione dello storico"));
    // A history that cannot take the move now (read only) is moved another time.
    movePerSlipRows(db);
    if (upgrade.from >= 1 && upgrade.from < 2)
        fillFigures(db);
    return true;
}

// Events of a history from before they kept the slip's figures take them
// from the register, where the record is still the one the event left.
void SlipHistory::fillFigures(QSqlDatabase& db)
{
    const auto file = SystemFile::openExisting(registerPath_, SystemFile::Access::ReadOnly);
    if (!file)
        return;
    QSqlQuery events(db);
    events.setForwardOnly(true);
    if (!events.exec(
            QStringLiteral("SELECT id, slip, hash_after FROM events WHERE cents IS NULL"
                           " AND account IS NULL AND slip >= 0 AND hash_after IS NOT NULL")))
        return;
    std::vector<HistoryEvent> found;
    std::vector<qint64> ids;
    SlipRecord record;
    while (events.next()) {
        const qint64 slip = events.value(1).toLongLong();
        if (file->readAt(slip * SlipRecordSize, record.bytes.data(), SlipRecordSize) !=
                SlipRecordSize ||
            RecordHash(record) != FromSql(events.value(2)))
            continue;
        HistoryEvent e;
        TakeFigures(e, record);
        found.push_back(std::move(e));
        ids.push_back(events.value(0).toLongLong());
    }
    events.finish();
    QSqlQuery update(db);
    if (found.empty() || !update.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    update.prepare(QStringLiteral("UPDATE events SET cents = :cents, account = :account,"
                                  " payee = :payee, payer = :payer WHERE id = :id"));
    for (std::size_t k = 0; k < found.size(); ++k) {
        const HistoryEvent& e = found[k];
        update.bindValue(QStringLiteral(":cents"),
                         e.cents ? QVariant(*e.cents) : QVariant(QMetaType::fromType<qint64>()));
        update.bindValue(QStringLiteral(":account"), TextValue(e.account));
        update.bindValue(QStringLiteral(":payee"), TextValue(e.payee));
        update.bindValue(QStringLiteral(":payer"), TextValue(e.payer));
        update.bindValue(QStringLiteral(":id"), ids[k]);
        if (!update.exec()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

// A history begun by an earlier build kept one row per slip in "slips": its
// dates move into the pages once, and the rows go.
bool SlipHistory::movePerSlipRows(QSqlDatabase& db)
{
    const auto hasRows = [&db] {
        QSqlQuery probe(db);
        return probe.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                         "name = 'slips'")) &&
               probe.next();
    };
    if (!hasRows())
        return true;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(query.lastError(), QStringLiteral("preparazione dello storico"));
    bool ok = true;
    if (hasRows()) { // another window may have moved them meanwhile
        DatesPages pages(db);
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(QStringLiteral("SELECT slip, hash, saved_at, printed_at FROM slips "
                                    "WHERE slip >= 0 AND slip < :most"));
        rows.bindValue(QStringLiteral(":most"), MostSlips);
        ok = rows.exec();
        while (ok && rows.next()) {
            SlipDates old;
            const qint64 slip = rows.value(0).toLongLong();
            ok = pages.get(slip, &old);
            pages.put(slip, {FromSql(rows.value(1)), rows.value(2).toLongLong(),
                             rows.value(3).toLongLong()});
        }
        if (!ok || rows.lastError().isValid())
            ok = failed(rows.lastError().isValid() ? rows.lastError() : pages.error(),
                        QStringLiteral("preparazione dello storico"));
        else if (!pages.store())
            ok = failed(pages.error(), QStringLiteral("preparazione dello storico"));
        else if (!query.exec(QStringLiteral("DROP TABLE slips")))
            ok = failed(query.lastError(), QStringLiteral("preparazione dello storico"));
    }
    if (ok && query.exec(QStringLiteral("COMMIT")))
        return true;
    if (ok)
        failed(query.lastError(), QStringLiteral("preparazione dello storico"));
    query.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool SlipHistory::insert(QSqlDatabase& db, const std::vector<HistoryEvent>& events)
{
    EventInsert insert(db);
    if (!insert.ready())
        return failed(insert.preparing(), QStringLiteral("scrittura dello storico"));
    const auto printed = [&](std::size_t k) {
        return events[k].kind == QLatin1String(KindKey(HistoryKind::Stampa));
    };
    if (!insert.insertAll(events, printed))
        return failed(insert.error(), QStringLiteral("scrittura dello storico"));
    DatesPages pages(db);
    for (const HistoryEvent& e : events) {
        const bool print = e.kind == QLatin1String(KindKey(HistoryKind::Stampa));
        // A print that did not reach the paper says why, and leaves the dates.
        if (!ValidSlip(e.slip) || (print && (e.after == 0 || !e.note.isEmpty())))
            continue;
        SlipDates old;
        if (!pages.get(e.slip, &old))
            return failed(pages.error(), QStringLiteral("scrittura dello storico"));
        pages.put(e.slip, print ? AfterPrint(old, e.after, e.at)
                                : AfterChange(old, e.before, e.after, e.at, Saves(e.kind)));
    }
    if (!pages.store())
        return failed(pages.error(), QStringLiteral("scrittura dello storico"));
    return true;
}

bool SlipHistory::write(const std::vector<HistoryEvent>& events, bool wait)
{
    // Waited for in short tries, the window drawn between them, rather than
    // in one long wait inside SQLite that would freeze it.
    QElapsedTimer waited;
    waited.start();
    writing_ = true;
    bool written = tryWrite(events);
    while (!written && held_ && wait && !waited.hasExpired(HeldWaitMs)) {
        if (whileWaiting_)
            whileWaiting_();
        QThread::msleep(20);
        written = tryWrite(events);
    }
    writing_ = false;
    return written;
}

bool SlipHistory::tryWrite(const std::vector<HistoryEvent>& events)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        damaged_ = false;
        held_ = false;
        notAFile_ = false;
        if (open(Open::Create)) {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(TryWaitMs));
            // IMMEDIATE: the write lock is taken (or waited for) before anything is read.
            bool written = false;
            if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                failed(query.lastError(), QStringLiteral("scrittura dello storico"));
            } else if (insert(db, events)) {
                written = query.exec(QStringLiteral("COMMIT"));
                if (!written) {
                    failed(query.lastError(), QStringLiteral("scrittura dello storico"));
                    query.exec(QStringLiteral("ROLLBACK"));
                }
            } else {
                query.exec(QStringLiteral("ROLLBACK"));
            }
            query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ReadWaitMs));
            if (written)
                return true;
        }
        if (!damaged_)
            return false;
        setAside();
    }
    return false;
}

bool SlipHistory::store(const std::vector<HistoryEvent>& events)
{
    kept_ = false;
    if (writing_) {
        // Recorded from the window while an earlier event waits: behind it.
        waiting_.keep(events);
        kept_ = true;
        return true;
    }
    if (!waiting_.any()) {
        if (write(events, true))
            return true;
        if (!held_ && !notAFile_)
            return false;
        // Held by another program: waited for once, then kept until it lets go.
        waiting_.keep(events);
        kept_ = true;
        return true;
    }
    // Events wait already: these go behind them, with no new wait. An
    // import's batches come many a second: the waiting ones are tried with
    // them once a second, not read again for every batch.
    waiting_.keep(events);
    kept_ = true;
    if (!lastTry_.isValid() || lastTry_.hasExpired(1000))
        writeWaiting();
    return true;
}

bool SlipHistory::writeWaiting()
{
    if (writing_)
        return false;
    lastTry_.start();
    // An empty transaction first: while the history is held, the waiting
    // events are not read at all.
    if (!write({}, false))
        return false;
    const bool done = waiting_.writeAll(
        [this](const std::vector<HistoryEvent>& events) { return write(events, false); });
    if (done)
        kept_ = false;
    return done;
}

bool SlipHistory::waiting() const
{
    return waiting_.any();
}

QString SlipHistory::waitingPath() const
{
    return waiting_.path();
}

bool SlipHistory::foldJournal()
{
    if (!open_ || asItStands_ || network_ || writing_)
        return true;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // TRUNCATE leaves the log empty: the file alone then holds every event.
    return query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) ||
           failed(query.lastError(), QStringLiteral("scrittura dello storico"));
}

bool SlipHistory::recordChange(HistoryKind kind, qint64 index, std::uint64_t before,
                               const SlipRecord& after, const QString& note)
{
    HistoryEvent e;
    e.slip = index;
    e.at = clock_().toSecsSinceEpoch();
    e.kind = QString::fromLatin1(KindKey(kind));
    e.before = before;
    e.after = RecordHash(after);
    e.note = note;
    TakeFigures(e, after);
    return store({e});
}

bool SlipHistory::recordImport(qint64 firstIndex, const QList<SlipRecord>& records,
                               const QString& note)
{
    return recordEvents(importEvents(firstIndex, records, note));
}

std::vector<HistoryEvent> SlipHistory::importEvents(qint64 firstIndex,
                                                    const QList<SlipRecord>& records,
                                                    const QString& note) const
{
    const qint64 now = clock_().toSecsSinceEpoch();
    const QString kind = QString::fromLatin1(KindKey(HistoryKind::Importa));
    std::vector<HistoryEvent> events(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        HistoryEvent& e = events[std::size_t(i)];
        e.slip = firstIndex + i;
        e.at = now;
        e.kind = kind;
        e.after = RecordHash(records[i]);
        e.note = note;
        if (i > 0)
            TakeFigures(e, records[i], &events[std::size_t(i - 1)], &records[i - 1]);
        else
            TakeFigures(e, records[i]);
    }
    return events;
}

bool SlipHistory::recordEvents(const std::vector<HistoryEvent>& events)
{
    return store(events);
}

bool SlipHistory::recordPrint(qint64 index, const SlipRecord* record, const QString& printer,
                              int copies, PrintKind kind, const QString& notPrinted)
{
    return recordPrints(
        {index}, [record](std::size_t) { return record; }, printer, copies, kind, notPrinted);
}

bool SlipHistory::recordPrints(const std::vector<qint64>& indexes,
                               const std::function<const SlipRecord*(std::size_t)>& recordOf,
                               const QString& printer, int copies, PrintKind kind,
                               const QString& notPrinted)
{
    const bool printed = notPrinted.isEmpty();
    const qint64 now = clock_().toSecsSinceEpoch();
    std::vector<HistoryEvent> events(indexes.size());
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const SlipRecord* record = recordOf(k);
        const bool known = indexes[k] >= 0 && record;
        HistoryEvent& e = events[k];
        e.slip = known ? indexes[k] : -1;
        e.at = now;
        e.kind = QString::fromLatin1(KindKey(HistoryKind::Stampa));
        e.before = e.after = known ? RecordHash(*record) : 0;
        e.printer = printer.isNull() ? QStringLiteral("") : printer;
        e.copies = printed ? copies : 0;
        e.printKind = QString::fromLatin1(PrintKey(kind));
        e.note = notPrinted;
        if (record)
            TakeFigures(e, *record);
    }
    return store(events);
}

bool SlipHistory::loadDates(std::vector<SlipDates>& dates)
{
    dates.clear();
    held_ = false;
    notAFile_ = false;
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
            // Room for every page at once, rather than growing page by page.
            if (query.exec(QStringLiteral("SELECT max(page) FROM slip_pages")) && query.next()) {
                const qint64 last =
                    std::clamp<qint64>(query.value(0).toLongLong(), 0, MostSlips / PageSlips);
                dates.reserve(std::size_t((last + 1) * PageSlips));
            }
            query.prepare(QStringLiteral("SELECT page, dates FROM slip_pages WHERE page >= 0 AND "
                                         "page < :pages ORDER BY page"));
            query.bindValue(QStringLiteral(":pages"), (MostSlips + PageSlips - 1) / PageSlips);
            if (query.exec()) {
                while (query.next()) {
                    const qint64 page = query.value(0).toLongLong();
                    const QByteArray bytes = query.value(1).toByteArray();
                    if (bytes.size() != PageSlips * EntryBytes)
                        continue; // cut short: its slips have no dates
                    dates.resize(std::size_t((page + 1) * PageSlips));
                    const auto* at = reinterpret_cast<const uchar*>(bytes.constData());
                    SlipDates* d = dates.data() + page * PageSlips;
                    for (qint64 k = 0; k < PageSlips; ++k, ++d, at += EntryBytes) {
                        d->hash = qFromLittleEndian<quint64>(at);
                        d->savedAt = qFromLittleEndian<qint64>(at + 8);
                        d->printedAt = qFromLittleEndian<qint64>(at + 16);
                    }
                }
                if (!query.lastError().isValid()) {
                    // Up to the last slip known, not to the end of its page.
                    while (!dates.empty() && dates.back().hash == 0)
                        dates.pop_back();
                    return true;
                }
            }
            failed(query.lastError(), QStringLiteral("lettura dello storico"));
        }
        dates.clear();
        if (!damaged_)
            return false;
        setAside();
    }
    return false;
}

bool SlipHistory::printsBetween(qint64 from, qint64 to,
                                std::vector<std::pair<qint64, qint64>>& prints)
{
    prints.clear();
    if (!open(Open::IfExists)) {
        if (damaged_)
            setAside();
        return !QFile::exists(path_) || damaged_;
    }
    bool ok = true;
    {
        QSqlQuery query(QSqlDatabase::database(connection_, false));
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT slip, max(at) FROM events WHERE kind = :kind AND "
                                     "at >= :from AND at < :to AND slip >= 0 GROUP BY slip"));
        query.bindValue(QStringLiteral(":kind"), QString::fromLatin1(KindKey(HistoryKind::Stampa)));
        query.bindValue(QStringLiteral(":from"), from);
        query.bindValue(QStringLiteral(":to"), to);
        ok = query.exec();
        while (ok && query.next())
            prints.emplace_back(query.value(0).toLongLong(), query.value(1).toLongLong());
        if (!ok || query.lastError().isValid())
            ok = failed(query.lastError(), QStringLiteral("lettura dello storico"));
    }
    if (!ok && damaged_)
        setAside();
    return ok;
}

bool SlipHistory::entriesOf(qint64 index, QList<HistoryEntry>& entries)
{
    entries.clear();
    held_ = false;
    notAFile_ = false;
    if (!open(Open::IfExists)) {
        if (damaged_)
            setAside();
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
    if (!ok && damaged_)
        setAside();
    return ok;
}
