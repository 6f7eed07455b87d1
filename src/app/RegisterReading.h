#pragma once

#include "search/RegisterCatalogue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;
class RegisterReader;

// A long register read the first time, off the window's thread: its first
// slips are shown at once, as they lead the whole list, and the rest once it
// has been read. The history's dates are read meanwhile.
class RegisterReading : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void()> dates; // read the history's dates, once per reading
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
