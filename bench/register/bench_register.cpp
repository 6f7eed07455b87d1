// Times listing and loading on a register of a million slips against a plain
// read of the same file, and shows what the list adds to the program's memory.
//
//   bench_register [records] [repetitions]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/MainU.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "register/SlipRecord.h"
#include "shell/FailureGuard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

constexpr qint64 BlockBytes = 1 << 20;

// Peak resident memory of this process so far, in megabytes.
double PeakMegabytes()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#else
    return 0.0;
#endif
}

double MedianMs(int repetitions, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Every record filled as a real slip would be; every seventh one deleted.
bool BuildRegister(const QString& path, qint64 records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    SlipRecord slip;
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
    QByteArray block;
    block.reserve(BlockBytes + SlipRecordSize);
    for (qint64 i = 0; i < records; ++i) {
        slip.setText(SlipField::STATO, i % 7 == 3 ? QStringLiteral("*") : QStringLiteral(" "));
        slip.setText(SlipField::NUMERO, QString::number(i));
        slip.setText(SlipField::CCNR, QString::number(10000000 + i));
        block.append(reinterpret_cast<const char*>(slip.bytes.data()), SlipRecordSize);
        if (block.size() >= BlockBytes || i + 1 == records) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return file.flush();
}

// The same file read from start to end in 1 MB blocks, counting the deleted.
qint64 PlainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    std::vector<char> block(std::size_t(BlockBytes / SlipRecordSize * SlipRecordSize));
    qint64 deleted = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), qint64(block.size()));
        if (got <= 0)
            break;
        for (qint64 at = 0; at + SlipRecordSize <= got; at += SlipRecordSize)
            deleted += block[std::size_t(at) + 1] == '*';
    }
    return deleted;
}

// The program as started, over a register, with a failure ending the run.
std::unique_ptr<TMainFM> StartWindow(const QString& dir)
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
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    return window;
}

void Mostra(TMainFM& window)
{
    window.MostraBtn->click();
    QCoreApplication::processEvents(); // the view lays out and paints its lines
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

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--empty"))
        return EmptyRun();

    const qint64 records = args.size() > 1 ? args[1].toLongLong() : 1000000;
    const int repetitions = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

    QProcess empty;
    empty.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty")});
    empty.waitForFinished(-1);
    const double baseline = QString::fromLatin1(empty.readAllStandardOutput()).trimmed().toDouble();

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("salvatox1.dati"));
    QElapsedTimer building;
    building.start();
    if (!BuildRegister(path, records)) {
        std::fprintf(stderr, "cannot build the register in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("register: %lld records (%lld deleted), %.0f MB, built in %.0f ms\n", records,
                PlainRead(path), double(records * SlipRecordSize) / 1e6,
                double(building.elapsed()));
    std::printf("repetitions: %d, medians shown\n\n", repetitions);

    PlainRead(path); // the file in the system's cache for every timing alike
    const double plain = MedianMs(repetitions, [&] { PlainRead(path); });

    auto window = StartWindow(dir.path()); // the activation lists once
    const int lines = window->ListModel->rowCount();
    const double mostra = MedianMs(repetitions, [&] { Mostra(*window); });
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
    std::printf("%-28s %9.1f ms\n", "plain read (1 MB blocks)", plain);
    std::printf("%-28s %9.1f ms  %5.2f x plain   (%d lines)\n", "MOSTRA", mostra, ratio(mostra),
                lines);
    std::printf("%-28s %9.1f ms  %5.2f x plain   (%s)\n", "load of the last line", load,
                ratio(load), loaded ? "loaded" : "NOT LOADED");
    std::printf("\npeak memory: empty program %.1f MB, after MOSTRA %.1f MB, added %.1f MB\n",
                baseline, listed, listed - baseline);
    std::printf("targets: MOSTRA and load within 2 x plain, MOSTRA adding at most 64 MB: %s\n",
                ratio(mostra) <= 2.0 && ratio(load) <= 2.0 && listed - baseline <= 64.0
                    ? "met"
                    : "NOT met");
    return 0;
}
