#include "app/ExportFlow.h"

#include "app/SlipCount.h"
#include "app/UserFiles.h"
#include "exchange/SlipExport.h"
#include "exchange/SlipXlsx.h"
#include "history/RegisterFiles.h"
#include "history/SlipDatesIndex.h"
#include "register/RegisterReader.h"
#include "search/RegisterCatalogue.h"
#include "shell/MessageDialogs.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <stdexcept>
#include <thread>

ExportFlow::ExportFlow(QWidget* parent, RegisterReader& reader, const RegisterCatalogue& catalogue,
                       const SlipDatesIndex& dates, QString registerPath, FileChooser chooser)
    : parent_(parent), reader_(reader), catalogue_(catalogue), dates_(dates),
      registerPath_(std::move(registerPath)), chooser_(std::move(chooser))
{
}

void ExportFlow::run(bool excel, std::vector<qint64> shown, const std::vector<qint64>& selected)
{
    if (!chooseSlips(shown, selected))
        return;
    if (shown.empty()) {
        Notice(QStringLiteral("Nessun bollettino da esportare: la ricerca non ne mostra."));
        return;
    }
    const QString name = chooseTarget(excel ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    if (!name.isEmpty())
        write(excel, shown, name);
}

bool ExportFlow::chooseSlips(std::vector<qint64>& records, const std::vector<qint64>& selected)
{
    if (selected.empty() || selected.size() >= records.size())
        return true;
    const DialogAnswer answer = ShowMessage(
        DialogKind::Information,
        QStringLiteral("Esportare solo i bollettini selezionati (%1)?\rNo: si esportano "
                       "tutti i %2 mostrati.")
            .arg(selected.size())
            .arg(records.size()));
    if (answer == DialogAnswer::Yes)
        records = selected;
    return answer == DialogAnswer::Yes || answer == DialogAnswer::No;
}

QString ExportFlow::chooseTarget(const QString& suffix)
{
    const QString proposed =
        QDir(DocumentsFolder())
            .filePath(QStringLiteral("bollettini-%1.%2")
                          .arg(QDate::currentDate().toString(Qt::ISODate), suffix));
    QString name = chooser_(parent_, true, proposed);
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QLatin1Char('.') + suffix;
        // The file dialog asked only about the name as typed.
        if (QFileInfo(name).exists() &&
            ShowMessage(DialogKind::Confirmation,
                        QStringLiteral("Il file %1 esiste già.\rSostituirlo con questi "
                                       "bollettini?")
                            .arg(QDir::toNativeSeparators(name))) != DialogAnswer::Ok)
            return {};
    }
    // Never over the register or its history: the export would take their place.
    if (IsOneOfFiles(name, RegisterFiles(registerPath_))) {
        Notice(KeptFileNotice(name, QStringLiteral("l'esportazione"),
                              QStringLiteral("Nessun file è stato scritto: scegliete un altro "
                                             "nome.")));
        return {};
    }
    return name;
}

namespace {

// What the export's thread leaves for the window once it ends.
struct Outcome
{
    qint64 written = 0;
    bool stopped = false;
    bool committed = false;
    QString commitError;
    std::exception_ptr failure;
};

// The export on a thread of its own, the window's events going on meanwhile:
// a million slips, and the file's sync to the disk after them, keep the
// window waiting no more than its progress takes to draw. Whatever way the
// window leaves, the thread is stopped and joined first.
std::function<void()>& BeforeRows()
{
    static std::function<void()> hook;
    return hook;
}

class ExportThread
{
public:
    ExportThread(const std::function<void(Outcome&, const std::function<bool(qint64)>&)>& work)
        : thread_([this, work] {
              try {
                  work(outcome_, [this](qint64 done) {
                      done_.store(done, std::memory_order_relaxed);
                      if (stop_.load(std::memory_order_relaxed))
                          outcome_.stopped = true;
                      return !outcome_.stopped;
                  });
              } catch (...) {
                  outcome_.failure = std::current_exception();
              }
              ended_.store(true);
              // Wakes the window's loop; the waker outlives the thread.
              QMetaObject::invokeMethod(
                  &waker_, [] {}, Qt::QueuedConnection);
          })
    {
    }
    ~ExportThread()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    ExportThread(const ExportThread&) = delete;
    ExportThread& operator=(const ExportThread&) = delete;

