// Times the spreadsheets and the history against baselines measured in the
// same run:
//  - export of a register of a million slips, with their dates, to a file as
//    the register window writes it, against a plain read of the register;
//    with its parts (the dates read, the same bytes alone copied to a file)
//    and the sync of the file to the disk apart, then the total with it;
//    and the same slips exported in another column's order;
//  - the register window opened with the dates of a million slips against
//    the same plain read, until its first rows are drawn; its close apart;
//  - the export as the window's button does it, and the longest its events
//    wait on the way;
//  - import of 100,000 rows, in a program of its own, against the sqlite3
//    shell's .import of the same file, with its parts, its peak memory and
//    the longest wait of the window's events,
//    then the peak memory of the import of a million rows (with
//    CH8BIS_BENCH_SALVA=1 also 100,000 record writes as SALVA does them).
//
//   bench_exchange [records] [import rows] [repetitions]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/BackupFlow.h"
#include "app/ImportPreviewDialog.h"
#include "app/RegisterWindow.h"
#include "BenchSupport.h"
#include "exchange/DateText.h"
#include "exchange/ImportPlan.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipCsvWriter.h"
#include "exchange/SlipExport.h"
#include "exchange/SlipImport.h"
#include "history/ImportHistoryWriter.h"
#include "history/SlipDatesIndex.h"
#include "history/SlipHistory.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "search/RegisterParts.h"
#include "shell/MessageDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

SlipRecord Slip(qint64 i)
{
    SlipRecord slip;
    slip.setText(SlipField::STATO, QStringLiteral(" "));
    slip.setText(SlipField::NUMERO, QString::number(i));
    slip.setText(SlipField::ESEG1, QStringLiteral("Mario Rossi"));
    slip.setText(SlipField::INTEST1, QStringLiteral("Comune di Torino"));
    slip.setText(SlipField::INTEST2, QStringLiteral("Servizio Tributi"));
    slip.setText(SlipField::VIA, QStringLiteral("Via Po 12"));
    slip.setText(SlipField::CAP, QStringLiteral("10123"));
    slip.setText(SlipField::LOCAL, QStringLiteral("Torino"));
    slip.setText(SlipField::CAUSAL1, QStringLiteral("Tassa rifiuti; rata \"unica\""));
    slip.setText(SlipField::CCNR, QString::number(10000000 + i));
    slip.setText(SlipField::IMPORTO, QStringLiteral("1180"));
    slip.setText(SlipField::CENTES, QStringLiteral("50"));
    slip.setText(SlipField::IMPLETT, QStringLiteral("#MILLECENTOOTTANTA/50#"));
    return slip;
}

bool BuildRegister(const QString& path, qint64 records)
{
    return WriteRegister(path, records, [](qint64 i, SlipRecord& slip) { slip = Slip(i); });
}

// Every slip saved once and printed once, in batches as an import writes them.
bool BuildHistory(const QString& registerPath, qint64 records)
{
    SlipHistory history(registerPath);
    const qint64 batch = 10000;
    for (qint64 first = 0; first < records; first += batch) {
        QList<SlipRecord> slips;
        for (qint64 i = first; i < std::min(records, first + batch); ++i)
            slips.append(Slip(i));
        if (!history.recordImport(first, slips, QStringLiteral("bench.csv")))
            return false;
    }
    return history.recordPrint(0, nullptr, QStringLiteral("x"), 1, PrintKind::Pdf);
}

QByteArray ImportFile(qint64 rows)
{
    QByteArray csv = SlipCsvWriter::header();
    for (qint64 i = 0; i < rows; ++i)
        SlipCsvWriter::appendRow(csv, Slip(i), QString(), QString());
    return csv;
}

// A long search runs off the window's thread: its rows drawn once it ends.
void UntilSearched(const RegisterWindow& window)
{
    while (window.searching())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QCoreApplication::processEvents();
}

