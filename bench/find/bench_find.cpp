// Times finding and reusing slips on a register of a million slips against a
// plain read of the same file, measured in the same run:
//  - the register window opened until its first rows are drawn, and until
//    the whole list is shown;
//  - a sort by each column, clicked on its header;
//  - each key typed in the filter box, until the rows found are drawn (a
//    long search runs off the window's thread: until it ends), and until
//    the window answers again;
//  - the first key typed in the account field right after the window shows,
//    while the drop-downs' index is still being read, and the longest the
//    window waits on anything until the index is complete;
//  - each key typed in the payee, payer and account fields, until the
//    drop-down shows its offers;
//  - the drop-downs' index built in one go, on this process's thread (in
//    parts at once), and read back from where the program keeps it;
//  - what opening the register window and working in it adds to the
//    program's peak memory;
//  - on each road of the register window (opening it until the whole list is
//    shown, every sort, the filter box's keys), the longest the window keeps
//    from its events: the slowest of the user's actions and of the turns of
//    its event loop.
// Each run of the program is a process of its own, started over the register
// as the user starts it; the medians of the runs are shown.
//
//   bench_find [records] [runs]
//   bench_find --keys [records] [runs]  the first keys, the index and the
//                                       register window's longest waits
//                                       alone (for 10,000,000 records)
//   bench_find --make DIR [records]     writes the register alone, to profile on
//   bench_find --window DIR             one run over DIR's register
//                                       (with BENCH_FIND_OPEN_ONLY set, only
//                                       until the window is open: to profile)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/LargeBlocks.h"
#include "app/MainU.h"
#include "app/PartyDropDown.h"
#include "app/RegisterWindow.h"
#include "controls/SlipEdit.h"
#include "register/RegisterReader.h"
#include "register/SlipRecord.h"
#include "search/PartyIndex.h"
#include "search/PartyIndexFile.h"
#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

