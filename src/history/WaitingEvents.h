#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One event of the history as it is stored: what the history's table takes.
struct HistoryEvent
{
    qint64 slip = -1; // -1: fields printed that were never saved as a slip
    qint64 at = 0;    // seconds since 1970 UTC
    QString kind;     // "SALVA", "STAMPA", ...
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    QString printer;
    int copies = 0;
    QString printKind;
    QString note;
    // The slip as it was at that moment, for the treasurer's questions: its
    // amount (none when its figures are no number), account, payee, payer.
    std::optional<qint64> cents;
    QString account;
    QString payee;
    QString payer;

    bool operator==(const HistoryEvent&) const = default;
};

// Events that the history could not take when they happened, because another
// program held it: kept in a small file beside it, shared by every window and
// program on the register, until one of them writes them. Where that file
// cannot be written either, they wait in this process's memory.
class WaitingEvents
{
public:
    static constexpr const char* Suffix = "-attesa";
    static QString PathFor(const QString& historyPath)
    {
        return historyPath + QLatin1String(Suffix);
    }

    explicit WaitingEvents(const QString& historyPath);

    const QString& path() const { return path_; }

    // Events wait here or in the file (of any window or program).
    bool any() const;
    // Adds events after those waiting already.
    void keep(const std::vector<HistoryEvent>& events);
    // Hands every waiting event, oldest first, to `write`; once it returns
    // true they are gone from the file and from memory. Returns false when
    // they still wait (`write` failed, or another window is writing them).
    bool writeAll(const std::function<bool(const std::vector<HistoryEvent>&)>& write);

private:
    QString path_;
    std::vector<HistoryEvent> inMemory_;
};
