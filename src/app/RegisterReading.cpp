/*
 * Reads a register and its history away from the window's thread. start() runs a worker that loads
 * the catalogue while a second thread loads the dates; both fill one shared Read, which the
 * window's thread looks at after the worker has finished. The hooks then run in a fixed order:
 * taken, dates, settled. Head() and ReadAlongside() are separate helpers that work on the caller's
 * own reader.
 */
#include "app/RegisterReading.h"

#include "register/RegisterReader.h"
#include "shell/FailureGuard.h"

#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <thread>
#include <utility>

RegisterReading::RegisterReading(QObject* window, Hooks hooks)
    : window_(window), hooks_(std::move(hooks))
{
}

RegisterReading::~RegisterReading()
{
    if (thread_) {
        // A running QThread must not be destroyed, and the finished handler goes away with this
        // object, so the thread is deleted here.
        thread_->wait();
        delete thread_;
    }
}

std::shared_ptr<std::vector<qint64>> RegisterReading::Head(RegisterReader& reader)
{
    auto head = std::make_shared<std::vector<qint64>>();
    constexpr qint64 HeadSlips = 512;
    reader.scan(
        0,
        [&](qint64 index, const SlipRecord& record) {
            if (!record.isDeleted())
                head->push_back(index);
        },
        HeadSlips);
    return head;
}

void RegisterReading::ReadAlongside(RegisterCatalogue& catalogue, RegisterReader& reader,
                                    const std::function<void()>& alongside)
{
    std::exception_ptr failure;
    std::thread reading([&] {
        try {
            catalogue.load(reader);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    {
        // Joins even when alongside() throws, since destroying a joinable std::thread ends the
        // program. `failure` is looked at after the join and so needs no lock.
        const auto join = qScopeGuard([&] { reading.join(); });
        alongside();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Call it while running() is false: thread_ holds one thread.
void RegisterReading::start(const QString& path)
{
    struct Read
    {
        RegisterCatalogue catalogue;
        Dates dates;
        std::exception_ptr failure;
    };
    auto read = std::make_shared<Read>();
    // The history's dates at the same time: at a million slips they take
    // about the register's time.
    thread_ = QThread::create([path, read] {
        try {
            std::thread dating([&] {
                try {
                    SlipHistory history(path);
                    read->dates.ok = read->dates.index.load(history);
                    read->dates.notice = history.takeNotice();
                } catch (...) {
                    read->dates.ok = false; // the slips are shown without dates
                }
            });
            // The worker cannot finish before the dates are in, even when the catalogue fails to
            // load.
            const auto join = qScopeGuard([&] { dating.join(); });
            RegisterReader reader(path);
            read->catalogue.load(reader);
        } catch (...) {
            read->failure = std::current_exception();
        }
    });
    connect(thread_, &QThread::finished, this, [this, read] {
        thread_->deleteLater();
        thread_ = nullptr;
        Guarded(window_, [&] {
            // Rethrown here so that Guarded meets it on the window's thread; none of the hooks
            // runs then.
            if (read->failure)
                std::rethrow_exception(read->failure);
            hooks_.taken(read->catalogue);
            hooks_.dates(read->dates);
            hooks_.settled();
        });
    });
    thread_->start();
}
