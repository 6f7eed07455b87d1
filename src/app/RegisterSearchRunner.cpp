#include "app/RegisterSearchRunner.h"

#include "register/RegisterReader.h"
#include "search/ColumnRanks.h"
#include "search/RegisterCatalogue.h"
#include "shell/FailureGuard.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

qint64 LongSearchSlips = 5000;                 // read from the file, a few microseconds a slip
constexpr qint64 LongCatalogueSlips = 2000000; // a search without words
bool SearchInMemory = true;

// What a search run off the window's thread hands back.
struct FoundAside
{
    std::shared_ptr<RegisterFound> found;
    std::exception_ptr failure;
};

bool SameBounds(const RegisterSearch& a, const RegisterSearch& b)
{
    return a.fromCents == b.fromCents && a.toCents == b.toCents && a.withDeleted == b.withDeleted;
}

} // namespace

RegisterSearchRunner::RegisterSearchRunner(QObject* window, RegisterReader& reader,
                                           const RegisterCatalogue& catalogue, Hooks hooks)
    : window_(window), reader_(reader), catalogue_(catalogue), hooks_(std::move(hooks))
{
}

RegisterSearchRunner::~RegisterSearchRunner()
{
    // The search reads files of its own and a copy of the catalogue: it is
    // only waited for.
    if (aside_) {
        aside_->wait();
        delete aside_;
    }
}

void RegisterSearchRunner::setLongSearch(qint64 slips)
{
    LongSearchSlips = slips;
}

qint64 RegisterSearchRunner::longSearch()
{
    return LongSearchSlips;
}

void RegisterSearchRunner::setSearchInMemory(bool use)
{
    SearchInMemory = use;
}

void RegisterSearchRunner::outdate()
{
    ++generation_;
    if (asideStop_)
        *asideStop_ = true;
}

void RegisterSearchRunner::run(const RegisterSearch& wanted, bool mayNarrow)
{
    if (!mayNarrow)
        earlier_.clear();
    // What an earlier search of this typing found: the same words again (a
    // letter typed and taken back) or the fewest slips that the words narrow.
    const EarlierSearch* from = nullptr;
    bool same = false;
    for (const EarlierSearch& earlier : earlier_) {
        if (!SameBounds(wanted, earlier.search) || !wanted.words.narrows(earlier.search.words))
            continue;
        if (earlier.search.words.narrows(wanted.words)) {
            from = &earlier;
            same = true;
            break;
        }
        if (!from || earlier.found->records.size() < from->found->records.size())
            from = &earlier;
    }
    std::shared_ptr<const RegisterFound> found;
    if (same) {
        found = from->found;
    } else {
        const qint64 slips = from ? qint64(from->found->records.size()) : catalogue_.size();
        // Once every text is held apart from the file, no slip is read: a
        // few milliseconds at a million slips, here at once.
        const std::shared_ptr<ColumnRanks> ranks =
            SearchInMemory && hooks_.held ? hooks_.held() : nullptr;
        const SearchTexts* texts = ranks ? ranks->searchTexts() : nullptr;
        std::optional<RegisterFound> inMemory;
        if (texts)
            inMemory = FindSlipsInMemory(*texts, catalogue_, wanted,
                                         from ? &from->found->records : nullptr,
                                         from ? &from->search.words : nullptr);
        if (inMemory) {
            auto fresh = std::make_shared<RegisterFound>(std::move(*inMemory));
            keep(wanted, fresh);
            hooks_.show(fresh);
            return;
        }
        // Without words the catalogue alone answers, in a few milliseconds
        // up to a few million slips.
        if (slips >= LongSearchSlips &&
            (!wanted.words.isEmpty() || slips >= std::max(LongSearchSlips, LongCatalogueSlips))) {
            runAside(wanted, from ? from->found : nullptr);
            return;
        }
        auto fresh = std::make_shared<RegisterFound>(
            FindSlips(reader_, catalogue_, wanted, from ? &from->found->records : nullptr));
        keep(wanted, fresh);
        found = std::move(fresh);
    }
    hooks_.show(found);
}

void RegisterSearchRunner::keep(const RegisterSearch& wanted,
                                const std::shared_ptr<RegisterFound>& found)
{
    hooks_.narrow(*found);
    earlier_.push_back({wanted, found});
    // A few searches kept, a few megabytes at most.
    std::size_t kept = 0;
    for (const EarlierSearch& earlier : earlier_)
        kept += earlier.found->records.size();
    while (earlier_.size() > 12 || (earlier_.size() > 1 && kept > 1000000)) {
        kept -= earlier_.front().found->records.size();
        earlier_.erase(earlier_.begin());
    }
}

// One long search at a time, on a thread of its own; letters typed
// meanwhile stop it, and are searched together once it ends. The rows shown
// stay until then.
void RegisterSearchRunner::runAside(const RegisterSearch& wanted,
                                    const std::shared_ptr<const RegisterFound>& within)
{
    if (aside_) {
        asidePending_ = true;
        return;
    }
    hooks_.started();
    const quint64 generation = generation_;
    auto catalogue = std::make_shared<const RegisterCatalogue>(catalogue_);
    auto result = std::make_shared<FoundAside>();
    asideStop_ = std::make_shared<std::atomic<bool>>(false);
    aside_ = QThread::create(
        [path = reader_.path(), catalogue, wanted, within, result, stop = asideStop_] {
            try {
                RegisterReader reader(path);
                result->found = std::make_shared<RegisterFound>(FindSlips(
                    reader, *catalogue, wanted, within ? &within->records : nullptr, stop.get()));
            } catch (...) {
                result->failure = std::current_exception();
            }
        });
    connect(aside_, &QThread::finished, this, [this, generation, wanted, result] {
        aside_->deleteLater();
        aside_ = nullptr;
        Guarded(window_, [&] {
            if (std::exchange(asidePending_, false)) {
                hooks_.again(); // the newest text, narrowing what is kept
                return;
            }
            if (generation != generation_)
                return; // shown already by a shorter search made since
            if (result->failure)
                std::rethrow_exception(result->failure);
            keep(wanted, result->found);
            hooks_.show(result->found);
        });
    });
    aside_->start();
}