    // Runs the window's events until the export ends, telling `progress` the
    // slips written now and then; the user's input waits until the progress
    // dialog shows, which then holds the window's input itself.
    const Outcome& await(QProgressDialog& progress)
    {
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &waker_, [&] {
            progress.setValue(int(done_.load(std::memory_order_relaxed)));
            if (progress.wasCanceled())
                stop_.store(true);
        });
        // Closing the dialog stops the export as well; the connection ends
        // with this thread, before the dialog closes for good.
        QObject::connect(&progress, &QProgressDialog::canceled, &waker_,
                         [this] { stop_.store(true); });
        tick.start(ProgressEvery);
        QEventLoop loop;
        while (!ended_.load())
            loop.processEvents((progress.isVisible() ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents) |
                               QEventLoop::WaitForMoreEvents);
        thread_.join();
        return outcome_;
    }

private:
    static constexpr int ProgressEvery = 40; // ms
    QObject waker_;
    Outcome outcome_;
    std::atomic<qint64> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

} // namespace

void ExportFlow::setBeforeRows(std::function<void()> hook)
{
    BeforeRows() = std::move(hook);
}

void ExportFlow::write(bool excel, const std::vector<qint64>& records, const QString& name)
{
    // Written whole or not at all: a file of that name stays as it was on a failure.
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly)) {
        Notice(QStringLiteral("Il file %1 non si può scrivere:\r%2")
                   .arg(QDir::toNativeSeparators(name), out.errorString()));
        return;
    }
    QProgressDialog progress(QStringLiteral("Esportazione dei bollettini..."),
                             QStringLiteral("Interrompi"), 0, int(records.size()), parent_);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    // The export's thread reads the dates and the catalogue while the window
    // follows the register and reads them anew: it reads copies, and the
    // register on handles of its own.
    const SlipDatesIndex dates = dates_;
    const RegisterCatalogue catalogue = catalogue_;
    const QString registerPath = reader_.path();
    Outcome outcome;
    {
        ExportThread exporting([&](Outcome& made, const std::function<bool(qint64)>& shown) {
            if (BeforeRows())
                BeforeRows()();
            RegisterReader reader(registerPath);
            // Deleted slips shown with the live ones are marked as such.
            const bool anyDeleted = catalogue.anyDeleted(records, reader);
            try {
                made.written =
                    excel ? ExportSlipsXlsx(reader, records, &dates, out, shown, anyDeleted)
                          : ExportSlips(reader, records, &dates, out, shown, anyDeleted);
            } catch (...) {
                out.cancelWriting();
                throw;
            }
            if (made.stopped) {
                out.cancelWriting();
                return;
            }
            // The sync to the disk too: on a slow key it takes seconds.
            made.committed = out.commit();
            if (!made.committed)
                made.commitError = out.errorString();
        });
        outcome = exporting.await(progress);
    }
    progress.close();
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const std::runtime_error& failure) {
            Notice(
                QStringLiteral("Il file %1 non si è potuto scrivere:\r%2\rNessun file è stato "
                               "lasciato a metà.")
                    .arg(QDir::toNativeSeparators(name), QString::fromStdString(failure.what())));
            return;
        }
    }
    if (outcome.stopped)
        return;
    if (!outcome.committed) {
        Notice(QStringLiteral("Il file %1 non si è potuto scrivere:\r%2")
                   .arg(QDir::toNativeSeparators(name), outcome.commitError));
        return;
    }
    Notice(QStringLiteral("Esportati %1 in %2.")
               .arg(SlipsText(outcome.written), QDir::toNativeSeparators(name)));
}
