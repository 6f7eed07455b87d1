#pragma once

#include "history/WaitingEvents.h"
#include "register/BytesHash.h"
#include "register/SlipRecord.h"
#include "register/SystemFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What happened to a slip.
enum class HistoryKind
{
    Salva,
    Modifica,
    Cancella,
    Ripristina,
    Importa,
    Stampa,
};

// How a slip went to paper.
enum class PrintKind
{
    Stampa, // STAMPA of the main window
    Serie,  // one of a batch
    Pdf,    // written to a PDF file
};

QString HistoryKindText(HistoryKind kind);
QString PrintKindText(PrintKind kind);

// The hash by which the history knows a slip's record: a slip whose bytes no
// longer give the hash of its last event was changed by another program.
std::uint64_t RecordHash(const SlipRecord& record);
// The same of four records at once, in about the time of one.
void RecordHashes(const SlipRecord* const (&records)[HashLanes],
                  std::uint64_t (&hashes)[HashLanes]);

struct HistoryEntry
{
    qint64 slip = -1;
    QDateTime at;
    HistoryKind kind = HistoryKind::Salva;
    QString printer;
    int copies = 0;
    PrintKind printKind = PrintKind::Stampa;
    QString note;
    std::uint64_t hashBefore = 0; // 0: none (a new slip)
    std::uint64_t hashAfter = 0;
};

// A slip's dates as the register window shows them. Valid only while the
// record still gives `hash`.
struct SlipDates
{
    std::uint64_t hash = 0; // 0: the history knows nothing of the slip
    qint64 savedAt = 0;     // seconds since 1970 UTC, 0 for none
    qint64 printedAt = 0;
};

// The history of the slips of one register, an SQLite database beside it,
// "salvatox1.storico", shared by every window and program on that register.
// Every operation reports a failure by returning false and leaving its text
// in lastError(); none throws, so that the register change it follows stands.
// A file that is no database, a damaged one or one cut to nothing is set
// aside under a name with the date and a new one started; notice() then says
// so once. While another program holds the file (or something that is no
// file lies in its place), events are waited for a moment, then kept beside
// it (WaitingEvents) and written by writeWaiting() once it is free: an event
// is never lost to a busy history.
class SlipHistory
{
public:
    static constexpr const char* FileName = "salvatox1.storico";
    // How long an event waits for a history held by another program, in
    // tries of a few milliseconds; how long a reading waits.
    static constexpr int HeldWaitMs = 1500;
    static constexpr int TryWaitMs = 20;
    static constexpr int ReadWaitMs = 250;
    static QString PathFor(const QString& registerPath);

    explicit SlipHistory(const QString& registerPath);
    ~SlipHistory();
    SlipHistory(const SlipHistory&) = delete;
    SlipHistory& operator=(const SlipHistory&) = delete;

    const QString& path() const { return path_; }

    // A save, change, delete, restore or import of the slip at `index`;
    // `before` is the hash of the record it replaced (0 for a new slip).
    bool recordChange(HistoryKind kind, qint64 index, std::uint64_t before, const SlipRecord& after,
                      const QString& note = QString());
    // The slips of one import batch, in one transaction.
    bool recordImport(qint64 firstIndex, const QList<SlipRecord>& records, const QString& note);
    // The same in two steps: the events made, then written. Making them
    // reads nothing of the history but its clock: it may be done on one
    // thread while another writes.
    std::vector<HistoryEvent> importEvents(qint64 firstIndex, const QList<SlipRecord>& records,
                                           const QString& note) const;
    bool recordEvents(const std::vector<HistoryEvent>& events);
    // A print of the slip at `index` (-1 for fields not saved as a slip).
    // A job that did not print gives `notPrinted`, why: the event then holds
    // no copies and that reason, and the slip keeps its last print date.
    bool recordPrint(qint64 index, const SlipRecord* record, const QString& printer, int copies,
                     PrintKind kind, const QString& notPrinted = {});
    // The slips of one batch, in one transaction: one wait for the disk, not one a slip.
    bool recordPrints(const std::vector<qint64>& indexes,
                      const std::function<const SlipRecord*(std::size_t)>& recordOf,
                      const QString& printer, int copies, PrintKind kind,
                      const QString& notPrinted = {});

