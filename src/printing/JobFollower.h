#pragma once

#include "history/PendingPrints.h"
#include "printing/PrintJobState.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Follows the jobs handed to the print system until the printer says how
// each ended, asking on a thread of its own so that the window never waits
// for a spooler; the jobs not yet ended are kept beside the register, and a
// follower on the same register follows them again at the next start. Two
// programs on one register record each job once: the one that takes it out
// of the file.
class JobFollower : public QObject
{
public:
    explicit JobFollower(const QString& registerPath, QObject* parent = nullptr);
    ~JobFollower() override;

    // How a job ended: printed, or not (cancelled, aborted, stopped, gone).
    void onEnded(std::function<void(const PendingPrint&, const PrintJobState&)> ended)
    {
        ended_ = std::move(ended);
    }
    // The print system has not answered about these jobs for a while; told
    // once until it answers again.
    void onSilent(std::function<void(const std::vector<PendingPrint>&)> silent)
    {
        silent_ = std::move(silent);
    }
    // The jobs could not be kept beside the register.
    void onNotKept(std::function<void(const QString& why)> notKept)
    {
        notKept_ = std::move(notKept);
    }

    // Follows the jobs a run before left waiting.
    void resume();
    void follow(PendingPrint job);
    const std::vector<PendingPrint>& waiting() const { return jobs_; }
    // Every ms, and a silence told after silentMs.
    void setPace(int ms, int silentMs);

private:
    struct Answers;
    void tick();
    void ask();
    void deliver(const std::vector<std::pair<int, PrintJobState>>& answers);
    enum class Claim
    {
        Record, // this program records how the job ended
        Drop,   // another program on the register has recorded it
        Later,  // the file is busy: asked again at the next look
    };
    Claim claim(int job);

    PendingPrints store_;
    std::vector<PendingPrint> jobs_;
    std::vector<int> kept_; // jobs the file has held
    QTimer timer_;
    std::shared_ptr<Answers> asking_; // answers on their way from the thread
    qint64 silentSinceMs_ = -1;
    int silentMs_ = 30000;
    bool silenceTold_ = false;
    bool delivering_ = false;
    std::function<void(const PendingPrint&, const PrintJobState&)> ended_;
    std::function<void(const std::vector<PendingPrint>&)> silent_;
    std::function<void(const QString&)> notKept_;
};
