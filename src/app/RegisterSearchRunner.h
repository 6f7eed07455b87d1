#pragma once

#include "search/RegisterSearch.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ColumnRanks;
class QThread;
class RegisterCatalogue;
class RegisterReader;

// The register window's searches as the user types: a search that only adds
// letters looks at the slips of the closest one kept, and a long one runs off
// the window's thread, the window answering meanwhile.
class RegisterSearchRunner : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(RegisterFound&)> narrow; // the window's own bounds, before keeping
        std::function<void(const std::shared_ptr<const RegisterFound>&)> show;
        std::function<void()> started; // a long search began
        std::function<void()> again;   // typed while it ran: search the newest text
        // The ranks of the register as read, with the texts held apart once made.
        std::function<std::shared_ptr<ColumnRanks>()> held;
    };

    // Failures are told over `window`.
    RegisterSearchRunner(QObject* window, RegisterReader& reader,
                         const RegisterCatalogue& catalogue, Hooks hooks);
    ~RegisterSearchRunner() override;

    // A search that looks at this many slips or more runs aside (tests set less).
    static void setLongSearch(qint64 slips);
    static qint64 longSearch();
    // Whether a search uses the texts held apart once they are made, reading
    // no slip (tests turn it off to see the reading).
    static void setSearchInMemory(bool use);

    bool running() const { return aside_ != nullptr; }
    // What a search still running finds is out of date.
    void outdate();
    // Searches, narrowing what earlier searches of this typing found when
    // `mayNarrow` (neither the register, the bounds nor the dates changed).
    void run(const RegisterSearch& wanted, bool mayNarrow);

private:
    void runAside(const RegisterSearch& wanted, const std::shared_ptr<const RegisterFound>& within);
    void keep(const RegisterSearch& wanted, const std::shared_ptr<RegisterFound>& found);

    QObject* window_;
    RegisterReader& reader_;
    const RegisterCatalogue& catalogue_;
    Hooks hooks_;
    QThread* aside_ = nullptr;                     // the long search running, if any
    std::shared_ptr<std::atomic<bool>> asideStop_; // set when it is no longer wanted
    bool asidePending_ = false;                    // the search text changed while it ran
    quint64 generation_ = 0;                       // each search outdates the ones before

    // The searches of this typing and what they found, in file order.
    struct EarlierSearch
    {
        RegisterSearch search;
        std::shared_ptr<const RegisterFound> found;
    };
    std::vector<EarlierSearch> earlier_;
};
