/*
 * Keeps the saved and printed dates of slips by index and turns them, and a slip's events, into
 * text to show. load() fills a vector that copies of the index may share, while data_ and size_
 * give direct access to it; the readers ask mayKnow(index) before they touch either. HistoryLines
 * works apart from the index, on the entries it is given.
 */
#include "history/SlipDatesIndex.h"

#include <QDateTime>

bool SlipDatesIndex::load(SlipHistory& history)
{
    // Read in place when no copy shares them: a register of ten million
    // slips holds its dates once, not twice.
    std::shared_ptr<std::vector<SlipDates>> read = dates_ && dates_.use_count() == 1
                                                       ? std::move(dates_)
                                                       : std::make_shared<std::vector<SlipDates>>();
    const bool ok = history.loadDates(*read);
    // Taken after the read, which may have moved the vector's storage, and also when the read
    // failed: the old pointer could point to freed memory.
    data_ = read->data();
    size_ = read->size();
    dates_ = std::move(read);
    return ok;
}

void SlipDatesIndex::clear()
{
    dates_.reset();
    data_ = nullptr;
    size_ = 0;
}

SlipDatesIndex::State SlipDatesIndex::state(qint64 index, const SlipRecord& record) const
{
    // The record is hashed only for an index that passes mayKnow, which spares the work for the
    // others.
    return mayKnow(index) ? stateOf(index, RecordHash(record)) : State::None;
}

qint64 SlipDatesIndex::savedAt(qint64 index) const
{
    return mayKnow(index) ? data_[std::size_t(index)].savedAt : 0;
}

qint64 SlipDatesIndex::printedAt(qint64 index) const
{
    return mayKnow(index) ? data_[std::size_t(index)].printedAt : 0;
}

QString SlipDatesIndex::format(qint64 seconds)
{
    // Zero stands for no date, also as savedAt and printedAt return it for an unknown index;
    // without this test it would show as a day around 1 January 1970.
    if (seconds == 0)
        return QString();
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

void SlipDatesIndex::cells(qint64 index, const SlipRecord& record, QString* saved,
                           QString* printed) const
{
    // Both texts are emptied first, so a caller can reuse its strings from slip to slip: None
    // leaves both empty, Elsewhere fills only `saved`. Neither pointer may be null.
    saved->clear();
    printed->clear();
    switch (state(index, record)) {
    case State::None:
        return;
    case State::Elsewhere:
        *saved = ElsewhereText();
        return;
    case State::Known:
        *saved = format(savedAt(index));
        *printed = format(printedAt(index));
        return;
    }
}

namespace {

// The time stays empty: differing hashes show that the record changed, not when.
HistoryLine Elsewhere(const QString& detail)
{
    return {QString(), QStringLiteral("modificato altrove"), detail};
}

QString PrintDetail(const HistoryEntry& e)
{
    if (e.copies == 0) // a job the printer never printed
        return e.printKind == PrintKind::Serie
                   ? QStringLiteral("stampa in serie su %1").arg(e.printer)
                   : QStringLiteral("STAMPA su %1").arg(e.printer);
    const QString copies =
        e.copies == 1 ? QStringLiteral("1 copia") : QStringLiteral("%1 copie").arg(e.copies);
    switch (e.printKind) {
    case PrintKind::Pdf:
        return QStringLiteral("PDF %1").arg(e.printer);
    case PrintKind::Serie:
        return QStringLiteral("stampa in serie su %1, %2").arg(e.printer, copies);
    case PrintKind::Stampa:
        break;
    }
    return QStringLiteral("STAMPA su %1, %2").arg(e.printer, copies);
}

} // namespace

// Follows the record's hash from event to event, so `entries` must run from the oldest to the
// newest. Each event should start from the hash the one before it left; a gap gets a line of its
// own. With hashAfter 10 followed by hashBefore 20, "modificato altrove" goes between the two
// events.
QList<HistoryLine> HistoryLines(const QList<HistoryEntry>& entries, const SlipRecord* current)
{
    QList<HistoryLine> lines;
    std::uint64_t last = 0;
    for (const HistoryEntry& e : entries) {
        // A slip saved or imported anew at this number is another slip: what
        // came before was a slip of an earlier register (moved away, or put
        // back from a copy), whose events are not this one's.
        if ((e.kind == HistoryKind::Salva || e.kind == HistoryKind::Importa) && e.hashBefore == 0)
            lines.clear();
        // A zero on either side means there is no hash to compare. This also keeps the line out
        // right after the list was cleared, where hashBefore is 0 though `last` still holds the
        // earlier slip's hash.
        if (last != 0 && e.hashBefore != 0 && e.hashBefore != last)
            lines.append(Elsewhere(QStringLiteral("da un programma che non tiene lo storico")));
        HistoryLine line{e.at.toString(QStringLiteral("dd/MM/yyyy HH:mm")), HistoryKindText(e.kind),
                         e.note};
        if (e.kind == HistoryKind::Stampa) {
            // Takes the place of the note, which is put back only for a job that printed no copy,
            // where it follows the printer's name.
            line.detail = PrintDetail(e);
            if (e.copies == 0) {
                line.what = QStringLiteral("Non stampato");
                if (!e.note.isEmpty())
                    line.detail += QStringLiteral(": ") + e.note;
            }
        }
        lines.append(line);
        last = e.hashAfter;
    }
    // The same test against the record as it is now: if the last event left 30 and the record
    // hashes to 40, it changed after that event. A null `current` skips the test, and a slip with
    // no events gets no lines at all.
    if (!entries.isEmpty() && current && RecordHash(*current) != last)
        lines.append(Elsewhere(QStringLiteral("dopo l'ultima operazione registrata: le date "
                                              "non valgono più per questo bollettino")));
    return lines;
}
