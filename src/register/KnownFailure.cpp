#include "register/KnownFailure.h"

#include "register/IoError.h"

#include <QDir>
#include <QFileInfo>

QString KnownFailureReading(int ioCode)
{
    switch (ioCode) {
    case IoError::DiskFull:
        return QStringLiteral("il disco è pieno; liberate spazio prima di continuare");
    case IoError::AccessDenied:
        return QStringLiteral("il registro non si può più scrivere: la cartella o il file è "
                              "protetto, o un altro programma lo tiene bloccato");
    case 2:
        return QStringLiteral("il registro non si trova più: la cartella è stata spostata o "
                              "il disco staccato");
    case IoError::PlantedLink:
        return QStringLiteral("al posto del registro c'è un collegamento simbolico messo da un "
                              "altro utente, che porta a un file non suo");
    default:
        return QString();
    }
}

QString RegisterFullReading()
{
    return QStringLiteral("il registro è pieno: contiene 1.000.000 di bollettini, quanti ne "
                          "contano i suoi numeri a sei cifre, e non ne prende altri");
}

QString PlantedLinkNotice(const QString& path)
{
    return QStringLiteral("Il file %1 è un collegamento simbolico messo da un altro utente, che "
                          "porta a un file non suo: non è stato aperto e non vi è stato scritto "
                          "nulla.\rChi amministra la cartella lo tolga; un collegamento fatto da "
                          "voi a un vostro file funziona come sempre.")
        .arg(QDir::toNativeSeparators(path));
}

QString TornTailNotice(const QString& registerPath, const QString& aside)
{
    return QStringLiteral("Il registro %1 finiva con un bollettino scritto a metà (un salvataggio "
                          "interrotto, forse dal disco pieno). I bollettini interi sono tutti al "
                          "loro posto; i byte del pezzo spezzato sono stati messi da parte nel "
                          "file %2.")
        .arg(QFileInfo(registerPath).fileName(), QFileInfo(aside).fileName());
}

QString TornTailKeptNotice(const QString& registerPath, int ioCode)
{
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
