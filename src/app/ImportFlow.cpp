/*
 * Leads an import from the choice of a file to the last notice, each step able to end it before
 * the register is touched. The sheet becomes an ImportPlan, the plan is completed against the
 * register and previewed, and the rows the user keeps travel on as a list beside it. Just before
 * writing, the register is checked again, because it may have changed while the preview was open.
 * The slips are then appended while a separate writer records their history, and the recorder
 * lends its history for that time.
 */
#include "app/ImportFlow.h"

#include "app/BackupFlow.h"
#include "app/HistoryRecorder.h"
#include "app/ImportPreviewDialog.h"
#include "app/InputHold.h"
#include "app/RegisterNotices.h"
#include "app/SlipCount.h"
#include "app/UserFiles.h"
#include "exchange/CsvText.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipImport.h"
#include "history/ImportHistoryWriter.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "shell/MessageDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>

namespace {

// A spreadsheet of slips is a few hundred bytes a row: this is far beyond a
// full register, and a file this large is surely something else.
constexpr qint64 MaxImportBytes = qint64(512) << 20;

} // namespace

ImportFlow::ImportFlow(QWidget* parent, SlipFile& file, RegisterReader& reader,
                       HistoryRecorder& history, FileChooser chooser, std::function<void()> reload)
    : parent_(parent), file_(file), reader_(reader), history_(history),
      chooser_(std::move(chooser)), reload_(std::move(reload))
{
}

void ImportFlow::run()
{
    const QString name = chooser_(parent_, false, DocumentsFolder());
    if (name.isEmpty())
        return;
    std::optional<ImportPlan> plan = readSheet(name);
    if (!plan)
        return;
    const QList<qint32> rows = chooseRows(*plan, name);
    // An empty list stands for every way of giving up: the preview cancelled, no row included, or
    // the question declined.
    if (rows.isEmpty() || !mayAdd(*plan, rows))
        return;
    add(*plan, rows, name);
}

std::optional<ImportPlan> ImportFlow::readSheet(const QString& name)
{
    const QString shown = QDir::toNativeSeparators(name);
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly)) {
        Notice(QStringLiteral("Il file %1 non si può leggere:\r%2").arg(shown, in.errorString()));
        return std::nullopt;
    }
    // Checked before anything is read. The limit is 512 MB, counted as 2^20 bytes each, and the
    // shift by 20 turns the size into the same unit: 629145600 bytes are shown as 600 MB.
    if (in.size() > MaxImportBytes) {
        Notice(QStringLiteral("Il file %1 è troppo grande per un foglio di bollettini (%2 MB).")
                   .arg(shown)
                   .arg(in.size() >> 20));
        return std::nullopt;
    }
    // The file was opened here for its error text and its size; the planning below works from the
    // name.
    in.close();
    ImportPlan plan;
    try {
        // Read in a stream beside the window, its rows read again as shown.
        const InputHold hold;
        RunWithProgress(parent_, QStringLiteral("Lettura del file..."),
                        [&] { plan = PlanImportFile(name); });
    } catch (const CsvError& error) {
        // Only a CsvError becomes a notice here; any other exception leaves run() and is the
        // caller's to handle.
        Notice(QStringLiteral("Il file %1 non si può importare:\r%2").arg(shown, error.message()));
        return std::nullopt;
    }
    if (plan.rows.isEmpty()) {
        Notice(QStringLiteral("Il file %1 non contiene bollettini: c'è solo la riga "
                              "d'intestazione.")
                   .arg(shown));
        return std::nullopt;
    }
    return plan;
}

QList<qint32> ImportFlow::chooseRows(ImportPlan& plan, const QString& name)
{
    // Both steps change the plan, so they come before the preview is built from it, and the same
    // changed plan is later checked and added.
    RestoreLostZeros(plan, reader_);
    MarkSlipsInRegister(plan, reader_);
    ImportPreviewDialog preview(plan, name, parent_);
    if (preview.exec() != QDialog::Accepted)
        return {};
    QList<qint32> rows = preview.included();
    if (rows.isEmpty())
        return {};
    if (ShowMessage(DialogKind::Confirmation,
                    QStringLiteral("Aggiungere %1 al registro?").arg(SlipsText(rows.size()))) !=
        DialogAnswer::Ok)
        return {};
    return rows;
}

bool ImportFlow::mayAdd(const ImportPlan& plan, const QList<qint32>& rows)
{
    file_.FollowPath();
    if (file_.IsReadOnly()) {
        Notice(RegisterNotices::ReadOnly(QFileInfo(file_.path()).fileName(),
                                         RegisterNotices::Operation::Save));
        return false;
    }
    // The rows were held against the register as it was when the preview
    // opened: what another window or program added since would go in twice.
    if (const QList<int> lines = LinesAddedSince(plan, rows, reader_); !lines.isEmpty()) {
        // Reloaded before the notice, so that the window behind it already shows the slips the
        // message speaks of.
        reload_();
        Notice(AddedMeanwhileMessage(lines));
        return false;
    }
    return true;
}

void ImportFlow::add(const ImportPlan& plan, const QList<qint32>& rows, const QString& name)
{
    QProgressDialog progress(QStringLiteral("Importazione dei bollettini..."),
                             QStringLiteral("Interrompi"), 0, int(rows.size()), parent_);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    ImportOutcome outcome;
    bool historyWritten = true;
    {
        InputHold hold;
        // Input is held for the whole writing, except for the progress dialog: without this
        // exception "Interrompi" could not be pressed.
        hold.allow(&progress);
        const auto turn = [] { QCoreApplication::processEvents(); };
        // Declared before the writer, so destroyed after it: the writer is gone by the time the
        // history is given back, even when an exception ends the block.
        const auto givenBack = qScopeGuard([this] { history_.giveBack(); });
        ImportHistoryWriter history(history_.lend(), QFileInfo(name).fileName());
        outcome = AppendImportedSlips(
            file_, plan.rows, rows,
            [&](qint64 first, const QList<SlipRecord>& written) {
                history.add(first, written);
                // Slows the appending down when the writer falls behind, so the records waiting
                // for it stay bounded; `turn` keeps the windows alive meanwhile.
                history.waitBelow(ImportHistoryWriter::MostWaiting, turn);
            },
            [&](qint64 done) {
                // On a modal dialog setValue() also processes events, which lets a click on
                // "Interrompi" show in wasCanceled() just below. Returning false asks for the
                // appending to stop.
                progress.setValue(int(done));
                return !progress.wasCanceled();
            });
        // Finished inside the block, while input is still held and the history still lent.
        historyWritten = history.finish(turn);
    }
    progress.close();
    reload_();
    if (outcome.failed || outcome.cancelled)
        Notice(ImportFailureMessage(outcome));
    else
        Notice(outcome.added == 1
                   ? QStringLiteral("Aggiunto 1 bollettino al registro, N. %1.")
                         .arg(outcome.firstIndex)
                   : QStringLiteral("Aggiunti %1 bollettini al registro, dal N. %2 al N. %3.")
                         .arg(outcome.added)
                         .arg(outcome.firstIndex)
                         .arg(outcome.lastIndex));
    // Last, and after the history is back: tell() gives the notices held during the loan and
    // starts again the timers that lend() stopped.
    history_.tell(historyWritten);
}
