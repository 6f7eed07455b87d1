/*
 * Builds the Italian texts for register operations that could not be carried out. The functions
 * return strings and neither show them nor touch the register, so the caller must already know the
 * outcome it reports. A \r separates what happened from the advice that follows it.
 */
#include "app/RegisterNotices.h"

namespace RegisterNotices {

QString ReadOnly(const QString& registerName, Operation operation)
{
    // Completes the sentence after the colon in the notice below.
    QString notDone;
    switch (operation) {
    case Operation::Save:
        notDone = QStringLiteral("il bollettino non è stato salvato.");
        break;
    case Operation::Change:
        notDone = QStringLiteral("le modifiche non sono state scritte.");
        break;
    case Operation::Delete:
        notDone = QStringLiteral("il bollettino non è stato cancellato.");
        break;
    case Operation::Restore:
        notDone = QStringLiteral("il bollettino non è stato ripristinato.");
        break;
    }
    // Both values go in with one arg call, so a register name that itself contains "%2" is not
    // taken for a place marker.
    return QStringLiteral("Il registro %1 si può solo leggere: %2\r"
                          "Per salvare o cambiare bollettini, copiate il registro in una "
                          "cartella in cui potete scrivere e avviate il programma da lì.")
        .arg(registerName, notDone);
}

QString NotWritten(const QString& number, SlipFile::Replaced outcome, Operation operation)
{
    // Save and Restore would be worded as a change too; Delete alone has its own wording.
    const bool change = operation != Operation::Delete;
    switch (outcome) {
    case SlipFile::Replaced::Deleted:
        // A lost change can still be kept by saving the fields as a new slip, so that advice is
        // given; a deletion that finds the slip already deleted needs none.
        return change ? QStringLiteral("Il bollettino n. %1 è stato cancellato da un'altra "
                                       "finestra o da un altro programma: le vostre modifiche "
                                       "non sono state scritte.\rPer conservarle premete SALVA: "
                                       "saranno salvate come un nuovo bollettino.")
                            .arg(number)
                      : QStringLiteral("Il bollettino n. %1 era già stato cancellato da "
                                       "un'altra finestra o da un altro programma.")
                            .arg(number);
    // One text serves every operation, since it says only that nothing was written.
    case SlipFile::Replaced::Missing:
        return QStringLiteral("Il bollettino n. %1 non è più nel registro: un altro programma "
                              "ha sostituito o accorciato il file. Nulla è stato scritto.\r"
                              "Guardate la lista aggiornata.")
            .arg(number);
    // Leaves the switch for the general notice below. Written gets that text too, so call this
    // only after a write that did not happen.
    case SlipFile::Replaced::Changed:
    case SlipFile::Replaced::Written:
        break;
    }
    // For slip 12 and Delete the first line ends "caricato: non è stato cancellato."; for Change
    // it says the changes were not written.
    return QStringLiteral("Il bollettino n. %1 è stato cambiato da un'altra finestra o da un "
                          "altro programma dopo che l'avete caricato: %2\r"
                          "Caricatelo di nuovo dalla lista per vederlo com'è ora.")
        .arg(number, change ? QStringLiteral("le vostre modifiche non sono state scritte.")
                            : QStringLiteral("non è stato cancellato."));
}

// The text states that the list has been updated, so it holds only if the caller rebuilds the list
// as well.
QString LineGone(const QString& number)
{
    return QStringLiteral("Il bollettino n. %1 non è più nel registro come lo mostrava la "
                          "lista: un'altra finestra o un altro programma lo ha cancellato o "
                          "spostato.\rLa lista è stata aggiornata.")
        .arg(number);
}

// The text promises that nothing was written, so it belongs before any write to the register.
QString NothingLoaded()
{
    return QStringLiteral("Nessun bollettino è stato caricato dalla lista: nulla è stato "
                          "scritto.\rScegliete il bollettino nella lista e riprovate.");
}

} // namespace RegisterNotices