    // Reading never creates the file: a register without a history has none.
    bool loadDates(std::vector<SlipDates>& dates); // indexed by slip
    bool entriesOf(qint64 index, QList<HistoryEntry>& entries);
    // Every slip printed between the two times (seconds since 1970 UTC, `to`
    // left out), with the time of its last print in between.
    bool printsBetween(qint64 from, qint64 to, std::vector<std::pair<qint64, qint64>>& prints);

    // Events are waiting for the history, this program's or another's.
    bool waiting() const;
    // The last event recorded was kept waiting rather than written, and why.
    bool keptWaiting() const { return kept_; }
    // Kept for a folder or a pipe in the history's place, not for a holder.
    bool keptForNoFile() const { return kept_ && notAFile_; }
    // Writes the waiting events, waiting for nobody; true once none waits.
    bool writeWaiting();
    QString waitingPath() const;
    // Folds the write-ahead log into the file, so that a copy of the file
    // alone holds every event. Done when the writes have stopped a while.
    bool foldJournal();
    // The history keeps a rollback journal, not a write-ahead log (a
    // network file system).
    bool rollbackJournal() const { return network_; }

    const QString& lastError() const { return lastError_; }
    // The last failure was another program holding the history.
    bool lastFailureIsHeld() const { return held_; }
    // The last failure was for want of the right to write the history (its
    // file or folder protected, or a planted link refused): no news at every save.
    bool lastFailureIsPermanent() const { return permanent_; }
    bool lastFailureIsPlantedLink() const { return plantedLink_; }
    // A one-time notice (a damaged file set aside), empty when there is none.
    QString takeNotice();

    // For tests and benchmarks: the moment events are dated with.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Called between the tries of a wait for the history: the window keeps
    // being drawn. Nothing recorded meanwhile is lost: it waits behind.
    void setWhileWaiting(std::function<void()> call) { whileWaiting_ = std::move(call); }
    const std::function<void()>& whileWaiting() const { return whileWaiting_; }
    // Lets go of the connection of this thread: the next thread to record
    // opens one of its own (the history is used by one thread at a time).
    void release() { close(); }

    // For tests: the folder taken for a network one, or not, whatever it is.
    void setNetworkFolder(std::optional<bool> network) { networkFolder_ = network; }

private:
    enum class Open
    {
        IfExists,
        Create,
    };
    bool open(Open how);
    bool connect(bool asItStands);
    bool prepareSchema();
    bool movePerSlipRows(class QSqlDatabase& db);
    void fillFigures(class QSqlDatabase& db);
    bool failed(const class QSqlError& error, const QString& what);
    void setAside();
    void close();
    bool insert(class QSqlDatabase& db, const std::vector<HistoryEvent>& events);
    bool write(const std::vector<HistoryEvent>& events, bool wait);
    bool tryWrite(const std::vector<HistoryEvent>& events);
    bool store(const std::vector<HistoryEvent>& events);

    bool refusePlantedLinks();

    QString path_;
    QString registerPath_;
    QString connection_;
    bool open_ = false;
    // Opened for reading only, journal and locks left out: the folder lets
    // no journal be made beside it.
    bool asItStands_ = false;
    bool journalRefused_ = false; // the last opening failed for want of its journal
    FileSignature opened_;        // the file the connection has open
    bool damaged_ = false;
    bool permanent_ = false;
    bool plantedLink_ = false;
    bool empty_ = false;    // damaged by being cut to nothing
    bool held_ = false;     // the last failure: another program holds the file
    bool notAFile_ = false; // the last failure: a folder or a pipe in its place
    bool kept_ = false;
    QElapsedTimer lastTry_;
    bool writing_ = false;
    std::function<void()> whileWaiting_;
    bool network_ = false;
    std::optional<bool> networkFolder_;
    WaitingEvents waiting_;
    QString lastError_;
    QString notice_;
    std::function<QDateTime()> clock_;
};
