// Times listing and loading on a register of a million slips against a plain
// read of the same file, and shows what the list adds to the program's memory;
// the processor time of the program started over it until it is idle (the
// list laid out, the drop-downs' index read) against a `cat` of the file, and
// the longest the window waits from its start until then.
// With --huge (or CH8BIS_BENCH_HUGE=1) it also starts the program over a
// register of ten million records (3.3 GB, built in a temporary folder).
//
//   bench_register [records] [repetitions] [--huge]
//   bench_register --make DIR [records]   writes the register alone, to profile on
//   bench_register --open DIR             one start over DIR's register
//   bench_register --waits DIR            the same, for its longest wait
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/LargeBlocks.h"
#include "app/MainU.h"
#include "app/PartyDropDown.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "register/SlipFile.h"
#include "register/SlipRecord.h"
#include "search/PartyIndexFile.h"
#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Every record filled as a real slip would be; every seventh one deleted.
bool BuildRegister(const QString& path, qint64 records)
{
    return WriteRegister(path, records, [](qint64 i, SlipRecord& slip) {
        if (i == 0) {
            slip.setText(SlipField::ESEG1, QStringLiteral("Mario Rossi"));
            slip.setText(SlipField::ESEG2, QStringLiteral("presso Bianchi"));
            slip.setText(SlipField::INTEST1, QStringLiteral("Comune di Torino"));
            slip.setText(SlipField::INTEST2, QStringLiteral("Servizio Tributi"));
            slip.setText(SlipField::VIA, QStringLiteral("Via Po 12"));
            slip.setText(SlipField::CAP, QStringLiteral("10123"));
            slip.setText(SlipField::LOCAL, QStringLiteral("Torino"));
            slip.setText(SlipField::CAUSAL1, QStringLiteral("Tassa rifiuti anno 2024"));
            slip.setText(SlipField::CAUSAL2, QStringLiteral("Rata unica"));
            slip.setText(SlipField::IMPORTO, QStringLiteral("1180"));
            slip.setText(SlipField::CENTES, QStringLiteral("50"));
            slip.setText(SlipField::IMPLETT, QStringLiteral("#MILLECENTOOTTANTA/50#"));
        }
        slip.setText(SlipField::STATO, i % 7 == 3 ? QStringLiteral("*") : QStringLiteral(" "));
        slip.setText(SlipField::NUMERO, QString::number(i));
        slip.setText(SlipField::CCNR, QString::number(10000000 + i));
    });
}

// The program as started, over a register, with a failure ending the run;
// shown and asked for the focus, its events not yet handled.
std::unique_ptr<TMainFM> ShowWindow(const QString& dir)
{
    WindowSeams seams;
    seams.endApplication = [] {};
    seams.settingsPath = QDir(dir).filePath(QStringLiteral("Allinea.ini"));
    auto window = std::make_unique<TMainFM>(std::move(seams),
                                            QDir(dir).filePath(QStringLiteral("salvatox1.dati")));
    InstallFailureHandler([](QObject*, const std::exception& failure) {
        std::fprintf(stderr, "failure: %s\n", failure.what());
        std::exit(1);
    });
    window->show();
    window->activateWindow();
    return window;
}

std::unique_ptr<TMainFM> StartWindow(const QString& dir)
{
    auto window = ShowWindow(dir);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return window;
}

void Mostra(TMainFM& window)
{
    window.MostraBtn->click();
    QCoreApplication::processEvents(); // the view lays out and paints its first lines
}

// Every line laid out: the list scrolls to its end.
bool ListComplete(TMainFM& window)
{
    if (window.listing())
        return false; // its first lines alone yet
    const QScrollBar* bar = window.ListBox1->verticalScrollBar();
    const int rows = window.ListModel->rowCount();
    return window.ListBox1->verticalScrollMode() == QAbstractItemView::ScrollPerItem
               ? bar->maximum() + bar->pageStep() >= rows - 1
               : bar->maximum() + bar->pageStep() >= (rows - 1) * SlipListModel::LineHeight;
}

// Until `done`, waiting in the event loop as the program waits for its
// events, so that the processor time counted is the program's own and not
// that of a loop asking over and over; a slow tick wakes it should `done`
// turn true without an event.
void WaitFor(const std::function<bool()>& done)
{
    QTimer tick;
    tick.start(20);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void UntilListComplete(TMainFM& window)
{
    WaitFor([&] { return ListComplete(window); });
}

// Events are handled again: a queued call comes back.
void UntilAnswering()
{
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    WaitFor([&] { return answered; });
}

// User and system time of this process, or of its children waited for, in ms.
double ProcessorMs(int who)
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
#else
    return 0;
#endif
}

