#pragma once

#include <QString>

// The program's messages as its users read them, written here once for the
// tests that check which one was shown.
namespace MessageTexts {
inline const QString Failure =
    QStringLiteral("E' stato commesso un errore !\rChiudere e riavviare il programma");
// The same failure while the fields hold a slip that is not saved: no
// advice to close the program.
inline const QString FailureSlipKept =
    QStringLiteral("E' stato commesso un errore !\rI dati sullo schermo non sono stati salvati: "
                   "salvateli o stampateli prima di chiudere il programma.");
inline const QString DigitsOnly = QStringLiteral("Accetto solo valori numerici !!");
inline const QString SaveQuestion = QStringLiteral("Volete salvare i dati ?");
inline const QString DeleteQuestion =
    QStringLiteral("ATTENZIONE, siete sicuri di voler\r cancellare questo record ?");
inline const QString EndQuestion = QStringLiteral("Volete terminare il programma ?");
} // namespace MessageTexts