double Ms(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

const char* const Towns[] = {
    "Torino", "Città di Castello", "Forlì", "Cantù", "Milano", "Genova", "Napoli", "Bari", "Aosta",
    "Trento"};
const char* const Reasons[] = {"Tassa rifiuti", "Quota associativa", "Affitto", "Contributo",
                               "Rata mutuo"};

// A register as an office fills it over the years: 20,000 payees, each with
// its account, 250,000 payers, amounts of every size, every seventh slip
// deleted, accents in the towns.
bool BuildRegister(const QString& path, qint64 records)
{
    return WriteRegister(path, records, [](qint64 i, SlipRecord& slip) {
        const qint64 payee = (i * 7919) % 20000;
        const qint64 payer = (i * 104729) % 250000;
        const char* town = Towns[payer % 10];
        slip.setText(SlipField::STATO, i % 7 == 3 ? QStringLiteral("*") : QStringLiteral(" "));
        slip.setText(SlipField::NUMERO, QString::number(i));
        slip.setText(SlipField::CCNR, QString::number(10000000 + payee * 37));
        slip.setText(
            SlipField::INTEST1,
            QStringLiteral("Comune di %1 %2").arg(QString::fromUtf8(Towns[payee % 10])).arg(payee));
        slip.setText(SlipField::INTEST2, QStringLiteral("Servizio tributi"));
        slip.setText(
            SlipField::CAUSAL1,
            QStringLiteral("%1 %2").arg(QString::fromUtf8(Reasons[payee % 5])).arg(2000 + i % 25));
        slip.setText(SlipField::CAUSAL2, QStringLiteral("Rata %1").arg(i % 4 + 1));
        slip.setText(SlipField::ESEG1, QStringLiteral("Rossi Mario %1").arg(payer));
        slip.setText(SlipField::ESEG2, QStringLiteral("presso Bianchi"));
        slip.setText(SlipField::VIA, QStringLiteral("Via Po %1").arg(payer % 200));
        slip.setText(SlipField::CAP, QStringLiteral("%1").arg(10000 + payer % 89999));
        slip.setText(SlipField::LOCAL, QString::fromUtf8(town));
        slip.setText(SlipField::IMPORTO, QString::number((i * 31) % 99999));
        slip.setText(SlipField::CENTES, QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0')));
        slip.setText(SlipField::IMPLETT, QStringLiteral("#IMPORTO/00#"));
    });
}

void Settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A key typed as the keyboard gives it, the result drawn.
void Type(QWidget* to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
    QCoreApplication::processEvents();
}

int KeyOf(QChar c)
{
    if (c.isLetter())
        return Qt::Key_A + (c.toLower().unicode() - 'a');
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    return Qt::Key_Space;
}

// The longest the window's thread kept away from its events on a road: each
// action of the user and each turn of the event loop timed, the slowest kept.
class Waits
{
public:
    void turn(const std::function<void()>& step)
    {
        QElapsedTimer clock;
        clock.start();
        step();
        longest_ = std::max(longest_, Ms(clock));
    }
    void events()
    {
        turn([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
    }
    // The longest since the last call, and from now on afresh.
    double take() { return std::exchange(longest_, 0.0); }

private:
    double longest_ = 0;
};

Waits TheWaits;

// Until `busy` is false: a search that runs off the window's thread shown.
void UntilDone(const std::function<bool()>& busy)
{
    while (busy && busy())
        TheWaits.events();
}

// Each key of `word` typed at the end of the field, then one Backspace; the
// time of each until what it found is shown, and whether the last key left
// `check` true. `answered`, when given, gets the time each key took before
// the window answered again.
std::vector<double> TypeWord(QWidget* field, const QString& word,
                             const std::function<bool()>& check, bool* ok,
                             const std::function<bool()>& busy = {},
                             std::vector<double>* answered = nullptr)
{
    std::vector<double> times;
    QElapsedTimer clock;
    const auto key = [&](int code, const QString& text) {
        clock.start();
        TheWaits.turn([&] { Type(field, code, text); });
        if (answered)
            answered->push_back(Ms(clock));
        UntilDone(busy);
        times.push_back(Ms(clock));
    };
    for (QChar c : word)
        key(KeyOf(c), QString(c));
    *ok = check();
    key(Qt::Key_Backspace, QStringLiteral("\b"));
    return times;
}

// Tells when a table's rows were first painted.
class RowsPainted : public QObject
{
public:
    explicit RowsPainted(QTableView* table) : table_(table)
    {
        table_->viewport()->installEventFilter(this);
    }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && table_->model()->rowCount() > 0)
            seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* table_;
};

// One run of the program over the register in dir; prints "name value" lines.
int WindowRun(const QString& dir)
{
    GiveLargeBlocksBack(); // as the program starts
    WindowSeams seams;
    seams.endApplication = [] {};
    seams.settingsPath = QDir(dir).filePath(QStringLiteral("Allinea.ini"));
    TMainFM window(std::move(seams), QDir(dir).filePath(QStringLiteral("salvatox1.dati")));
    InstallFailureHandler([](QObject*, const std::exception& failure) {
        std::fprintf(stderr, "failure: %s\n", failure.what());
        std::exit(1);
    });
    window.show();
    window.activateWindow();
    while (window.activation().runs() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // The user's road: an account typed at once, while the index is read.
    std::map<QString, double> figures;
    QElapsedTimer clock;
    QElapsedTimer sinceShown;
    sinceShown.start();
    window.CCNR->setFocus(Qt::OtherFocusReason);
    double firstKey = 0;
    double slowestKey = 0;
    for (QChar c : QStringLiteral("1000")) {
        clock.start();
        Type(window.CCNR, KeyOf(c), QString(c));
        slowestKey = std::max(slowestKey, Ms(clock));
        if (firstKey == 0)
            firstKey = Ms(clock);
    }
    figures[QStringLiteral("firstkey")] = firstKey;
    figures[QStringLiteral("buildingkey")] = slowestKey;
    figures[QStringLiteral("knownatfirst")] = window.CCNROffers->isOpen();
    // Until the index is complete, the longest the window takes to answer.
    double longestWait = 0;
    QElapsedTimer gap;
    gap.start();
    while (!window.partiesComplete()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        longestWait = std::max(longestWait, Ms(gap));
        gap.start();
    }
    figures[QStringLiteral("indexready")] = Ms(sinceShown);
    figures[QStringLiteral("longestwait")] = longestWait;
    Settle();
    figures[QStringLiteral("completed")] =
        window.CCNROffers->isOpen() &&
        window.CCNROffers->list()->count() == int(PartyDropDown::MaxOffers);
    window.CCNROffers->close();
    window.CCNR->clear();
    if (qEnvironmentVariableIsSet("BENCH_FIND_KEYS_ONLY")) {
        for (const auto& [name, value] : figures)
            std::printf("%s %.3f\n", qPrintable(name), value);
        return 0;
    }
    const double before = PeakMegabytes();

    TheWaits.take();
    clock.start();
    TheWaits.turn([&] { window.RegistroBtnClick(); });
    RegisterWindow* r = window.RegistroFM;
    // Until the table has been painted with rows in it, the paint included.
    RowsPainted painted(r->table());
    while (!painted.seen)
        TheWaits.events();
    TheWaits.turn([] { QCoreApplication::processEvents(); });
    figures[QStringLiteral("open")] = Ms(clock);
    const std::vector<qint64> firstRows = r->shownRecords();
    const auto searching = [r] { return r->searching(); };
    UntilDone(searching);
    TheWaits.turn([] { QCoreApplication::processEvents(); });
    figures[QStringLiteral("whole")] = Ms(clock);
    figures[QStringLiteral("openwait")] = TheWaits.take();
    const qint64 live = qint64(r->shownRecords().size());
    // The rows drawn first are those that lead the whole list.
    const std::size_t screen = std::min<std::size_t>(firstRows.size(), 40);
    figures[QStringLiteral("firstrowsown")] =
        screen > 0 && r->shownRecords().size() >= screen &&
        std::equal(firstRows.begin(), firstRows.begin() + std::ptrdiff_t(screen),
                   r->shownRecords().begin());
    if (qEnvironmentVariableIsSet("BENCH_FIND_OPEN_ONLY"))
        return 0;
    figures[QStringLiteral("rows")] = double(live);
    const auto printed = [&] {
        for (const auto& [name, value] : figures)
            std::printf("%s %.3f\n", qPrintable(name), value);
        return 0;
    };

    QHeaderView* header = r->table()->horizontalHeader();
    double slowestSort = 0;
    double sortWait = 0;
    for (int column = 0; column < r->table()->model()->columnCount(); ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            clock.start();
            TheWaits.turn([&] {
                header->setSortIndicator(column, order); // as a click on the header does
                QCoreApplication::processEvents();
            });
            UntilDone(searching); // a long sort runs off the window's thread
            TheWaits.turn([] { QCoreApplication::processEvents(); });
            const double ms = Ms(clock);
            const double wait = TheWaits.take();
            sortWait = std::max(sortWait, wait);
            figures[QStringLiteral("sortwait%1%2")
                        .arg(column)
                        .arg(order == Qt::AscendingOrder ? 'a' : 'd')] = wait;
            slowestSort = std::max(slowestSort, ms);
            figures[QStringLiteral("sort%1%2")
                        .arg(column)
                        .arg(order == Qt::AscendingOrder ? 'a' : 'd')] = ms;
        }
    }
    figures[QStringLiteral("sortmax")] = slowestSort;
    figures[QStringLiteral("sortwait")] = sortWait;
    TheWaits.turn([&] { header->setSortIndicator(-1, Qt::AscendingOrder); });
    UntilDone(searching);
    TheWaits.take();

    auto* filter = r->findChild<QLineEdit*>(QStringLiteral("FiltroEdit"));
    filter->setFocus(Qt::OtherFocusReason);
    bool found = false;
    // A word in the payees' names, then an amount as it is shown.
    std::vector<double> filterAnswers;
    std::vector<double> filterKeys = TypeWord(
        filter, QStringLiteral("castello 1234"),
        [&] { return !r->shownRecords().empty() && qint64(r->shownRecords().size()) < live; },
        &found, searching, &filterAnswers);
    TheWaits.turn([&] {
        filter->clear();
        QCoreApplication::processEvents();
    });
    UntilDone(searching);
    figures[QStringLiteral("filterwait")] = TheWaits.take();
    figures[QStringLiteral("filteranswer")] =
        *std::max_element(filterAnswers.begin(), filterAnswers.end());
    figures[QStringLiteral("filtermax")] = *std::max_element(filterKeys.begin(), filterKeys.end());
    figures[QStringLiteral("filtermedian")] = Median(filterKeys);
    figures[QStringLiteral("filterfound")] = found;
    if (qEnvironmentVariableIsSet("BENCH_FIND_NO_OFFERS"))
        return printed();
    r->hide();

    window.activateWindow();
    Settle();
    const struct
    {
        const char* name;
        SlipEdit* field;
        PartyDropDown* offers;
        QString typed;
    } dropDowns[] = {
        {"payee", window.INTEST1, window.INTEST1Offers, QStringLiteral("castello 12")},
        {"payer", window.ESEG1, window.ESEG1Offers, QStringLiteral("mario 17")},
        {"account", window.CCNR, window.CCNROffers, QStringLiteral("1000")},
    };
    double slowestOffer = 0;
    std::vector<double> offerKeys;
    bool offered = true;
    for (const auto& d : dropDowns) {
        d.field->setText(QString());
        d.field->setFocus(Qt::OtherFocusReason);
        bool open = false;
        const std::vector<double> keys = TypeWord(
            d.field, d.typed, [&] { return d.offers->isOpen(); }, &open);
        offered = offered && open;
        offerKeys.insert(offerKeys.end(), keys.begin(), keys.end());
        const double slowest = *std::max_element(keys.begin(), keys.end());
        slowestOffer = std::max(slowestOffer, slowest);
        figures[QStringLiteral("offer-%1").arg(QLatin1String(d.name))] = slowest;
        d.offers->close();
    }
    figures[QStringLiteral("offermax")] = slowestOffer;
    figures[QStringLiteral("offermedian")] = Median(offerKeys);
    figures[QStringLiteral("offered")] = offered;
    figures[QStringLiteral("added")] = PeakMegabytes() - before;
    figures[QStringLiteral("before")] = before;
    return printed();
}

enum class Road
{
    Keys,     // the first keys alone
    NoOffers, // then the register window, not the drop-downs
    Whole,
};

std::map<QString, double> RunInChild(const QString& dir, Road road, bool keptIndex = false)
{
    // Unless asked, a start with no drop-downs' index kept from an earlier
    // one, the hardest for the first key: the index is read while it is typed.
    if (!keptIndex)
        QFile::remove(
            PartyIndexFile::PathFor(QDir(dir).filePath(QStringLiteral("salvatox1.dati"))));
    QProcess child;
    if (road != Road::Whole) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(road == Road::Keys ? QStringLiteral("BENCH_FIND_KEYS_ONLY")
                                              : QStringLiteral("BENCH_FIND_NO_OFFERS"),
                           QStringLiteral("1"));
        child.setProcessEnvironment(environment);
    }
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window"), dir});
    child.waitForFinished(-1);
    std::map<QString, double> figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 && args[1] == QLatin1String("--window"))
        return WindowRun(args[2]);
    if (args.size() > 2 && args[1] == QLatin1String("--make")) // a register to profile on
        return BuildRegister(QDir(args[2]).filePath(QStringLiteral("salvatox1.dati")),
                             args.size() > 3 ? args[3].toLongLong() : 1000000)
                   ? 0
                   : 1;

    if (!PinToCores())
        return 1;
    const bool keysOnly = args.size() > 1 && args[1] == QLatin1String("--keys");
    if (keysOnly)
        args.removeAt(1);
    const qint64 records = args.size() > 1 ? args[1].toLongLong() : 1000000;
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;

    QTemporaryDir dir;
    const QString path = BuildAnnouncedRegister(dir, records, BuildRegister);
    if (path.isEmpty())
        return 1;
    std::printf("runs of the program: %d, medians shown\n\n", runs);

    PlainRead(path); // the file in the system's cache for every timing alike
    const double plain = MedianMs(5, [&] { PlainRead(path); });

    std::vector<std::map<QString, double>> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(RunInChild(dir.path(), keysOnly ? Road::NoOffers : Road::Whole));
    const auto median = [&](const QString& name) {
        std::vector<double> values;
        for (const auto& figures : all)
            if (const auto it = figures.find(name); it != figures.end())
                values.push_back(it->second);
        return Median(values);
    };
    const auto ratio = [plain](double ms) { return plain > 0 ? ms / plain : 0.0; };
    const auto line = [&](const char* what, double ms, const QString& note = QString()) {
        std::printf("%-40s %9.1f ms  %6.2f x plain%s\n", what, ms, ratio(ms), qPrintable(note));
    };

    std::printf("%-40s %9.1f ms\n", "plain read (1 MB blocks)", plain);
    RegisterReader reader(path);
    const double index = MedianMs(3, [&] {
        PartyIndex parties;
        parties.follow(reader);
    });
    line("drop-downs' index built in one go", index);
    std::map<QString, double> keptRun;
    // Kept beside the register as the program keeps it, and read back as
    // the next start reads it, the register unchanged.
    {
        PartyIndex built;
        built.follow(reader);
        PartyIndexFile::Save(built.saved(), path);
        const double back = MedianMs(3, [&] {
            PartyIndex kept;
            PartyIndexFile::Load(kept, path);
            kept.follow(reader);
        });
        line("drop-downs' index kept, read back", back,
             QStringLiteral("   (%1 KB)")
                 .arg(QFileInfo(PartyIndexFile::PathFor(path)).size() / 1024));
        keptRun = RunInChild(dir.path(), Road::Keys, true); // the program started over it
        QFile::remove(PartyIndexFile::PathFor(path));
    }
    const double keptKey =
        std::max(keptRun[QStringLiteral("firstkey")], keptRun[QStringLiteral("buildingkey")]);
    line("first keys in the account, index kept", keptKey,
         keptRun[QStringLiteral("knownatfirst")] > 0 ? QStringLiteral("   (offers shown at once)")
                                                     : QStringLiteral("   (NONE SHOWN)"));
    const double firstKey = median(QStringLiteral("firstkey"));
    line("first key in the account, at once", firstKey,
         median(QStringLiteral("knownatfirst")) > 0 ? QStringLiteral("   (offers shown)")
                                                    : QStringLiteral("   (none known yet)"));
    line("slowest of its first four keys", median(QStringLiteral("buildingkey")));
    line("index complete, after the window shows", median(QStringLiteral("indexready")),
         median(QStringLiteral("completed")) > 0 ? QStringLiteral("   (offers completed)")
                                                 : QStringLiteral("   (OFFERS NOT COMPLETED)"));
    const double longestWait = median(QStringLiteral("longestwait"));
    line("longest wait of the window meanwhile", longestWait);
    const auto keyGoals = [&] {
        Goal("drop-downs' index, x the plain read", ratio(index), 5);
        Goal("first key in a drop-down field right after start, ms",
             std::max({median(QStringLiteral("buildingkey")), firstKey, keptKey}), 50, "ms");
        Goal("longest wait of the window while the index is read, ms", longestWait, 50, "ms");
        Goal("drop-down offers completed once the index is (0 = yes)",
             median(QStringLiteral("completed")) > 0 ? 0 : 1, 0, "");
    };
    const double open = median(QStringLiteral("open"));
    line("register window, first rows drawn", open,
         median(QStringLiteral("firstrowsown")) > 0 ? QStringLiteral("   (those of the list)")
                                                    : QStringLiteral("   (NOT THE LIST'S OWN)"));
    line("register window, whole list shown", median(QStringLiteral("whole")),
         QStringLiteral("   (%1 rows)").arg(qint64(median(QStringLiteral("rows")))));
    const char* const titles[] = {"N.",       "Conto",       "Importo",      "Intestato a",
                                  "Causale",  "Eseguito da", "Via",          "CAP",
                                  "Località", "Salvato il",  "Ultima stampa"};
    for (int column = 0; column < 11; ++column) {
        const double up = median(QStringLiteral("sort%1a").arg(column));
        const double down = median(QStringLiteral("sort%1d").arg(column));
        const QByteArray what = QStringLiteral("sort by %1 (up / down)")
                                    .arg(QString::fromUtf8(titles[column]))
                                    .toUtf8();
        std::printf("%-40s %9.1f ms  %6.2f x plain   (down %.1f ms; longest waits %.1f / "
                    "%.1f ms)\n",
                    what.constData(), up, ratio(up), down,
                    median(QStringLiteral("sortwait%1a").arg(column)),
                    median(QStringLiteral("sortwait%1d").arg(column)));
    }
    const double sortmax = median(QStringLiteral("sortmax"));
    line("slowest sort", sortmax);
    const double filtermax = median(QStringLiteral("filtermax"));
    line("filter box, slowest key", filtermax,
         median(QStringLiteral("filterfound")) > 0 ? QString()
                                                   : QStringLiteral("   (NOTHING FOUND)"));
    line("filter box, median key", median(QStringLiteral("filtermedian")));
    line("filter box, slowest key until it answers", median(QStringLiteral("filteranswer")));
    const double openWait = median(QStringLiteral("openwait"));
    const double sortWait = median(QStringLiteral("sortwait"));
    const double filterWait = median(QStringLiteral("filterwait"));
    line("longest wait, opening until the whole list", openWait);
    line("longest wait, sorts up and down", sortWait);
    line("longest wait, filter box keys", filterWait);
    const auto waitGoals = [&] {
        Goal("register window opened until the whole list, longest wait, ms", openWait, 50, "ms");
        Goal("every sort up and down, longest wait, ms", sortWait, 50, "ms");
        Goal("filter box keys, longest wait, ms", filterWait, 50, "ms");
    };
    if (keysOnly) {
        keyGoals();
        waitGoals();
        return AllGoals() == 0 ? 0 : 2;
    }
    for (const char* name : {"payee", "payer", "account"}) {
        const QByteArray what =
            QStringLiteral("drop-down of the %1, slowest key").arg(QLatin1String(name)).toUtf8();
        line(what.constData(), median(QStringLiteral("offer-%1").arg(QLatin1String(name))));
    }
    const double offermax = median(QStringLiteral("offermax"));
    line("drop-downs, median key", median(QStringLiteral("offermedian")),
         median(QStringLiteral("offered")) > 0 ? QString() : QStringLiteral("   (NOT OPENED)"));
    const double added = median(QStringLiteral("added"));
    std::printf("\npeak memory: program over the register %.1f MB; the register window, its "
                "sorts and searches add %.1f MB\n",
                median(QStringLiteral("before")), added);

    keyGoals();
    waitGoals();
    Goal("register window, first rows, x the plain read", ratio(open), 2);
    Goal("register window, first rows lead the whole list (0 = yes)",
         median(QStringLiteral("firstrowsown")) > 0 ? 0 : 1, 0, "");
    Goal("slowest sort, x the plain read", ratio(sortmax), 5);
    Goal("filter box, slowest key, x the plain read", ratio(filtermax), 1.5);
    Goal("filter box, slowest key until the window answers, ms",
         median(QStringLiteral("filteranswer")), 50, "ms");
    Goal("filter box finds the rows (0 = yes)", median(QStringLiteral("filterfound")) > 0 ? 0 : 1,
         0, "");
    Goal("drop-downs, slowest key after the index is complete, ms", offermax, 50, "ms");
    Goal("drop-downs open on their keys (0 = yes)", median(QStringLiteral("offered")) > 0 ? 0 : 1,
         0, "");
    Goal("peak memory added by the register window, MB", added, 150, "MB");
    return AllGoals() == 0 ? 0 : 2;
}
