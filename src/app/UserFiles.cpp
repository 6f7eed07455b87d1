/*
 * Settles at start-up where the register and the settings live, and tells the user what will not
 * work. PrepareUserFiles goes through slip folder, settings folder, guide and SQLite driver in
 * turn; none of these problems stops it, and it returns both paths in any case.
 */
#include "app/UserFiles.h"

#include "page/AlignmentSettings.h"
#include "register/ProgramFolders.h"
#include "register/SlipFile.h"
#include "shell/MessageDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStandardPaths>

namespace {

const QString GuideName = QStringLiteral("leggimiprima_CH8_BIS.pdf");

void Tell(const QString& text)
{
    ShowMessage(DialogKind::Notice, text);
}

} // namespace

UserFiles PrepareUserFiles(bool systemInstall)
{
    const QString programFolder = QCoreApplication::applicationDirPath();

    // The current directory is offered as a candidate, so this must run before setCurrent below
    // changes it.
    const FolderChoice slips = ChooseSlipFolder(QDir::currentPath(), DefaultSlipFolder());
    const bool registerThere =
        QFileInfo::exists(QDir(slips.folder).filePath(QString::fromLatin1(SlipFile::DefaultName)));
    // The second sentence depends on what is left to the user: with a read-only folder that
    // already holds a register, slips can still be seen and printed; in the other cases the
    // message is about the saving that will fail.
    if (!slips.problem.isEmpty())
        Tell(slips.problem + (slips.readOnly && registerThere
                                  ? QStringLiteral("\rIl registro si apre in sola lettura: i "
                                                   "bollettini si vedono e si stampano, ma non "
                                                   "si possono salvare né cambiare.")
                                  : QStringLiteral("\rI bollettini non si potranno salvare: "
                                                   "collegare il disco o dare il permesso di "
                                                   "scrittura, poi riavviare il programma.")));
    // From here on, relative paths resolve inside the slip folder.
    QDir::setCurrent(slips.folder);

    const FolderChoice settings =
        ChooseConfigFolder(programFolder, systemInstall, DefaultConfigFolder());
    if (!settings.problem.isEmpty())
        Tell(settings.problem +
             QStringLiteral("\rLe correzioni di allineamento (Allinea.ini) e le scelte della "
                            "finestra del registro (Registro.ini) non si potranno salvare."));

    if (FindGuide(GuideName, slips.folder, programFolder).isEmpty())
        Tell(QStringLiteral("La guida %1 non si trova né in %2 né in %3: il programma non è "
                            "installato per intero. INFO .PDF resterà senza guida finché non lo "
                            "si reinstalla.")
                 .arg(GuideName, QDir::toNativeSeparators(programFolder),
                      QDir::toNativeSeparators(QDir::cleanPath(
                          QDir(programFolder).filePath(QStringLiteral("../share/ch8bis"))))));

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        Tell(QStringLiteral("Il driver SQLite di Qt (il pacchetto libqt6sql6-sqlite) non è "
                            "installato: lo storico dei bollettini non si potrà leggere né "
                            "scrivere. Il registro funziona lo stesso."));

    return {QDir(slips.folder).filePath(QString::fromLatin1(SlipFile::DefaultName)),
            SettingsFilePath(settings.folder)};
}

// An empty location, or a name that belongs to a plain file, also fails isDir and gives the home
// folder.
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
