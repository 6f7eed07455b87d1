#include "printing/PrintSystemLookUp.h"

#include "printing/SpoolerAnswer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// Longer than the spooler's own few seconds to answer: the thread ends
// first, with its answer, unless the printers' list itself hangs.
constexpr int GiveUpAfterMs = 8000;

struct Answer
{
    std::mutex mutex;
    bool done = false;
    PrintSystemView view;
};

PrintSystemView Ask()
{
    PrintSystemView view;
    view.answers = PrintSystemAnswers();
    if (view.answers) {
        view.printers = QPrinterInfo::availablePrinterNames();
        view.defaultPrinter = QPrinterInfo::defaultPrinterName();
    }
    return view;
}

// A thread left waiting on a spooler that hangs ends on its own; its
// answer then goes nowhere.
std::shared_ptr<Answer> AskApart()
{
    auto answer = std::make_shared<Answer>();
    std::thread([answer] {
        PrintSystemView view = Ask();
        const std::lock_guard lock(answer->mutex);
        answer->view = std::move(view);
        answer->done = true;
    }).detach();
    return answer;
}

} // namespace

void LookUpPrintSystemLater(QObject* context, std::function<void(const PrintSystemView&)> then)
{
    const std::shared_ptr<Answer> answer = AskApart();
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, then = std::move(then)] {
        PrintSystemView view;
        {
            const std::lock_guard lock(answer->mutex);
            if (!answer->done)
                return;
            view = answer->view;
        }
        poll->deleteLater();
        poll->stop();
        then(view);
    });
    poll->start(50);
}

PrintSystemView LookUpPrintSystem()
{
    const std::shared_ptr<Answer> answer = AskApart();

    const auto finished = [&] {
        const std::lock_guard lock(answer->mutex);
        return answer->done;
    };
    // An answering spooler answers in a moment: no cursor flickers for it.
    QElapsedTimer waited;
    waited.start();
    while (!finished() && waited.elapsed() < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!finished()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished() || waited.elapsed() >= GiveUpAfterMs)
                loop.quit();
        });
        poll.start(20);
        // Clicks and keys wait: a second STAMPA must not start a second
        // question meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const std::lock_guard lock(answer->mutex);
    return answer->done ? answer->view : PrintSystemView{};
}
