/*
 * Keeps dated zip copies of the register in a folder beside it. keep() adds one when the contents
 * differ from the newest copy and then thins out the old ones; list() describes those present.
 * Both find the copies by file name alone, through copyNames.
 */
#include "backup/AutomaticCopies.h"

#include "backup/BackupError.h"
#include "backup/CopyRotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The pattern is only a first sieve: a file whose name yields no time is left out, so it is
// neither listed nor put forward for removal.
QStringList copyNames(const QDir& folder)
{
    QStringList names;
    for (const QString& name : folder.entryList({QStringLiteral("copia-*.zip")}, QDir::Files,
                                                QDir::Name | QDir::Reversed)) {
        if (CopyRotation::madeAt(name)) {
            names << name;
        }
    }
    return names; // newest first: the name holds the time
}

} // namespace

QString AutomaticCopies::folderFor(const QString& registerPath)
{
    return QFileInfo(registerPath).absoluteDir().filePath(QStringLiteral("copie"));
}

// Returns the path of the new copy, or an empty string when the newest one already has the same
// signature. Only the newest is compared, so a register that returns to an earlier state is copied
// again.
QString AutomaticCopies::keep(const BackupSources& sources, const QDateTime& now)
{
    const QString path = folderFor(sources.registerPath);
    const QDir folder(path);
    if (!folder.exists() && !QDir().mkpath(path)) {
        throw BackupError(
            QStringLiteral("La cartella delle copie \"%1\" non si può creare: nessuna copia "
                           "automatica è stata fatta.")
                .arg(QDir::toNativeSeparators(path)));
    }
    const QStringList names = copyNames(folder);
    if (!names.isEmpty()) {
        try {
            if (BackupArchive::manifestOf(folder.filePath(names.first())).signature ==
                sources.signature()) {
                return {};
            }
        } catch (const BackupError&) {
            // A damaged newest copy is one more reason to make a new one.
        }
    }
    QString made = folder.filePath(CopyRotation::nameFor(now));
    // The new copy is written before any old one is removed: if writing throws, the earlier copies
    // are all still there.
    BackupArchive::write(sources, made, now);
    const std::vector<QString> all(names.begin(), names.end());
    std::vector<QString> withNew = all;
    // The rotation has to weigh the new copy along with the others, and names was read before it
    // existed.
    withNew.push_back(QFileInfo(made).fileName());
    for (const QString& name : CopyRotation::toRemove(withNew, now.date())) {
        QFile::remove(folder.filePath(name));
    }
    return made;
}

std::vector<AutomaticCopies::Listed> AutomaticCopies::list(const QString& registerPath)
{
    std::vector<Listed> copies;
    const QDir folder(folderFor(registerPath));
    for (const QString& name : copyNames(folder)) {
        Listed listed{folder.filePath(name), {}, {}};
        try {
            listed.manifest = BackupArchive::manifestOf(listed.path);
        } catch (const BackupError& error) {
            // A copy that cannot be read stays in the list with its reason instead of ending the
            // listing.
            listed.problem = error.text();
        }
        copies.push_back(std::move(listed));
    }
    return copies;
}
