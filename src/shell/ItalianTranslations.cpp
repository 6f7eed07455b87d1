/*
 * Installs two Italian catalogues, Qt's and the program's own, each independent of the other's
 * success. The translators belong to the application object, which must therefore exist before the
 * call.
 */
#include "shell/ItalianTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallItalianTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The locale lets Qt fall back from qtbase_it_IT to qtbase_it.
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Installed last, so looked at first: it holds only what Qt's lacks.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (own->load(QStringLiteral(":/i18n/ch8bis_it.qm")))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}
