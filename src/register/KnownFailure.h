#pragma once

#include <QString>

// What a failed file operation means for the user, in Italian, for the
// causes the user can do something about: one reading for every window and
// operation that meets them. Empty for any other code.
QString KnownFailureReading(int ioCode);

// The same for a failure of the register at `registerPath`, looked at as it
// is now: a folder in its place, its folder gone, the file or the folder
// protected are each said as such.
QString RegisterFailureReading(int ioCode, const QString& registerPath);

// A register of 1,000,000 slips, that six-digit numbers cannot number further.
QString RegisterFullReading();

// A symbolic link in the place of a file of the program's (the register,
// its history, the settings) that another user planted there.
QString PlantedLinkNotice(const QString& path);

// The register was found with a cut record at its end, now kept in `aside`.
QString TornTailNotice(const QString& registerPath, const QString& aside);

// The same, when the cut record could not be set aside (the `ioCode` failure).
QString TornTailKeptNotice(const QString& registerPath, int ioCode);
