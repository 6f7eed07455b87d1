#include "app/MainU.h"
#include "report/QREPU.h"
#include "shell/ApplicationTitle.h"
#include "shell/ItalianTranslations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ch8bis"));
    QApplication::setApplicationDisplayName(ApplicationTitle());
    InstallItalianTranslations();

    TMainFM mainForm;
    TQRFM reportForm;
    mainForm.setReportForm(&reportForm);

    mainForm.show();
    QApplication::exec();
    // Every road out of the program ends with exit code 0.
    return 0;
}