// Processor time of `cat` copying the file to nowhere.
double CatMs(const QString& path)
{
    const double before = ProcessorMs(RUSAGE_CHILDREN);
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(-1);
    return ProcessorMs(RUSAGE_CHILDREN) - before;
}

// The register as it lies between two days of work: still for long enough
// that the program keeps its drop-downs' index beside it.
void UntilStill(const QString& path)
{
    while (!PartyIndexFile::StillWhenStamped(path))
        QThread::msleep(100);
}

// Peak memory of the program listing an empty register: the baseline.
int EmptyRun()
{
    QTemporaryDir dir;
    auto window = StartWindow(dir.path());
    Mostra(*window);
    std::printf("%.1f\n", PeakMegabytes());
    return 0;
}

// The program started over the register in dir, as the user starts it: the
// time until its first activation has listed the register and it answers,
// the time until the whole list is laid out, the peak memory and the lines.
int OpenRun(const QString& dir)
{
    QElapsedTimer clock;
    clock.start();
    auto window = ShowWindow(dir);
    WaitFor([&] { return window->activation().runs() >= 1; });
    UntilAnswering();
    const double answering = double(clock.nsecsElapsed()) / 1e6;
    UntilListComplete(*window);
    const double complete = double(clock.nsecsElapsed()) / 1e6;
    WaitFor([&] { return window->partiesComplete(); });
    std::printf("%.1f %.1f %.1f %d %.1f\n", answering, complete, PeakMegabytes(),
                window->ListModel->rowCount(), ProcessorMs(RUSAGE_SELF));
    return 0;
}

// The program started over the register in dir until its list is complete
// and it is idle: the longest its window kept from its events meanwhile, as
// the lateness of a timer of a few milliseconds, at most. Apart from the
// other starts, whose processor time the timer would add to.
int WaitsRun(const QString& dir)
{
    constexpr int Tick = 4;
    auto window = ShowWindow(dir);
    QElapsedTimer gap;
    gap.start();
    double latest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        latest = std::max(latest, double(gap.nsecsElapsed()) / 1e6 - Tick);
        gap.start();
    });
    tick.start(Tick);
    WaitFor([&] { return window->activation().runs() >= 1; });
    UntilAnswering();
    UntilListComplete(*window);
    WaitFor([&] { return window->partiesComplete(); });
    std::printf("%.1f\n", std::max(latest, double(gap.nsecsElapsed()) / 1e6 - Tick));
    return 0;
}

// The median of that over a few starts, in ms.
double LongestStartWait(const QString& dir, int repetitions)
{
    std::vector<double> waits;
    for (int i = 0; i < repetitions; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--waits"), dir});
        child.waitForFinished(-1);
        waits.push_back(QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble());
    }
    return Median(waits);
}

struct Opened
{
    double answering = 0;
    double complete = 0;
    double peak = 0;
    int lines = 0;
    double processor = 0; // ms of user and system time until idle
};

Opened OpenInChild(const QString& dir)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), dir});
    child.waitForFinished(-1);
    const QStringList parts =
        QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    Opened opened;
    if (parts.size() == 5)
        opened = {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toInt(),
                  parts[4].toDouble()};
    return opened;
}

