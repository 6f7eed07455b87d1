#pragma once

#include "history/SlipDatesIndex.h"
#include "search/RegisterCatalogue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;
class RegisterReader;

// A long register read the first time, off the window's thread: its first
// slips are shown at once, as they lead the whole list, and the rest once it
// has been read. The history's dates are read meanwhile, on a thread and a
// connection of their own.
class RegisterReading : public QObject
{
    Q_OBJECT
public:
    struct Dates
    {
        SlipDatesIndex index;
        bool ok = false; // false: the history could not be read
        QString notice;  // a damaged history set aside
    };
    struct Hooks
    {
        std::function<void(Dates&)> dates; // the history's dates, read with the register
        std::function<void(const RegisterCatalogue&)> taken; // the register read
        std::function<void()> settled;                       // its dates read too: search, follow
    };

    // Failures are told over `window`.
    RegisterReading(QObject* window, Hooks hooks);
    ~RegisterReading() override;

    bool running() const { return thread_ != nullptr; }

    // The live slips of the register's first block, in file order, as the
    // whole list begins when no search and no order is set.
    static std::shared_ptr<std::vector<qint64>> Head(RegisterReader& reader);

    // Reads the register into `catalogue` on a thread of its own while
    // `alongside` runs on this one: at a million slips each takes about the
    // other's time.
    static void ReadAlongside(RegisterCatalogue& catalogue, RegisterReader& reader,
                              const std::function<void()>& alongside);

    // Reads the register at `path` aside.
    void start(const QString& path);

private:
    QObject* window_;
    Hooks hooks_;
    QThread* thread_ = nullptr;
};
