/*
 * Puts file error codes into Italian for the person using the register. KnownFailureReading goes
 * by the code alone, while RegisterFailureReading first looks at the path on disk, where it can
 * say more than the code does, and otherwise falls back on the former. The other functions word
 * one situation each, and TornTailKeptNotice builds on the same reading. Nothing here changes a
 * file or keeps state between calls.
 */
#include "register/KnownFailure.h"

#include "register/IoError.h"

#include <QDir>
#include <QFileInfo>

QString KnownFailureReading(int ioCode)
{
    // Each reading is a clause in lower case without a full stop, so that it can be set inside a
    // longer sentence, as TornTailKeptNotice does after its colon.
    switch (ioCode) {
    case IoError::DiskFull:
        return QStringLiteral("il disco è pieno; liberate spazio prima di continuare");
    case IoError::AccessDenied:
        return QStringLiteral("il registro non si può più scrivere: la cartella o il file è "
                              "protetto, o un altro programma lo tiene bloccato");
    case IoError::FileNotFound:
        return QStringLiteral("il registro non si trova più: la cartella è stata spostata o "
                              "il disco staccato");
    case IoError::PathNotFound:
        return QStringLiteral("la cartella del registro non c'è più: è stata spostata, "
                              "rinominata o cancellata, o il disco è stato staccato; rimettetela "
                              "al suo posto e riprovate");
    case IoError::DeviceGone:
#ifdef _WIN32
    // System error numbers of Windows; on other systems these values fall to the default.
    case 53: // the network path is not found
    case 55: // the device is no longer there
    case 64: // the network name was deleted
#endif
        return QStringLiteral("la cartella del registro non si raggiunge: la chiavetta o il disco "
                              "è stato staccato, o la rete non risponde; ricollegateli e "
                              "riprovate");
    case IoError::LockRefused:
#ifdef _WIN32
    case 32: // the file is in use by another process
#endif
        return QStringLiteral("un altro programma tiene il registro bloccato e non lo lascia "
                              "usare; chiudete quel programma (o l'altra finestra) e riprovate");
    case IoError::FileNotOpen:
        return QStringLiteral("il registro non è aperto: all'avvio non si è potuto aprire, e "
                              "non si apre ancora; rimediate alla causa detta allora e "
                              "riprovate");
    case IoError::PlantedLink:
        return QStringLiteral("al posto del registro c'è un collegamento simbolico messo da un "
                              "altro utente, che porta a un file non suo");
    // Empty means that there are no words for this code; a caller that must show something needs a
    // text of its own.
    default:
        return QString();
    }
}

QString RegisterFailureReading(int ioCode, const QString& registerPath)
{
    // QFileInfo follows symbolic links, so the tests below see the target. That is why a planted
    // link is excepted from the first one: leading to a folder, it would otherwise be told as a
    // replaced register.
    const QFileInfo found(registerPath);
    // The path is looked at again: the code alone cannot tell a register
    // replaced by a folder from one that is protected.
    if (ioCode != IoError::PlantedLink && found.exists() && !found.isFile())
        return QStringLiteral("al posto del registro %1 c'è una cartella o un file speciale, non "
                              "un registro (un altro programma lo ha sostituito o messo lì); "
                              "spostatelo o rinominatelo, rimettete il registro al suo posto e "
                              "riprovate")
            .arg(found.fileName());
    // A file reported as not found may be missing because its whole folder is: code 2 with the
    // folder gone is told as 3. With the folder still there, both codes keep their own reading at
    // the end.
    if ((ioCode == 2 || ioCode == 3) && !found.absoluteDir().exists())
        return KnownFailureReading(3);
    // Access denied is told in three ways. A file that is there but not writable is called
    // read-only; one that is not there puts the blame on the folder; one that looks writable gets
    // the general reading, which also allows for another program's lock.
    if (ioCode == IoError::AccessDenied && found.exists() && !found.isWritable())
        return QStringLiteral("il registro %1 si può solo leggere (il file è protetto); chi "
                              "amministra il computer gli dia il permesso di scrittura, o copiate "
                              "il registro in una cartella vostra")
            .arg(found.fileName());
    if (ioCode == IoError::AccessDenied && !found.exists())
        return QStringLiteral("nella cartella del registro non si può scrivere (è protetta o su "
                              "un disco di sola lettura); avviate il programma da una cartella "
                              "vostra");
    return KnownFailureReading(ioCode);
}

QString RegisterFullReading()
{
    // Six digits run from 000000 to 999999, which makes the million named here.
    return QStringLiteral("il registro è pieno: contiene 1.000.000 di bollettini, quanti ne "
                          "contano i suoi numeri a sei cifre, e non ne prende altri");
}

QString PlantedLinkNotice(const QString& path)
{
    // The full path is given, in the system's own separators, because whoever looks after the
    // folder has to find the link; the notices on a torn record name the file alone.
    return QStringLiteral("Il file %1 è un collegamento simbolico messo da un altro utente, che "
                          "porta a un file non suo: non è stato aperto e non vi è stato scritto "
                          "nulla.\rChi amministra la cartella lo tolga; un collegamento fatto da "
                          "voi a un vostro file funziona come sempre.")
        .arg(QDir::toNativeSeparators(path));
}

QString TornTailNotice(const QString& registerPath, const QString& aside)
{
    // Both names go into one arg call: chained calls would take a "%2" inside the first file name
    // for a place to fill.
    return QStringLiteral("Il registro %1 finiva con un bollettino scritto a metà (un salvataggio "
                          "interrotto, forse dal disco pieno). I bollettini interi sono tutti al "
                          "loro posto; i byte del pezzo spezzato sono stati messi da parte nel "
                          "file %2.")
        .arg(QFileInfo(registerPath).fileName(), QFileInfo(aside).fileName());
}

QString TornTailKeptNotice(const QString& registerPath, int ioCode)
{
    // A code without an Italian reading falls back to the English text of IoError, so the notice
    // still names a cause: 4 gives "Too many open files".
    QString reading = KnownFailureReading(ioCode);
    if (reading.isEmpty())
        reading = QString::fromStdString(IoError::textFor(ioCode));
    return QStringLiteral("Il registro %1 finisce con un bollettino scritto a metà (un salvataggio "
                          "interrotto, forse dal disco pieno), che non si è potuto mettere da "
                          "parte: %2. I bollettini interi si leggono come sempre; il pezzo "
                          "spezzato resta in fondo al file, e il prossimo bollettino salvato "
                          "prende il suo posto.")
        .arg(QFileInfo(registerPath).fileName(), reading);
}
