/*
 * Chooses the folders for the slips and the settings, and finds the guide. The Default functions
 * only work out a path. The Choose functions first consider the folder the program was started in
 * or lies in, and otherwise turn to Prepare, which makes the given folder when missing. What
 * stands in the way comes back as text in the FolderChoice, not as an exception.
 */
#include "register/ProgramFolders.h"

#include "register/SlipFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Shown(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}

// Makes the folder when missing and says what keeps it from being used.
FolderChoice Prepare(const QString& folder, const QString& what)
{
    // Absolute and cleaned, so that the choice no longer depends on the current folder.
    FolderChoice choice{QDir::cleanPath(QDir(folder).absolutePath()), {}, false};
    const QFileInfo info(choice.folder);
    if (info.exists() && !info.isDir()) {
        choice.problem = QStringLiteral("%1 %2 non si può usare: al suo posto c'è un file "
                                        "con lo stesso nome.")
                             .arg(what, Shown(choice.folder));
        return choice;
    }
    if (!info.exists() && !QDir().mkpath(choice.folder)) {
        choice.problem = QStringLiteral("%1 %2 non si può creare: il disco o la cartella che "
                                        "la deve contenere non si può scrivere.")
                             .arg(what, Shown(choice.folder));
        return choice;
    }
    // Asked of a new QFileInfo, since `info` may still hold what it read before mkpath made the
    // folder.
    if (!QFileInfo(choice.folder).isWritable()) {
        choice.readOnly = true;
        choice.problem = QStringLiteral("%1 %2 si può solo leggere (un disco protetto da "
                                        "scrittura, o una cartella di un altro utente).")
                             .arg(what, Shown(choice.folder));
    }
    return choice;
}

} // namespace

QString DefaultSlipFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty text when it cannot determine the location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Bollettini"));
}

FolderChoice ChooseSlipFolder(const QString& startFolder, const QString& slipFolder)
{
    const QFileInfo kept(QDir(startFolder).filePath(QString::fromLatin1(SlipFile::DefaultName)));
    // exists() follows a link and is false for a broken one; with isSymLink the start folder is
    // chosen then too, rather than passing silently to another register.
    if (kept.exists() || kept.isSymLink()) {
        FolderChoice choice{QDir::cleanPath(QDir(startFolder).absolutePath()), {}, false};
        if (!QFileInfo(choice.folder).isWritable())
            choice.readOnly = true; // last year's register on a CD: read as before
        return choice;
    }
    return Prepare(slipFolder, QStringLiteral("La cartella dei bollettini"));
}

QString DefaultConfigFolder()
{
#ifdef Q_OS_WIN
    // The roaming profile, which follows the user from one office computer to the next.
    const QString appData = qEnvironmentVariable("APPDATA");
    // Without APPDATA the choice falls through to Qt's configuration folder below.
    if (!appData.isEmpty())
        return QDir(QDir::fromNativeSeparators(appData)).filePath(QStringLiteral("ch8bis"));
#endif
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ch8bis"));
}

FolderChoice ChooseConfigFolder(const QString& programFolder, bool systemInstall,
                                const QString& configFolder)
{
    // The program's folder is taken only as it stands, never made; if a test fails, `configFolder`
    // is prepared instead.
    if (!systemInstall && QFileInfo(programFolder).isDir() && QFileInfo(programFolder).isWritable())
        return {QDir::cleanPath(programFolder), {}, false};
    return Prepare(configFolder, QStringLiteral("La cartella delle impostazioni"));
}

QStringList GuidePlaces(const QString& name, const QString& currentFolder,
                        const QString& programFolder)
{
    // Cleaned, so that from /usr/bin the third place begins /usr/share/ch8bis/, as one from the
    // system's data folders may. removeDuplicates compares only the texts and keeps the earlier
    // place.
    QStringList places{
        QDir(currentFolder).filePath(name), QDir(programFolder).filePath(name),
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/ch8bis/") + name))};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        places << QDir(data).filePath(QStringLiteral("ch8bis/") + name);
    places.removeDuplicates();
    return places;
}

QString FindGuide(const QString& name, const QString& currentFolder, const QString& programFolder)
{
    for (const QString& place : GuidePlaces(name, currentFolder, programFolder)) {
        // A folder with the guide's name is passed over.
        if (QFileInfo(place).isFile())
            return place;
    }
    return {};
}
