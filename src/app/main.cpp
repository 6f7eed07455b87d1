#include "app/LargeBlocks.h"
#include "app/MainU.h"
#include "app/UserFiles.h"
#include "printing/QREPU.h"
#include "shell/ApplicationTitle.h"
#include "shell/ItalianTranslations.h"

#include <QApplication>

#include <csignal>
#include <utility>

int main(int argc, char* argv[])
{
#ifdef SIGXFSZ
    // Past a file-size limit a write then fails as on a full disk, with the
    // one error message and the slip still on screen, instead of the system
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    GiveLargeBlocksBack();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ch8bis"));
    QApplication::setApplicationDisplayName(ApplicationTitle());
    InstallItalianTranslations();

#ifdef CH8BIS_SYSTEM_INSTALL
    const bool systemInstall = true;
#else
    const bool systemInstall = false;
#endif
    const UserFiles files = PrepareUserFiles(systemInstall);
    WindowSeams seams;
    seams.settingsPath = files.settingsPath;
    TMainFM mainForm(std::move(seams), files.registerPath);
    TQRFM reportForm;
    mainForm.setReportForm(&reportForm);

    mainForm.show();
    QApplication::exec();
    // A copy of the register in "copie" beside it, whenever it changed.
    mainForm.KeepAutomaticCopy();
    // Every road out of the program ends with exit code 0.
    return 0;
}
