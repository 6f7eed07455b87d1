/*
 * Asks about the print jobs it holds in rounds: one timer tick starts a detached thread with a
 * copy of the job numbers, a later tick collects its answers and passes them to deliver(). The
 * thread shares nothing with the follower but the Answers block, guarded by its mutex. An ended
 * job is first claimed in the store, then leaves the list, and is told to the callback last.
 * Callbacks belong before resume() or follow(), as one not yet set is skipped without a word.
 */
#include "printing/JobFollower.h"

#include <QDateTime>
#include <QScopeGuard>

#include <algorithm>
#include <mutex>
#include <thread>

// What a round's thread hands back. Follower and thread each hold it by shared_ptr, so it lasts
// until the later of the two lets go.
struct JobFollower::Answers
{
    std::mutex mutex;
    bool done = false;
    std::vector<std::pair<int, PrintJobState>> answers;
};

JobFollower::JobFollower(const QString& registerPath, QObject* parent)
    : QObject(parent), store_(registerPath)
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

// A thread still asking a spooler that does not answer ends on its own,
// within a few seconds; its answers then go nowhere.
JobFollower::~JobFollower() = default;

void JobFollower::setPace(int ms, int silentMs)
{
    timer_.setInterval(ms);
    silentMs_ = silentMs;
}

void JobFollower::resume()
{
    for (PendingPrint& job : store_.load())
        if (std::none_of(jobs_.begin(), jobs_.end(),
                         [&](const PendingPrint& held) { return held.job == job.job; })) {
            kept_.push_back(job.job);
            jobs_.push_back(std::move(job));
        }
    if (!jobs_.empty())
        timer_.start();
}

void JobFollower::follow(PendingPrint job)
{
    // A job the store could not take is still followed, for this run; kept_ stays without it,
    // which is how claim() later knows that no other program can have recorded it.
    if (store_.add(job))
        kept_.push_back(job.job);
    else if (notKept_)
        notKept_(store_.lastError());
    jobs_.push_back(std::move(job));
    timer_.start();
    // The first answer comes at once: a job refused at the printer ends in
    // a moment.
    if (!asking_)
        ask();
}

// Another program on the register may follow the same job: the one that
// takes it out of the file records it. A job the file never held is this
// program's alone.
JobFollower::Claim JobFollower::claim(int job)
{
    const bool kept = std::find(kept_.begin(), kept_.end(), job) != kept_.end();
    switch (store_.take(job)) {
    case PendingPrints::Taken::Here:
        return Claim::Record;
    case PendingPrints::Taken::Elsewhere:
        return kept ? Claim::Drop : Claim::Record;
    case PendingPrints::Taken::Busy:
        return Claim::Later;
    case PendingPrints::Taken::NotKept:
        if (notKept_)
            notKept_(store_.lastError());
        return Claim::Record;
    }
    return Claim::Later;
}

void JobFollower::tick()
{
    // A callback that opens a dialog runs an event loop in which the timer goes on ticking;
    // without this a second round could be delivered in the middle of the first.
    if (delivering_)
        return;
    if (asking_) {
        std::vector<std::pair<int, PrintJobState>> answers;
        {
            const std::lock_guard lock(asking_->mutex);
            if (!asking_->done)
                return;
            answers = std::move(asking_->answers);
        }
        // Let go before deliver(), so that a callback which calls follow() can start a new round
        // at once.
        asking_.reset();
        deliver(answers);
        return;
    }
    if (jobs_.empty()) {
        timer_.stop();
        return;
    }
    ask();
}

void JobFollower::ask()
{
    std::vector<int> ids;
    for (const PendingPrint& job : jobs_)
        ids.push_back(job.job);
    asking_ = std::make_shared<Answers>();
    // The thread gets copies and no `this`, since the follower may be gone before the spooler
    // answers.
    std::thread([answers = asking_, ids] {
        std::vector<std::pair<int, PrintJobState>> got;
        for (int id : ids) {
            got.emplace_back(id, AskJobState(id));
            if (got.back().second.progress == JobProgress::NoAnswer)
                break; // the others would wait as long for nothing
        }
        // Locked only to hand over what was gathered, so that tick() does not wait while the
        // spooler is being asked.
        const std::lock_guard lock(answers->mutex);
        answers->answers = std::move(got);
        answers->done = true;
    }).detach();
}

void JobFollower::deliver(const std::vector<std::pair<int, PrintJobState>>& answers)
{
    const bool silent = std::any_of(answers.begin(), answers.end(), [](const auto& answer) {
        return answer.second.progress == JobProgress::NoAnswer;
    });
    // Silence runs from the first silent round and is told by a later one: with silentMs_ at
    // 30000, a silence begun at 5000 is told by the first silent round delivered at 35000 or
    // after. One round without a NoAnswer starts the count afresh.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!silent) {
        silentSinceMs_ = -1;
        silenceTold_ = false;
    } else if (silentSinceMs_ < 0) {
        silentSinceMs_ = now;
    }

    // Gathered here and told after the loop: a callback may call follow(), which grows jobs_ and
    // would leave `job` pointing into freed memory.
    std::vector<std::pair<PendingPrint, PrintJobState>> ended;
    for (const auto& [id, state] : answers) {
        if (!HasEnded(state.progress))
            continue;
        const auto job =
            std::find_if(jobs_.begin(), jobs_.end(),
                         [id = id](const PendingPrint& held) { return held.job == id; });
        if (job == jobs_.end())
            continue;
        const Claim claimed = claim(id);
        if (claimed == Claim::Later)
            continue; // asked again at the next look
        if (claimed == Claim::Record)
            ended.emplace_back(std::move(*job), state);
        jobs_.erase(job);
        std::erase(kept_, id);
    }

    delivering_ = true;
    const auto done = qScopeGuard([this] { delivering_ = false; });
    for (const auto& [job, state] : ended)
        if (ended_)
            ended_(job, state);
    if (silent && !silenceTold_ && now - silentSinceMs_ >= silentMs_ && !jobs_.empty()) {
        silenceTold_ = true;
        if (silent_)
            silent_(jobs_);
    }
}
