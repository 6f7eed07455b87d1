/*
 * Compares a copy with the register in use, and puts a copy back. Both operations begin with
 * BackupArchive::verify, so a damaged copy stops them before anything else happens. restore then
 * saves the present files to keptAs, swaps the register, and last writes the history and the
 * settings. A failure after the swap leaves the restored register in place, with keptAs as the way
 * back.
 */
#include "backup/BackupRestore.h"

#include "backup/BackupError.h"
#include "backup/HistorySnapshot.h"
#include "register/SlipFile.h"
#include "register/SlipRecord.h"
#include "register/SystemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Goes through SlipFile like the copy itself does, and gathers the whole register in memory.
QByteArray registerBytes(const QString& path)
{
    QByteArray bytes;
    SlipFile file(path);
    file.OpenSlipFile();
    file.CopyWholeRecords([&](const std::uint8_t* data, qint64 records) {
        bytes.append(reinterpret_cast<const char*>(data), records * SlipRecordSize);
    });
    return bytes;
}

// index must lie below the number of whole records; compare tests that first, through the
// short-circuit of its conditions.
bool deletedAt(const QByteArray& bytes, qint64 index)
{
    SlipRecord record;
    std::copy_n(bytes.constData() + index * SlipRecordSize, SlipRecordSize, record.bytes.data());
    return record.isDeleted();
}

} // namespace

BackupRestore::Difference BackupRestore::compare(const QString& zipPath,
                                                 const QString& registerPath)
{
    BackupArchive::verify(zipPath);
    QTemporaryDir scratch;
    const QString copied = scratch.filePath(BackupArchive::registerEntry());
    BackupArchive::extract(zipPath, BackupArchive::registerEntry(), copied);
    QFile file(copied);
    if (!file.open(QIODevice::ReadOnly)) {
        throw BackupError(QStringLiteral("La copia non si legge."));
    }
    const QByteArray then = file.readAll();
    const QByteArray now = registerBytes(registerPath);
    const qint64 thenCount = then.size() / SlipRecordSize;
    const qint64 nowCount = now.size() / SlipRecordSize;
    Difference difference;
    // Slips are numbered by their place, so the same place is the same slip;
    // a deleted slip counts as no slip.
    for (qint64 k = 0; k < std::max(thenCount, nowCount); ++k) {
        // A place past the end of the shorter register counts as no slip. With 3 live records in
        // the copy and 5 now, the second one edited, the result is added 2, changed 1, missing 0.
        // A slip deleted on both sides counts nowhere, even if its bytes differ.
        const bool inThen = k < thenCount && !deletedAt(then, k);
        const bool inNow = k < nowCount && !deletedAt(now, k);
        if (inNow && !inThen) {
            ++difference.added;
        } else if (inThen && !inNow) {
            ++difference.missing;
        } else if (inThen && inNow &&
                   QByteArrayView(then).sliced(k * SlipRecordSize, SlipRecordSize) !=
                       QByteArrayView(now).sliced(k * SlipRecordSize, SlipRecordSize)) {
            ++difference.changed;
        }
    }
    return difference;
}

void BackupRestore::restore(const QString& zipPath, const BackupSources& into,
                            const QString& keptAs, const QDateTime& now)
{
    const BackupManifest manifest = BackupArchive::verify(zipPath);
    // Before anything is replaced: if this throws, the restore stops with all files as they were.
    // keptAs must differ from zipPath, because write replaces the file at that path and the
    // extractions below still read zipPath.
    BackupArchive::write(into, keptAs, now);

    // Beside the register, so that it takes the register's place by a rename.
    const QString folder = QFileInfo(into.registerPath).absolutePath();
    QTemporaryFile staged(folder + QStringLiteral("/.ripristino-XXXXXX"));
    if (!staged.open()) {
        throw BackupError(
            QStringLiteral("Nella cartella \"%1\" non si può scrivere: il registro non è "
                           "stato toccato.")
                .arg(QDir::toNativeSeparators(folder)));
    }
    // Closing keeps the file and its name, so extract can reopen it by path. It is still removed
    // automatically if a later step throws.
    staged.close();
    BackupArchive::extract(zipPath, BackupArchive::registerEntry(), staged.fileName());
    if (const auto file =
            SystemFile::openExisting(staged.fileName(), SystemFile::Access::ReadWrite)) {
        file->sync();
        file->close();
    }
    // QTemporaryFile creates a file that its owner alone can open. Without this, other users of
    // the register would lose access after the swap.
    QFile::setPermissions(staged.fileName(), QFileInfo(into.registerPath).permissions());
    SlipFile target(into.registerPath);
    target.OpenSlipFile();
    target.ReplaceWith(staged.fileName());
    staged.setAutoRemove(false); // it is the register now

    QTemporaryDir scratch;
    for (const auto& [name, file] : manifest.files) {
        if (name == BackupArchive::registerEntry()) {
            continue;
        }
        const QString copy = scratch.filePath(name);
        BackupArchive::extract(zipPath, name, copy);
        // Recognised by its ending, the history goes to into.historyPath even when the file there
        // has another name.
        if (name.endsWith(QLatin1String(".storico"))) {
            if (!into.historyPath.isEmpty()) {
                HistorySnapshot::restore(copy, into.historyPath);
            }
            continue;
        }
        // Settings are matched by file name, and the destination comes from into, not from the
        // copy. An entry with no match is passed over.
        for (const QString& settings : into.settingsPaths) {
            // A link in the settings' place may lead to another user's file.
            if (QFileInfo(settings).fileName() != name || QFileInfo(settings).isSymLink()) {
                continue;
            }
            QFile in(copy);
            // QSaveFile writes to a temporary file and replaces the settings on commit, so a
            // failed write leaves the old file whole.
            QSaveFile out(settings);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) ||
                out.write(in.readAll()) < 0 || !out.commit()) {
                throw BackupError(
                    QStringLiteral("Il registro è stato ripristinato, ma \"%1\" non si può "
                                   "scrivere.")
                        .arg(QDir::toNativeSeparators(settings)));
            }
        }
    }
}
