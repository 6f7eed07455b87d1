/*
 * Adds backup and restore to the list's context menu and passes both, like the automatic copy, to
 * a BackupFlow built anew per call from the register's current path. ListMenu must already exist:
 * wireFinding() creates it, wireCopies() only appends.
 */
#include "app/BackupFlow.h"
#include "app/MainU.h"
#include "app/RegisterWindow.h"
#include "history/SlipHistory.h"
#include "history/WaitingEvents.h"
#include "shell/FailureGuard.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

void TMainFM::wireCopies()
{
    ListMenu->addSeparator();
    QAction* copy = ListMenu->addAction(QStringLiteral("Copia di sicurezza..."));
    copy->setObjectName(QStringLiteral("CopiaAction"));
    connect(copy, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { CopiaClick(); }); });
    QAction* restore = ListMenu->addAction(QStringLiteral("Ripristina da copia..."));
    restore->setObjectName(QStringLiteral("RipristinoCopiaAction"));
    connect(restore, &QAction::triggered, this,
            [this] { Guarded(ListBox1, [this] { RipristinoCopiaClick(); }); });
}

QString TMainFM::registerSizesPath() const
{
    // Beside the settings file, not the register: settings in /a/b.ini give /a/Registro.ini.
    // RegisterWindow receives this same path.
    return QFileInfo(seams_.settingsPath).dir().filePath(QStringLiteral("Registro.ini"));
}

BackupFlow TMainFM::backupFlow()
{
    const QString registerPath = QFileInfo(Register.path()).absoluteFilePath();
    // RegistroFM stays null until the register window is first opened, hence the test before
    // isActiveWindow().
    QWidget* asking = RegistroFM && RegistroFM->isActiveWindow() ? static_cast<QWidget*>(RegistroFM)
                                                                 : static_cast<QWidget*>(this);
    const QString history = SlipHistory::PathFor(registerPath);
    // The dates still waiting for a busy history go into the copy too.
    return BackupFlow(asking,
                      {registerPath,
                       history,
                       {seams_.settingsPath, registerSizesPath(), WaitingEvents::PathFor(history)}},
                      ChooseCopyFile);
}

void TMainFM::CopiaClick()
{
    backupFlow().makeCopy();
}

void TMainFM::RipristinoCopiaClick()
{
    // On true, MostraBtnClick() also drops loaded_, so MODIFICA and CANCELLA cannot act on a slip
    // read before the restore.
    if (backupFlow().restoreCopy()) {
        // The register on disk is another now: the list and the corrections follow it.
        MostraBtnClick();
        // Rereads the settings file, replacing corrections typed but not saved.
        LoadCorrections();
    }
}

void TMainFM::KeepAutomaticCopy()
{
    backupFlow().keepAutomaticCopy();
}