// The export road as the user takes it: "Esporta CSV..." in the register
// window over every slip, with their dates, until the notice of the end
// (the file synced and in its place).
// A timer ticking every millisecond on the window's thread gives the
// longest the window's events waited on the way.
struct ExportRoad
{
    double total = 0;
    double longestWait = 0;
    bool told = false; // the notice said the slips were exported
};

ExportRoad TimeExportRoad(SlipFile& file, const QString& csvPath)
{
    RegisterWindow window(file, QString());
    window.show();
    QCoreApplication::processEvents();
    UntilSearched(window);
    QElapsedTimer waited;
    waited.start();
    while (window.table()->model()->index(0, 9).data().toString().isEmpty() &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // A second's look at the rows before the button, as a user takes: the
    // window's own work after its first rows is not the export's.
    waited.start();
    while (waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.ChooseFile = [&](QWidget*, bool, const QString&) { return csvPath; };
    Dialogs::clearHistory();
    Dialogs::queueAnswer(DialogAnswer::Ok);
    ExportRoad road;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        road.longestWait = std::max(road.longestWait, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
    });
    tick.start(1);
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    window.findChild<QPushButton*>(QStringLiteral("EsportaBtn"))->click();
    road.longestWait = std::max(road.longestWait, double(sinceTick.nsecsElapsed()) / 1e6);
    road.total = double(clock.nsecsElapsed()) / 1e6;
    road.told = !Dialogs::history().isEmpty() &&
                Dialogs::history().back().text.startsWith(QStringLiteral("Esportati"));
    Dialogs::clearQueue();
    return road;
}

QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The longest the window's event loop went without turning, from now on:
// a timer due every millisecond, and the longest time between its turns.
class LoopWaits
{
public:
    LoopWaits()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.nsecsElapsed());
            since_.start();
        });
        since_.start();
        timer_.start(1);
    }
    double longestMs() const { return double(std::max(longest_, since_.nsecsElapsed())) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// Child: the import of a file into a register, as the program does it,
// its preview shown on the way; prints the time, the peak memory over that
// before it, the slips added, and the time of its parts: the file read,
// held against the register and shown, the slips written, the history
// written; and the longest the window's events waited on the way.
int ImportRun(const QString& csvPath, const QString& registerPath)
{
    const double before = CurrentMegabytes();
    QElapsedTimer clock;
    clock.start();
    LoopWaits waits;
    SlipFile target(registerPath);
    target.OpenSlipFile();
    SlipHistory importHistory(registerPath);
    RegisterReader reader(registerPath);
    ImportPlan plan;
    RunWithProgress(nullptr, QStringLiteral("Lettura del file..."),
                    [&] { plan = PlanImportFile(csvPath); });
    RestoreLostZeros(plan, reader);
    MarkSlipsInRegister(plan, reader);
    // The preview shown, its rows without problems taken as they start.
    QList<qint32> rows;
    {
        ImportPreviewDialog preview(plan, csvPath);
        preview.show();
        QCoreApplication::processEvents();
        rows = preview.included();
    }
    if (!LinesAddedSince(plan, rows, reader).isEmpty())
        return 1;
    const qint64 planned = clock.nsecsElapsed();
    // The history written beside, as ImportFlow writes it; what the road
    // waited for it is the history's part.
    qint64 historyTime = 0;
    const auto turn = [] { QCoreApplication::processEvents(); };
    ImportHistoryWriter history(importHistory, QStringLiteral("bench.csv"));
    const auto timed = [&](const std::function<void()>& wait) {
        QElapsedTimer waited;
        waited.start();
        wait();
        historyTime += waited.nsecsElapsed();
    };
    const qint64 added =
        AppendImportedSlips(
            target, plan.rows, rows,
            [&](qint64 first, const QList<SlipRecord>& written) {
                history.add(first, written);
                timed([&] { history.waitBelow(ImportHistoryWriter::MostWaiting, turn); });
            },
            // as the modal progress dialog's steps do
            [](qint64) {
                QCoreApplication::processEvents();
                return true;
            })
            .added;
    timed([&] { history.finish(turn); });
    const qint64 total = clock.nsecsElapsed();
    std::printf("%.1f %.1f %lld %.1f %.1f %.1f %.1f\n", double(total) / 1e6,
                PeakMegabytes() - before, added, double(planned) / 1e6,
                double(total - planned - historyTime) / 1e6, double(historyTime) / 1e6,
                waits.longestMs());
    return 0;
}

// The import in a program of its own, into a new register.
std::vector<double> ImportChild(const QString& csvPath, const QString& registerPath)
{
    QFile::remove(registerPath);
    QFile::remove(SlipHistory::PathFor(registerPath));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--import"), csvPath, registerPath});
    child.waitForFinished(-1);
    std::vector<double> figures;
    for (const QByteArray& part : child.readAllStandardOutput().simplified().split(' '))
        figures.push_back(part.toDouble());
    if (figures.size() != 7)
        figures.clear();
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 3 && args[1] == QLatin1String("--import"))
        return ImportRun(args[2], args[3]);
    if (!PinToCores())
        return 1;
    const qint64 records = args.size() > 1 ? args[1].toLongLong() : 1000000;
    const qint64 importRows = args.size() > 2 ? args[2].toLongLong() : 100000;
    const int repetitions = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("salvatox1.dati"));
    QElapsedTimer building;
    building.start();
    if (!BuildRegister(path, records) || !BuildHistory(path, records)) {
        std::fprintf(stderr, "cannot build the register in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("register: %lld records with their history, built in %.0f ms\n", records,
                double(building.elapsed()));
    std::printf("repetitions: %d, medians shown\n\n", repetitions);

    PlainRead(path);
    const double plain = MedianMs(repetitions, [&] { PlainRead(path); });
    auto ratio = [](double ms, double base) { return base > 0 ? ms / base : 0.0; };

    // Export of every slip with its dates as the register window writes it:
    // the dates the window read when it opened, copied as the export takes
    // them (their reading is timed apart below), then the rows written
    // through a QSaveFile,
    // timed until the last byte is handed to the system (in its page cache,
    // as for any program that writes a file). The commit then syncs the file
    // to the disk and puts it in place of the name: that is the disk's work,
    // not the export's, and varies from one device to the next, so it is
    // timed apart. Each repetition writes a new file, as an export under
    // the day's name does; the previous one is removed outside the clock.
    RegisterReader reader(path);
    std::vector<qint64> all(static_cast<std::size_t>(records));
    std::iota(all.begin(), all.end(), qint64(0));
    SlipHistory history(path);
    SlipDatesIndex windowDates; // as the register window holds them
    windowDates.load(history);
    const QString csvPath = QDir(dir.path()).filePath(QStringLiteral("bollettini.csv"));
    std::vector<double> toFile;
    std::vector<double> syncs;
    std::vector<double> synced;
    bool exportFailed = false;
    for (int i = 0; i < repetitions; ++i) {
        QFile::remove(csvPath);
        QElapsedTimer clock;
        clock.start();
        const SlipDatesIndex dates = windowDates;
        QSaveFile out(csvPath);
        exportFailed = !out.open(QIODevice::WriteOnly) || exportFailed;
        ExportSlips(reader, all, &dates, out);
        exportFailed = !out.flush() || exportFailed;
        const qint64 written = clock.nsecsElapsed();
        exportFailed = !out.commit() || exportFailed;
        const qint64 committed = clock.nsecsElapsed();
        toFile.push_back(double(written) / 1e6);
        syncs.push_back(double(committed - written) / 1e6);
        synced.push_back(double(committed) / 1e6);
    }
    // The same slips in the order of a table sorted by another column, one
    // unrelated to their places in the file: to a file, not synced.
    std::vector<qint64> shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261222));
    const double exportedShuffled = MedianMs(repetitions, [&] {
        const SlipDatesIndex dates = windowDates;
        QSaveFile out(csvPath);
        exportFailed = !out.open(QIODevice::WriteOnly) || exportFailed;
        ExportSlips(reader, shuffled, &dates, out);
        exportFailed = !out.flush() || exportFailed;
        out.cancelWriting();
    });
    const double exported = Median(toFile);
    const double sync = Median(syncs);
    const double exportedSynced = Median(synced);
    // Its parts: the dates read from the history as the window opens, and the
    // CSV's bytes alone
    // copied from memory to a new file on the same disk, a megabyte at a
    // time and not synced, as dd copies them: what writing the file costs
    // whatever program writes it.
    const double datesRead = MedianMs(repetitions, [&] {
        SlipDatesIndex dates;
        dates.load(history);
    });
    // The history above dates every slip in the same minute; a real one holds
    // a date of its own for each slip, saved minutes apart over years and
    // printed days later: the texts of those dates, made in as many parts at
    // once as the export makes its rows in.
    const int dateParts = RegisterParts::partsInOrderFor(records);
    std::vector<std::size_t> dateBytes(std::size_t(dateParts), 0);
    const double spreadDates = MedianMs(repetitions, [&] {
        RegisterParts::runEach(dateParts, [&](int k) {
            DateText savedText;
            DateText printedText;
            const qint64 start =
                QDateTime(QDate(2017, 1, 2), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();
            std::size_t bytes = 0;
            for (qint64 i = k * records / dateParts; i < (k + 1) * records / dateParts; ++i) {
                const qint64 saved = start + i * 317; // ten years for a million slips
                bytes += std::size_t(savedText.of(saved).size());
                bytes += std::size_t(printedText.of(saved + 2 * 86400 + (i % 7) * 3600).size());
            }
            dateBytes[std::size_t(k)] = bytes;
        });
    });
    const QByteArray exportedCsv = BytesOf(csvPath);
    const qint64 exportBytes = exportedCsv.size();
    const QString copyPath = QDir(dir.path()).filePath(QStringLiteral("copia.csv"));
    std::vector<double> copies;
    for (int i = 0; i < repetitions; ++i) {
        QFile::remove(copyPath);
        QElapsedTimer clock;
        clock.start();
        QFile copy(copyPath);
        exportFailed = !copy.open(QIODevice::WriteOnly) || exportFailed;
        for (qint64 at = 0; at < exportBytes; at += BenchBlockBytes)
            copy.write(exportedCsv.constData() + at, std::min(BenchBlockBytes, exportBytes - at));
        copy.close();
        copies.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double bytesAlone = Median(copies);
    QFile::remove(copyPath);
    QFile::remove(csvPath);

    // The register window opened, its first rows drawn with their dates;
    // closed outside that clock, and the close timed on its own: closing
    // must not keep the user waiting either.
    SlipFile file(path);
    file.OpenSlipFile();
    bool datesShown = false;
    std::vector<double> closes;
    const auto opened = [&](bool withDates) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer clock;
            clock.start();
            auto w = std::make_unique<RegisterWindow>(file, QString());
            w->show();
            QCoreApplication::processEvents();
            UntilSearched(*w);
            if (withDates)
                datesShown = !w->table()->model()->index(0, 9).data().toString().isEmpty();
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            w.reset();
            closes.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        return Median(times);
    };
    const double window = opened(true);
    // The same window without a history: what the dates add.
    const QString storico = SlipHistory::PathFor(path);
    QFile::rename(storico, storico + QStringLiteral(".aside"));
    const double bareWindow = opened(false);
    QFile::rename(storico + QStringLiteral(".aside"), storico);
    std::vector<ExportRoad> roads;
    for (int i = 0; i < repetitions; ++i) {
        QFile::remove(csvPath);
        roads.push_back(TimeExportRoad(file, csvPath));
    }
    QFile::remove(csvPath);
    const auto longest =
        std::max_element(roads.begin(), roads.end(), [](const auto& a, const auto& b) {
            return a.longestWait < b.longestWait;
        });
    const bool roadsTold =
        std::all_of(roads.begin(), roads.end(), [](const ExportRoad& road) { return road.told; });
    file.CloseSlipFile();

    std::printf("%-34s %9.1f ms\n", "plain read (1 MB blocks)", plain);
    std::printf("%-34s %9.1f ms  %5.2f x plain   (%.0f MB of CSV%s)\n",
                "export with dates, to a file", exported, ratio(exported, plain),
                double(exportBytes) / 1e6, exportFailed ? ", FAILED" : "");
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "  the dates read, as window opens", datesRead,
                ratio(datesRead, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain   (in %d parts, %zu bytes)\n",
                "  2,000,000 dates over ten years", spreadDates, ratio(spreadDates, plain),
                dateParts, std::accumulate(dateBytes.begin(), dateBytes.end(), std::size_t(0)));
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "  the CSV's bytes alone to a file", bytesAlone,
                ratio(bytesAlone, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "then synced and put in its place", sync,
                ratio(sync, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "export to a file, saved and synced",
                exportedSynced, ratio(exportedSynced, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "export sorted by another column",
                exportedShuffled, ratio(exportedShuffled, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain   (%s)\n", "register window with dates", window,
                ratio(window, plain), datesShown ? "dates shown" : "NO DATES");
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "  the same window without history", bareWindow,
                ratio(bareWindow, plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain\n", "  the window closed", Median(closes),
                ratio(Median(closes), plain));
    std::printf("%-34s %9.1f ms  %5.2f x plain   (%s)\n", "export from the window's button",
                longest->total, ratio(longest->total, plain), roadsTold ? "told" : "NOT TOLD");
    std::printf("%-34s %9.1f ms   (the longest of %zu exports)\n", "  longest wait of the window",
                longest->longestWait, roads.size());

    // Import of a file into a register of its own; SALVA's own writes of as
    // many slips (each synced to the disk) only when asked, they take minutes.
    const QByteArray csv = ImportFile(importRows);
    const QString saves = QDir(dir.path()).filePath(QStringLiteral("salva/salvatox1.dati"));
    const QString imports = QDir(dir.path()).filePath(QStringLiteral("importa/salvatox1.dati"));
    QDir(dir.path()).mkpath(QStringLiteral("salva"));
    QDir(dir.path()).mkpath(QStringLiteral("importa"));
    QDir(dir.path()).mkpath(QStringLiteral("grande"));
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariable("CH8BIS_BENCH_SALVA") == QLatin1String("1")) {
        SlipFile target(saves);
        target.OpenSlipFile();
        clock.start();
        for (qint64 i = 0; i < importRows; ++i) {
            target.CurrentSlip = Slip(i);
            target.AppendSlip();
        }
    }
    const double salva = double(clock.nsecsElapsed()) / 1e6;
    // The import in a program of its own, for its peak memory, and the
    // same file imported by the sqlite3 shell into a table of its own.
    const QString importPath = QDir(dir.path()).filePath(QStringLiteral("importa.csv"));
    {
        QFile file(importPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
            return 1;
    }
    std::vector<double> importTimes;
    std::vector<double> importGrowth;
    std::vector<double> planTimes;
    std::vector<double> writeTimes;
    std::vector<double> historyTimes;
    std::vector<double> loopWaits;
    qint64 added = 0;
    for (int i = 0; i < repetitions; ++i) {
        const std::vector<double> figures = ImportChild(importPath, imports);
        if (figures.empty())
            continue;
        importTimes.push_back(figures[0]);
        importGrowth.push_back(figures[1]);
        added = qint64(figures[2]);
        planTimes.push_back(figures[3]);
        writeTimes.push_back(figures[4]);
        historyTimes.push_back(figures[5]);
        loopWaits.push_back(figures[6]);
    }
    // A file of a million rows, once: what the preview holds of each row.
    const qint64 bigRows = 1000000;
    const QString bigPath = QDir(dir.path()).filePath(QStringLiteral("grande.csv"));
    {
        QFile file(bigPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(SlipCsvWriter::header()) < 0)
            return 1;
        QByteArray block;
        for (qint64 i = 0; i < bigRows; ++i) {
            SlipCsvWriter::appendRow(block, Slip(i), QString(), QString());
            if (block.size() > BenchBlockBytes || i + 1 == bigRows) {
                file.write(block);
                block.clear();
            }
        }
    }
    const std::vector<double> big =
        ImportChild(bigPath, QDir(dir.path()).filePath(QStringLiteral("grande/salvatox1.dati")));
    QFile::remove(bigPath);
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    std::vector<double> sqliteTimes;
    for (int i = 0; sqlite.size() > 0 && i < repetitions; ++i) {
        const QString db = QDir(dir.path()).filePath(QStringLiteral("import%1.db").arg(i));
        QProcess shell;
        clock.start();
        shell.start(sqlite, {db, QStringLiteral(".import --csv %1 slips").arg(importPath)});
        shell.waitForFinished(-1);
        sqliteTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        QFile::remove(db);
    }
    const double sqliteMs = Median(sqliteTimes);
    const double imported = Median(importTimes);
    const double importPeak = Median(importGrowth);

    if (qEnvironmentVariable("CH8BIS_BENCH_SALVA") == QLatin1String("1"))
        std::printf("%-34s %9.1f ms\n", "SALVA record writes", salva);
    std::printf("%-34s %9.1f ms   (%lld added, with history)\n", "import (read, preview, append)",
                imported, added);
    std::printf("%-34s %9.1f ms\n", "  of which read and held", Median(planTimes));
    std::printf("%-34s %9.1f ms\n", "  of which slips written", Median(writeTimes));
    std::printf("%-34s %9.1f ms\n", "  of which history waited for", Median(historyTimes));
    std::printf("%-34s %9.1f ms  %5.2f x sqlite3\n", "  against the sqlite3 shell", imported,
                ratio(imported, sqliteMs));
    std::printf("%-34s %9.1f ms\n", "  longest wait of the window", Median(loopWaits));

    if (sqlite.isEmpty())
        std::printf("sqlite3 not found: its import is not timed\n");
    else
        std::printf("%-34s %9.1f ms\n", "the same file, sqlite3 .import", sqliteMs);
    std::printf("import's peak memory over the program before it: %.1f MB\n", importPeak);
    const bool bigDone = !big.empty() && qint64(big[2]) == bigRows;
    std::printf("import of %lld rows: %.1f ms, peak memory %.1f MB over the program (%lld "
                "added)\n",
                bigRows, big.empty() ? 0.0 : big[0], big.empty() ? 0.0 : big[1],
                big.empty() ? 0LL : qint64(big[2]));

    Goal("export to a file, x the plain read (the sync apart)",
         exportFailed ? 1e9 : ratio(exported, plain), 3);
    Goal("longest wait of the window on the export road, ms",
         roadsTold ? longest->longestWait : 1e9, 50, "ms");
    Goal("register window with dates, x the plain read", datesShown ? ratio(window, plain) : 1e9,
         2.5);
    Goal("import of the rows, x sqlite3 .import of the same file",
         added == importRows && sqliteMs > 0 ? ratio(imported, sqliteMs) : 1e9, 2);
    Goal("import: longest wait of the window's events, ms",
         loopWaits.empty() ? 1e9 : *std::max_element(loopWaits.begin(), loopWaits.end()), 50, "ms");
    Goal("import's peak memory at 1,000,000 rows, MB", bigDone ? big[1] : 1e9, 50, "MB");
    return AllGoals() == 0 ? 0 : 2;
}
