/*
 * Picks one of three Qt file dialogs from the direction and the proposed name, and returns the
 * path as the dialog gives it.
 */
#include "app/FileChooser.h"

#include <QFileDialog>

QString AskSheetFile(QWidget* parent, bool save, const QString& proposed)
{
    // Only a save looks at the suffix; a file to read gets the CSV dialog whatever name is
    // proposed.
    if (save && proposed.endsWith(QLatin1String(".xlsx")))
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Esporta Excel"), proposed,
                                            QStringLiteral("Cartelle di Excel (*.xlsx);;Tutti i "
                                                           "file (*)"));
    const QString filter = QStringLiteral("Fogli CSV (*.csv *.txt);;Tutti i file (*)");
    return save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Esporta CSV"), proposed,
                                               filter)
                : QFileDialog::getOpenFileName(parent, QStringLiteral("Importa CSV"), proposed,
                                               filter);
}
