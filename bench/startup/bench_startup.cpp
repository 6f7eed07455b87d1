// Start-up time of a new process to its first activated main window, and to
// the end of the process: with an empty register and with one of 100,000
// slips, against two reference windows, programs of their own started the
// same way (bench_reference_window: a bare Qt window, and one showing a
// caption), in one run. Prints medians, ratios and the goals.
//
//   bench_startup [runs]        (default 15 runs of each)
//   bench_startup --profile     one start of the program over the register
//                               of the current directory, with the time of
//                               each step (the user's folders not chosen)
//
// Each timed start chooses the user's folders as the program does, with a
// documents folder of the bench's own: the empty register is made in its
// slip folder, the register of 100,000 slips is found in the directory the
// program starts in.

#include "app/LargeBlocks.h"
#include "app/MainU.h"
#include "app/UserFiles.h"
#include "printing/QREPU.h"
#include "register/SlipFile.h"
#include "register/SlipRecord.h"
#include "shell/ActivationWatcher.h"
#include "shell/ApplicationTitle.h"
#include "shell/ItalianTranslations.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Children tell the moment of their first activation on the standard output.
double Now()
{
    // A child prints this reading and the parent subtracts its own from it, which needs a steady
    // clock with one origin for all processes, as on Linux.
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Two pieces split by a tab, the form timeChild looks for. The time is read before printing, so
// the output costs the figure nothing, and the flush sends the line at once although a pipe would
// otherwise hold it back.
void TellActivated()
{
    std::printf("activated\t%.3f\n", Now());
    std::fflush(stdout);
}

// Child: the program as main starts it, done when its first activation has
// run. With a profile it prints how long each step took instead, in ms.
int runProgram(int argc, char** argv, bool profile)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<const char*, double>> steps;
    auto step = [&](const char* name) {
        steps.emplace_back(name, double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
    };
    GiveLargeBlocksBack();
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("ch8bis"));
        QApplication::setApplicationDisplayName(ApplicationTitle());
        step("application object");
        InstallItalianTranslations();
        step("Qt's Italian translations");
        UserFiles files{QString::fromLatin1(SlipFile::DefaultName),
                        QDir::current().filePath(QStringLiteral("Allinea.ini"))};
        if (!profile)
            files = PrepareUserFiles(false);
        step("the user's folders");
        WindowSeams seams;
        seams.settingsPath = files.settingsPath;
        auto mainForm = std::make_unique<TMainFM>(std::move(seams), files.registerPath);
        step("main window, its controls, the register");
        auto reportForm = std::make_unique<TQRFM>();
        step("hidden report form");
        mainForm->setReportForm(reportForm.get());
        mainForm->show();
        while (mainForm->activation().runs() < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        step("first paint and activation");
        if (!profile)
            TellActivated();
        QCoreApplication::processEvents();
        step("idle work after it");
        reportForm.reset();
        step("closing the report form");
        mainForm.reset();
        step("closing the main window");
    }
    step("closing the application object");
    if (profile)
        for (const auto& [name, ms] : steps)
            std::printf("%s\t%.3f\n", name, ms);
    return 0;
}

// SlipFile supplies the path, then the records are written over it raw: they are gathered in
// memory and go out in one write, without passing through SlipFile one by one.
void makeRegister(const QString& dir, int records)
{
    SlipFile file(QDir(dir).filePath(QString::fromLatin1(SlipFile::DefaultName)));
    file.OpenSlipFile();
    QFile raw(file.path());
    raw.open(QIODevice::WriteOnly | QIODevice::Truncate);
    SlipRecord record;
    QByteArray all;
    all.reserve(records * SlipRecordSize);
    for (int i = 0; i < records; ++i) {
        // Records 3, 13, 23 and so on get the star, which makes 10,000 out of 100,000.
        record.setText(SlipField::STATO, i % 10 == 3 ? QStringLiteral("*") : QStringLiteral(" "));
        record.setText(SlipField::NUMERO, QString::number(i));
        record.setText(SlipField::CCNR, QStringLiteral("1234567890"));
        record.setText(SlipField::INTEST1, QStringLiteral("ASSOCIAZIONE PESCATORI DEL LAGO"));
        // The remainder keeps the amount within five digits: record 99998 gets 99998 and record
        // 99999 starts again at 0.
        record.setText(SlipField::IMPORTO, QString::number(i % 99999));
        record.setText(SlipField::CENTES, QStringLiteral("50"));
        all.append(reinterpret_cast<const char*>(record.bytes.data()), SlipRecordSize);
    }
    raw.write(all);
}

