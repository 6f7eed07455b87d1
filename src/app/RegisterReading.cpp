#include "app/RegisterReading.h"

#include "register/RegisterReader.h"
#include "shell/FailureGuard.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>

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
        const auto join = qScopeGuard([&] { reading.join(); });
        alongside();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RegisterReading::start(const QString& path)
{
    struct Read
    {
        RegisterCatalogue catalogue;
        std::exception_ptr failure;
    };
    auto read = std::make_shared<Read>();
    // The history's dates meanwhile, once the first rows are drawn: at a
    // million slips they take about the register's time.
    auto datesRead = std::make_shared<bool>(false);
    const auto readDatesOnce = [this, datesRead] {
        if (!std::exchange(*datesRead, true))
            hooks_.dates();
    };
    QTimer::singleShot(0, this, [this, readDatesOnce] { Guarded(window_, readDatesOnce); });
    thread_ = QThread::create([path, read] {
        try {
            RegisterReader reader(path);
            read->catalogue.load(reader);
        } catch (...) {
            read->failure = std::current_exception();
        }
    });
    connect(thread_, &QThread::finished, this, [this, read, readDatesOnce] {
        thread_->deleteLater();
        thread_ = nullptr;
        Guarded(window_, [&] {
            if (read->failure)
                std::rethrow_exception(read->failure);
            hooks_.taken(read->catalogue);
            readDatesOnce();
            hooks_.settled();
        });
    });
    thread_->start();
}
