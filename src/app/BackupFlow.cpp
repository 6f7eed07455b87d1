/*
 * Makes, restores and keeps copies of the register, asking for files where needed and telling the
 * outcome in notices. Each of the three BackupFlow methods hands its work to RunWithProgress,
 * which runs it on a second thread, waits in a local event loop and rethrows its failure, so the
 * catch blocks here run on the window's thread. makeCopy and restoreCopy settle the file names and
 * the time before that thread starts.
 */
#include "app/BackupFlow.h"

#include "amount/ItalianAmount.h"
#include "app/RestoreCopyDialog.h"
#include "app/SlipCount.h"
#include "app/UserFiles.h"
#include "backup/AutomaticCopies.h"
#include "backup/BackupError.h"
#include "backup/BackupRestore.h"
#include "backup/CopyRotation.h"
#include "shell/MessageDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace {

QString AskCopyFile(QWidget* parent, bool save, const QString& proposed)
{
    const QString filter = QStringLiteral("Copie di sicurezza (*.zip);;Tutti i file (*)");
    return save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Copia di sicurezza"),
                                               proposed, filter)
                : QFileDialog::getOpenFileName(parent, QStringLiteral("Ripristina da copia"),
                                               proposed, filter);
}

} // namespace

// Returns only after the worker has ended, so callers may let the work capture their locals by
// reference. The work runs off the window's thread and must not touch widgets.
void RunWithProgress(QWidget* parent, const QString& text, const std::function<void()>& work)
{
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // The window goes on at once, not at the next look.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QProgressDialog progress(text, QString(), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setCancelButton(nullptr);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done) {
            loop.quit();
        } else {
            progress.setValue(0); // shows the window once its delay has passed
        }
    });
    poll.start(30);
    // Work that has already ended needs no loop. If it ends between this test and exec, the queued
    // quit is delivered inside exec, and the poll sees done as well.
    if (!done) {
        loop.exec();
    }
    // The join comes before failure is read, which is not atomic and relies on it, and before the
    // locals the worker uses go away. Destroying a std::thread that is still joinable would end
    // the program.
    worker.join();
    progress.close();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// An empty chooser falls back to the Qt file dialogs of AskCopyFile. The parent is only held, not
// owned.
BackupFlow::BackupFlow(QWidget* parent, BackupSources sources, FileChooser chooser)
    : parent_(parent), sources_(std::move(sources)),
      chooser_(chooser ? std::move(chooser) : AskCopyFile)
{
}

void BackupFlow::makeCopy()
{
    // Taken once, so the date in the proposed name and the time given to the archive agree even
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString proposed =
        QDir(DocumentsFolder())
            .filePath(QStringLiteral("ch8bis-copia-%1.zip").arg(now.toString("yyyy-MM-dd")));
    QString path = chooser_(parent_, true, proposed);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".zip");
    }
    BackupManifest manifest;
    try {
        RunWithProgress(parent_, QStringLiteral("Copia di sicurezza in corso..."),
                        [&] { manifest = BackupArchive::write(sources_, path, now); });
    } catch (const BackupError& error) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La copia di sicurezza non è stata fatta.\r%1\rIl "
                                   "registro è rimasto com'era.")
                        .arg(error.text()));
        return;
    }
    // The four texts go into one arg call, which replaces them in a single pass, so a "%2" inside
    // the path stays as it is.
    ShowMessage(DialogKind::Notice,
                QStringLiteral("Copia di sicurezza salvata e controllata:\r%1\r%2, somma € %3%4.")
                    .arg(QDir::toNativeSeparators(path), SlipsText(manifest.live),
                         FormatAmount(manifest.liveCents),
                         manifest.deleted > 0
                             ? QStringLiteral(" (e %1 cancellati)").arg(manifest.deleted)
                             : QString()));
}

// False both when the user cancels and when the restore fails with a BackupError; only the failure
// shows a notice.
bool BackupFlow::restoreCopy()
{
    RestoreCopyDialog dialog(sources_.registerPath, chooser_, parent_);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) {
        return false;
    }
    const QString chosen = dialog.chosen();
    // Taken after the dialog closes, so the name of the kept copy is made from the time of the
    // restore, not of the opening.
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = AutomaticCopies::folderFor(sources_.registerPath);
    const QString kept = QDir(folder).filePath(CopyRotation::nameFor(now));
    try {
        QDir().mkpath(folder);
        RunWithProgress(parent_, QStringLiteral("Ripristino della copia in corso..."),
                        [&] { BackupRestore::restore(chosen, sources_, kept, now); });
    } catch (const BackupError& error) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La copia non è stata ripristinata.\r%1").arg(error.text()));
        return false;
    }
    ShowMessage(DialogKind::Notice,
                QStringLiteral("La copia è stata ripristinata. Il registro di prima è "
                               "conservato come copia:\r%1")
                    .arg(QDir::toNativeSeparators(kept)));
    return true;
}

void BackupFlow::keepAutomaticCopy()
{
    // BackupError is caught first for its own text; other standard exceptions are told by their
    // what(), so that neither keeps the program from ending.
    try {
        RunWithProgress(parent_, QStringLiteral("Copia automatica del registro..."),
                        [&] { AutomaticCopies::keep(sources_, QDateTime::currentDateTime()); });
    } catch (const BackupError& error) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La copia automatica del registro non è stata fatta.\r%1")
                        .arg(error.text()));
    } catch (const std::exception& error) {
        ShowMessage(DialogKind::Notice,
                    QStringLiteral("La copia automatica del registro non è stata fatta (%1).")
                        .arg(QString::fromLocal8Bit(error.what())));
    }
}