// Ten million records: the program opens, lists and answers within twice a
// plain read of the file, growing by at most 100 MB over the empty program.
bool HugeRegister(double baseline, int repetitions)
{
    constexpr qint64 Records = 10000000;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("salvatox1.dati"));
    QElapsedTimer building;
    building.start();
    if (!BuildRegister(path, Records)) {
        std::fprintf(stderr, "cannot build the register in %s\n", qPrintable(dir.path()));
        return false;
    }
    std::printf("\nregister: %lld records, %.1f GB, built in %.0f s\n", Records,
                double(Records * SlipRecordSize) / 1e9, double(building.elapsed()) / 1000);
    PlainRead(path);
    const double plain = MedianMs(repetitions, [&] { PlainRead(path); });
    // The first start reads the drop-downs' index anew and keeps it; the
    // later ones start from it, as the user's every day does.
    UntilStill(path);
    QFile::remove(PartyIndexFile::PathFor(path));
    const Opened first = OpenInChild(dir.path());
    const bool kept = QFile::exists(PartyIndexFile::PathFor(path));
    std::vector<Opened> runs;
    for (int i = 0; i < repetitions; ++i)
        runs.push_back(OpenInChild(dir.path()));
    std::sort(runs.begin(), runs.end(),
              [](const Opened& a, const Opened& b) { return a.answering < b.answering; });
    const double wait = LongestStartWait(dir.path(), repetitions);
    const Opened median = runs[runs.size() / 2];
    std::printf("%-36s %9.1f ms\n", "plain read (1 MB blocks)", plain);
    std::printf("%-36s %9.1f ms  %5.2f x plain   (%d lines)\n", "start-up until the window answers",
                median.answering, median.answering / plain, median.lines);
    std::printf("%-36s %9.1f ms  %5.2f x plain\n", "start-up until the list is complete",
                median.complete, median.complete / plain);
    std::printf("peak memory %.1f MB, added %.1f MB over the empty program\n", median.peak,
                median.peak - baseline);
    std::printf("first start, the drop-downs' index read anew%s: until the window answers "
                "%.1f ms, peak memory added %.1f MB, processor time until idle %.1f ms (later "
                "starts %.1f ms)\n",
                kept ? " and kept" : " (NOT KEPT)", first.answering, first.peak - baseline,
                first.processor, median.processor);
    std::printf("longest wait of the window from its start until the list is complete and it "
                "is idle: %.1f ms\n",
                wait);
    Goal("10,000,000: start-up until the window answers, x the plain read",
         median.answering / plain, 2);
    Goal("10,000,000: start-up, longest wait of the window, ms", wait, 50, "ms");
    Goal("10,000,000: first start, memory once idle over the empty program, MB",
         first.peak - baseline, 100, "MB");
    return Goal("10,000,000: memory once idle over the empty program, MB", median.peak - baseline,
                100, "MB");
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GiveLargeBlocksBack(); // as the program starts
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 1 || !args[1].startsWith(QLatin1String("--")) ||
        args[1] == QLatin1String("--huge"))
        if (!PinToCores())
            return 1;
    if (args.size() > 1 && args[1] == QLatin1String("--empty"))
        return EmptyRun();
    if (args.size() > 2 && args[1] == QLatin1String("--open"))
        return OpenRun(args[2]);
    if (args.size() > 2 && args[1] == QLatin1String("--waits"))
        return WaitsRun(args[2]);
    if (args.size() > 2 && args[1] == QLatin1String("--make"))
        return BuildRegister(QDir(args[2]).filePath(QStringLiteral("salvatox1.dati")),
                             args.size() > 3 ? args[3].toLongLong() : 1000000)
                   ? 0
                   : 1;

    QStringList numbers = args.mid(1);
    const bool huge = numbers.removeAll(QStringLiteral("--huge")) > 0 ||
                      qEnvironmentVariable("CH8BIS_BENCH_HUGE") == QLatin1String("1");
    const qint64 records = numbers.size() > 0 ? numbers[0].toLongLong() : 1000000;
    const int repetitions = numbers.size() > 1 ? std::max(1, numbers[1].toInt()) : 5;

    QProcess empty;
    empty.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty")});
    empty.waitForFinished(-1);
    const double baseline = QString::fromLatin1(empty.readAllStandardOutput()).trimmed().toDouble();

    QTemporaryDir dir;
    const QString path = BuildAnnouncedRegister(dir, records, BuildRegister);
    if (path.isEmpty())
        return 1;
    std::printf("repetitions: %d, medians shown\n\n", repetitions);

    PlainRead(path); // the file in the system's cache for every timing alike
    const double plain = MedianMs(repetitions, [&] { PlainRead(path); });

    // The program started over the register until idle, against cat.
    // Started before the drop-downs' index was ever kept: it is read anew.
    UntilStill(path);
    std::vector<double> firstProcessor;
    for (int i = 0; i < repetitions; ++i) {
        QFile::remove(PartyIndexFile::PathFor(path));
        firstProcessor.push_back(OpenInChild(dir.path()).processor);
    }
    const bool kept = QFile::exists(PartyIndexFile::PathFor(path));
    // Then every day: from the index the last start kept. The empty
    // program's the same way, for what Qt and the window cost alone.
    std::vector<double> cat;
    std::vector<double> processor;
    std::vector<double> emptyProcessor;
    QTemporaryDir emptyDir;
    for (int i = 0; i < repetitions; ++i) {
        cat.push_back(CatMs(path));
        processor.push_back(OpenInChild(dir.path()).processor);
        emptyProcessor.push_back(OpenInChild(emptyDir.path()).processor);
    }
    const double catMs = Median(cat);
    const double idleMs = Median(processor);
    const double emptyIdleMs = Median(emptyProcessor);
    // What no start can do without: the mark of every record read, as the
    // list reads it, with every thread's time.
    std::vector<double> marks;
    for (int i = 0; i < repetitions; ++i) {
        SlipFile file(path);
        file.OpenSlipFile();
        SlipRuns live;
        const double before = ProcessorMs(RUSAGE_SELF);
        file.LiveSlips(live, SlipFile::Buffer::Untouched);
        marks.push_back(ProcessorMs(RUSAGE_SELF) - before);
    }
    const double marksMs = Median(marks);
    const double startWait = LongestStartWait(dir.path(), repetitions);

    // As the user does: MOSTRA right after the start, the index still read.
    auto window = StartWindow(dir.path()); // the activation lists once
    const int lines = window->ListModel->rowCount();
    const double mostra = MedianMs(repetitions, [&] { Mostra(*window); });
    const double complete = MedianMs(repetitions, [&] {
        Mostra(*window);
        UntilListComplete(*window);
    });
    const double listed = PeakMegabytes();

    // The last line chosen as the user would, through the list's selection.
    QListView* list = window->ListBox1;
    const QModelIndex last = window->ListModel->index(window->ListModel->rowCount() - 1);
    const double load = MedianMs(repetitions, [&] {
        list->selectionModel()->clearSelection();
        list->selectionModel()->select(last, QItemSelectionModel::ClearAndSelect);
    });
    const bool loaded = window->CCNR->text() == QString::number(10000000 + records - 1) ||
                        window->CCNR->text() == QString::number(10000000 + records - 2);

    auto ratio = [plain](double ms) { return plain > 0 ? ms / plain : 0.0; };
    std::printf("%-36s %9.1f ms\n", "plain read (1 MB blocks)", plain);
    std::printf("%-36s %9.1f ms  %5.2f x plain   (%d lines)\n", "MOSTRA, first lines shown", mostra,
                ratio(mostra), lines);
    std::printf("%-36s %9.1f ms  %5.2f x plain\n", "MOSTRA, whole list laid out", complete,
                ratio(complete));
    std::printf("%-36s %9.2f ms  %5.2f x plain   (%s)\n", "load of the last line", load,
                ratio(load), loaded ? "loaded" : "NOT LOADED");
    std::printf("\npeak memory: empty program %.1f MB, after MOSTRA %.1f MB, added %.1f MB\n",
                baseline, listed, listed - baseline);
    std::printf("processor time until idle: the program started over it %.1f ms (%.1f ms at a "
                "first start, the drop-downs' index read anew%s), the empty program %.1f ms, cat "
                "of the file %.1f ms\n",
                idleMs, Median(firstProcessor), kept ? " and kept" : ", NOT KEPT", emptyIdleMs,
                catMs);
    std::printf("  of which the register's: %.1f ms over the empty program (%.2f x cat); every "
                "record's mark read, as the list reads them, %.1f ms (%.2f x cat)\n",
                idleMs - emptyIdleMs, catMs > 0 ? (idleMs - emptyIdleMs) / catMs : 0, marksMs,
                catMs > 0 ? marksMs / catMs : 0);
    std::printf("longest wait of the window from its start until the list is complete and it "
                "is idle: %.1f ms\n",
                startWait);
    Goal("MOSTRA, first lines, x the plain read", ratio(mostra), 1.2);
    Goal("start-up, longest wait of the window, ms", startWait, 50, "ms");
    Goal("load of the last line, x the plain read", ratio(load), 1.3);
    Goal("memory added by MOSTRA, MB", listed - baseline, 64, "MB");
    Goal("start-up until idle, processor time x that of cat", catMs > 0 ? idleMs / catMs : 0, 2);
    if (huge)
        HugeRegister(baseline, std::min(repetitions, 3));
    return AllGoals() == 0 ? 0 : 2;
}