// Both figures count from the same moment, taken just before the child is started.
struct Timing
{
    double toActivation = 0; // ms from the start of the process
    double whole = 0;        // ms to the end of the process
};

// Every child in the same environment: the user's documents folder one of
// the bench's own, the guide in the slip folders as an installed program
// finds it.
QProcessEnvironment ChildEnvironment(const QString& userDirs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QDir(userDirs).filePath(QStringLiteral("config")));
    return environment;
}

QString MakeUserDirs(const QString& userDirs, const QString& startFolder)
{
    const QString documents = QDir(userDirs).filePath(QStringLiteral("Documents"));
    const QString slips = QDir(documents).filePath(QStringLiteral("Bollettini"));
    QDir().mkpath(slips);
    QDir().mkpath(QDir(userDirs).filePath(QStringLiteral("config")));
    QFile dirs(QDir(userDirs).filePath(QStringLiteral("config/user-dirs.dirs")));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    for (const QString& folder : {slips, startFolder}) {
        QFile guide(QDir(folder).filePath(QStringLiteral("leggimiprima_CH8_BIS.pdf")));
        guide.open(QIODevice::WriteOnly);
    }
    return slips;
}

Timing timeChild(const QString& program, const QString& mode, const QString& dir,
                 const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(dir);
    child.setStandardErrorFile(QProcess::nullDevice());
    const double start = Now();
    child.start(program, mode.isEmpty() ? QStringList() : QStringList{mode});
    child.waitForFinished(60000);
    Timing timing;
    timing.whole = Now() - start;
    const QList<QByteArray> told = child.readAllStandardOutput().trimmed().split('\t');
    timing.toActivation = told.size() == 2 ? told[1].toDouble() - start : timing.whole;
    return timing;
}

// Sorts its own copy. Needs at least one value; an even count gives the upper of the two middle
// ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--program")
        return runProgram(argc, argv, false);
    if (argc > 1 && QByteArray(argv[1]) == "--profile")
        return runProgram(argc, argv, true);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (!PinToCores())
        return 1;
    const int runs = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : 15;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir empty;
    QTemporaryDir full;
    makeRegister(full.path(), 100000);
    QTemporaryDir userDirs;
    const QString slips = MakeUserDirs(userDirs.path(), full.path());
    const QProcessEnvironment environment = ChildEnvironment(userDirs.path());

    const QString reference = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("bench_reference_window"));
    std::vector<Timing> bare, caption, emptyRegister, fullRegister;
    timeChild(reference, QString(), empty.path(), environment); // warm the caches once
    timeChild(reference, QStringLiteral("--caption"), empty.path(), environment);
    timeChild(self, "--program", full.path(), environment);
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeChild(reference, QString(), empty.path(), environment));
        caption.push_back(
            timeChild(reference, QStringLiteral("--caption"), empty.path(), environment));
        QFile::remove(QDir(slips).filePath(QString::fromLatin1(SlipFile::DefaultName)));
        emptyRegister.push_back(timeChild(self, "--program", empty.path(), environment));
        fullRegister.push_back(timeChild(self, "--program", full.path(), environment));
    }
    auto medianOf = [](const std::vector<Timing>& timings, double Timing::*part) {
        std::vector<double> values;
        for (const Timing& timing : timings)
            values.push_back(timing.*part);
        return median(values);
    };
    std::printf("start-up of a process, platform %s, median of %d runs\n",
                qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("                                 to the first activation     whole process\n");
    const std::pair<const char*, const std::vector<Timing>*> rows[] = {
        {"bare Qt window          ", &bare},
        {"window with a caption   ", &caption},
        {"program, empty register ", &emptyRegister},
        {"program, 100,000 slips  ", &fullRegister},
    };
    const double bareActive = medianOf(bare, &Timing::toActivation);
    const double bareWhole = medianOf(bare, &Timing::whole);
    for (const auto& [name, timings] : rows) {
        const double active = medianOf(*timings, &Timing::toActivation);
        const double whole = medianOf(*timings, &Timing::whole);
        std::printf("  %s   %8.1f ms  %.2fx        %8.1f ms  %.2fx\n", name, active,
                    active / bareActive, whole, whole / bareWhole);
    }
    const double program = medianOf(emptyRegister, &Timing::toActivation);
    Goal("empty register, to the first activation, x the captioned window",
         program / medianOf(caption, &Timing::toActivation), 1.3);
    Goal("empty register, to the first activation, x the bare window", program / bareActive, 1.8);
    return AllGoals() == 0 ? 0 : 2;
}
