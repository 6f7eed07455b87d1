// Start-up time to the first activated main window, as a whole process:
// with an empty register and with one of 100,000 slips, against a bare Qt
// window started the same way, in one run. Prints medians and ratios.
//
//   bench_startup [runs]        (default 15 runs of each)

#include "app/MainU.h"
#include "register/SlipFile.h"
#include "register/SlipRecord.h"
#include "report/QREPU.h"
#include "shell/ActivationWatcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Child: a bare window, done when the platform activates it.
int runBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(507, 473);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &app, [&](QWindow* now) {
        if (now && now == window.windowHandle())
            QCoreApplication::exit(0);
    });
    window.show();
    return QApplication::exec();
}

// Child: the program as it starts, done when its first activation has run.
int runProgram(int argc, char** argv)
{
    QApplication app(argc, argv);
    WindowSeams seams;
    seams.settingsPath = QDir::current().filePath(QStringLiteral("Allinea.ini"));
    TMainFM mainForm(std::move(seams));
    TQRFM reportForm;
    mainForm.setReportForm(&reportForm);
    mainForm.show();
    while (mainForm.activation().runs() < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return 0;
}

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
        record.setText(SlipField::STATO, i % 10 == 3 ? QStringLiteral("*") : QStringLiteral(" "));
        record.setText(SlipField::NUMERO, QString::number(i));
        record.setText(SlipField::CCNR, QStringLiteral("1234567890"));
        record.setText(SlipField::INTEST1, QStringLiteral("ASSOCIAZIONE PESCATORI DEL LAGO"));
        record.setText(SlipField::IMPORTO, QString::number(i % 99999));
        record.setText(SlipField::CENTES, QStringLiteral("50"));
        all.append(reinterpret_cast<const char*>(record.bytes.data()), SlipRecordSize);
    }
    raw.write(all);
}

double timeChild(const QString& self, const QString& mode, const QString& dir)
{
    QProcess child;
    child.setWorkingDirectory(dir);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(self, {mode});
    child.waitForFinished(60000);
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--program")
        return runProgram(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : 15;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir empty;
    QTemporaryDir full;
    makeRegister(full.path(), 100000);

    std::vector<double> bare, emptyRegister, fullRegister;
    timeChild(self, "--bare", empty.path()); // warm the caches once
    timeChild(self, "--program", full.path());
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeChild(self, "--bare", empty.path()));
        QFile::remove(QDir(empty.path()).filePath(QString::fromLatin1(SlipFile::DefaultName)));
        emptyRegister.push_back(timeChild(self, "--program", empty.path()));
        fullRegister.push_back(timeChild(self, "--program", full.path()));
    }
    const double b = median(bare);
    const double e = median(emptyRegister);
    const double f = median(fullRegister);
    std::printf("start-up to the first activated window, platform %s, median of %d runs\n",
                qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("  bare Qt window                 %8.1f ms  1.00x\n", b);
    std::printf("  program, empty register        %8.1f ms  %.2fx\n", e, e / b);
    std::printf("  program, 100,000 slips         %8.1f ms  %.2fx\n", f, f / b);
    return 0;
}
