/*
 * Turns an exception, or no more than the fact that one occurred, into the Italian text shown to
 * the user. Known() tries the types it can explain, first a settings save and then a register
 * error, and returns an empty string when neither fits. General() holds the wording that needs no
 * cause, and OpenFailed() always has one to give, since it supplies its own reading when the error
 * code has none. The functions keep no state and show nothing themselves.
 */
#include "app/FailureMessages.h"

#include "page/AlignmentSettings.h"
#include "register/IoError.h"
#include "register/KnownFailure.h"

#include <QDir>
#include <QFileInfo>

namespace FailureMessages {

namespace {

// Begins with the "\r" that separates the parts of these messages, so Known() can append it
// straight after its full stop; with nothing waiting on screen it adds nothing.
QString SlipNote(bool slipOnScreen)
{
    return slipOnScreen ? QStringLiteral("\rI dati sullo schermo sono ancora lì: potete "
                                         "riprovare appena rimediato.")
                        : QString();
}

// Each cause gets its own advice, and Other leaves the switch for the general wording at the end.
// Texts with two values pass them in one arg() call, so a "%1" inside a path is not taken for a
// place to fill.
QString SettingsText(const SettingsSaveError& error)
{
    const QString name = QDir::toNativeSeparators(error.path());
    switch (error.cause()) {
    case SettingsSaveError::Cause::FileReadOnly:
        return QStringLiteral("Le correzioni non sono state salvate: il file %1 è di sola "
                              "lettura, e resta com'è.\rSe volete salvarle, togliete al file la "
                              "protezione dalla scrittura e premete di nuovo Salva.")
            .arg(name);
    case SettingsSaveError::Cause::FolderReadOnly:
        return QStringLiteral("Le correzioni non sono state salvate: nella cartella %1 non si "
                              "può scrivere (%2).\rLe correzioni restano valide finché il "
                              "programma è aperto; per salvarle, chi amministra il computer "
                              "dia il permesso di scrivere in quella cartella.")
            .arg(QDir::toNativeSeparators(QFileInfo(error.path()).absolutePath()), error.reason());
    case SettingsSaveError::Cause::DiskFull:
        return QStringLiteral("Le correzioni non sono state salvate: il disco è pieno (%1).\r"
                              "Il file %2 è rimasto com'era; liberate spazio e premete di "
                              "nuovo Salva.")
            .arg(error.reason(), name);
    case SettingsSaveError::Cause::Other:
        break;
    }
    return QStringLiteral("Le correzioni non sono state salvate nel file %1 (%2).\rIl file è "
                          "rimasto com'era.")
        .arg(name, error.reason());
}

} // namespace

QString Known(const std::exception& failure, const QString& registerPath, bool slipOnScreen)
{
    if (const auto* settings = dynamic_cast<const SettingsSaveError*>(&failure))
        return SettingsText(*settings);
    const auto* io = dynamic_cast<const IoError*>(&failure);
    if (!io)
        return QString();
    // Answered before the general reading because this notice is complete as it is: it gets
    // neither the system's text nor the note about the slip on screen.
    if (io->code() == IoError::PlantedLink)
        return PlantedLinkNotice(registerPath);
    QString reading = RegisterFailureReading(io->code(), registerPath);
    if (reading.isEmpty())
        return QString();
    // The reading is written to follow a colon, as in OpenFailed(); here it opens the sentence and
    // needs a capital. The empty case has to be gone by now, since an empty string has no first
    // character to change.
    reading[0] = reading[0].toUpper();
    return QStringLiteral("%1 (%2).%3")
        .arg(reading, QString::fromLocal8Bit(io->what()), SlipNote(slipOnScreen));
}

QString General(bool slipOnScreen)
{
    if (slipOnScreen)
        return QStringLiteral("E' stato commesso un errore !\rI dati sullo schermo non sono "
                              "stati salvati: salvateli o stampateli prima di chiudere il "
                              "programma.");
    return QStringLiteral("E' stato commesso un errore !\rChiudere e riavviare il programma");
}

QString OpenFailed(const IoError& error, const QString& registerPath)
{
    QString reading = RegisterFailureReading(error.code(), registerPath);
    if (reading.isEmpty())
        reading = QStringLiteral("il sistema non lo permette");
    return QStringLiteral("Il registro dei bollettini %1 non si è potuto aprire: %2 (%3).\r"
                          "Si possono compilare e stampare bollettini; il registro si apre "
                          "da sé alla prossima operazione, appena è di nuovo raggiungibile.")
        .arg(QDir::toNativeSeparators(QFileInfo(registerPath).absoluteFilePath()), reading,
             QString::fromLocal8Bit(error.what()));
}

} // namespace FailureMessages
