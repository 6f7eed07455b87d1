#include "history/WaitingEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <utility>

namespace {

// One line an event, so that an append cut short by a crash spoils one line.
QByteArray LineOf(const HistoryEvent& e)
{
    QJsonObject o;
    o.insert(QStringLiteral("slip"), e.slip);
    o.insert(QStringLiteral("at"), e.at);
    o.insert(QStringLiteral("kind"), e.kind);
    // Hashes in hex: a JSON number would lose their low bits.
    o.insert(QStringLiteral("before"), QString::number(e.before, 16));
    o.insert(QStringLiteral("after"), QString::number(e.after, 16));
    if (!e.printer.isNull())
        o.insert(QStringLiteral("printer"), e.printer);
    o.insert(QStringLiteral("copies"), e.copies);
    if (!e.printKind.isEmpty())
        o.insert(QStringLiteral("print_kind"), e.printKind);
    if (!e.note.isEmpty())
        o.insert(QStringLiteral("note"), e.note);
    if (e.cents)
        o.insert(QStringLiteral("cents"), *e.cents);
    for (const auto& [key, text] : {std::pair{"account", &e.account}, std::pair{"payee", &e.payee},
                                    std::pair{"payer", &e.payer}})
        if (!text->isEmpty())
            o.insert(QLatin1String(key), *text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool EventOf(const QByteArray& line, HistoryEvent* e)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (!o.contains(QStringLiteral("kind")) || !o.contains(QStringLiteral("at")))
        return false;
    bool hexOk = true;
    e->slip = o.value(QStringLiteral("slip")).toInteger(-1);
    e->at = o.value(QStringLiteral("at")).toInteger();
    e->kind = o.value(QStringLiteral("kind")).toString();
    e->before = o.value(QStringLiteral("before")).toString().toULongLong(&hexOk, 16);
    if (!hexOk)
        return false;
    e->after = o.value(QStringLiteral("after")).toString().toULongLong(&hexOk, 16);
    if (!hexOk)
        return false;
    e->printer = o.contains(QStringLiteral("printer"))
                     ? o.value(QStringLiteral("printer")).toString()
                     : QString();
    e->copies = o.value(QStringLiteral("copies")).toInt();
    e->printKind = o.value(QStringLiteral("print_kind")).toString();
    e->note = o.value(QStringLiteral("note")).toString();
    if (o.contains(QStringLiteral("cents")))
        e->cents = o.value(QStringLiteral("cents")).toInteger();
    e->account = o.value(QStringLiteral("account")).toString();
    e->payee = o.value(QStringLiteral("payee")).toString();
    e->payer = o.value(QStringLiteral("payer")).toString();
    return !e->kind.isEmpty();
}

// Held while the file is appended to or written out, by any window or
// program; one left behind by a process that died is taken over.
class FileLock
{
public:
    explicit FileLock(const QString& path) : lock_(path + QStringLiteral(".lock"))
    {
        lock_.setStaleLockTime(30000);
        held_ = lock_.tryLock(2000);
    }
    bool held() const { return held_; }

private:
    QLockFile lock_;
    bool held_ = false;
};

} // namespace

WaitingEvents::WaitingEvents(const QString& historyPath) : path_(PathFor(historyPath)) {}

bool WaitingEvents::any() const
{
    return !inMemory_.empty() || QFileInfo(path_).size() > 0;
}

void WaitingEvents::keep(const std::vector<HistoryEvent>& events)
{
    if (events.empty())
        return;
    // Behind events that could not reach the file, the file would put these first.
    if (inMemory_.empty()) {
        FileLock lock(path_);
        QFile file(path_);
        if (lock.held() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const qint64 had = file.size();
            QByteArray lines;
            for (const HistoryEvent& e : events)
                lines += LineOf(e);
            if (file.write(lines) == lines.size() && file.flush())
                return;
            // A short write (a full disk): cut back, or the lines it did
            // write would come back twice, from the file and from memory.
            file.resize(had);
        }
    }
    inMemory_.insert(inMemory_.end(), events.begin(), events.end());
}

bool WaitingEvents::writeAll(const std::function<bool(const std::vector<HistoryEvent>&)>& write)
{
    if (!any())
        return true;
    FileLock lock(path_);
    if (!lock.held())
        return false;
    std::vector<HistoryEvent> events;
    QFile file(path_);
    const bool inFile = file.exists();
    if (inFile) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        while (!file.atEnd()) {
            HistoryEvent e;
            if (EventOf(file.readLine(), &e))
                events.push_back(std::move(e));
        }
        file.close();
    }
    events.insert(events.end(), inMemory_.begin(), inMemory_.end());
    if (!events.empty() && !write(events))
        return false;
    inMemory_.clear();
    if (inFile && !file.remove())
        file.resize(0); // the events are in the history: never twice
    return true;
}
