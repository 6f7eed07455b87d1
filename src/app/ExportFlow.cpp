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
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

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
    bool stopped = false;
    qint64 written = 0;
    // The export's threads read the dates while the dialog lets the window
    // follow the register, which reads the history anew: they read a copy.
    const SlipDatesIndex dates = dates_;
    try {
        const auto shown = [&](qint64 done) {
            progress.setValue(int(done));
            stopped = progress.wasCanceled();
            return !stopped;
        };
        // Deleted slips shown with the live ones are marked as such.
        const bool anyDeleted = std::any_of(records.begin(), records.end(), [&](qint64 index) {
            return catalogue_.isDeleted(index);
        });
        written = excel ? ExportSlipsXlsx(reader_, records, &dates, out, shown, anyDeleted)
                        : ExportSlips(reader_, records, &dates, out, shown, anyDeleted);
    } catch (const std::runtime_error& failure) {
        out.cancelWriting();
        progress.close();
        Notice(QStringLiteral("Il file %1 non si è potuto scrivere:\r%2\rNessun file è stato "
                              "lasciato a metà.")
                   .arg(QDir::toNativeSeparators(name), QString::fromStdString(failure.what())));
        return;
    }
    progress.close();
    if (stopped) {
        out.cancelWriting();
        return;
    }
    if (!out.commit()) {
        Notice(QStringLiteral("Il file %1 non si è potuto scrivere:\r%2")
                   .arg(QDir::toNativeSeparators(name), out.errorString()));
        return;
    }
    Notice(QStringLiteral("Esportati %1 in %2.")
               .arg(SlipsText(written), QDir::toNativeSeparators(name)));
}
