#pragma once

#include <QString>
#include <QStringList>

// Where the program finds and keeps its files.

// A folder the program will work in, and what is wrong with it (an Italian
// text naming the folder; empty when it is there and can be written).
struct FolderChoice
{
    QString folder;
    QString problem;
    bool readOnly = false; // there, but nothing can be written in it
};

// "Bollettini" in the user's documents folder (the XDG one on Linux).
QString DefaultSlipFolder();

// The folder of the register: the one the program was started in when it
// holds a register "salvatox1.dati" (kept there on purpose), otherwise
// `slipFolder`, made when missing.
FolderChoice ChooseSlipFolder(const QString& startFolder, const QString& slipFolder);

// "ch8bis" in the user's configuration folder (XDG_CONFIG_HOME on Linux,
// %APPDATA% on Windows).
QString DefaultConfigFolder();

// The folder of the corrections "Allinea.ini" and of "Registro.ini": beside
// the executable when that folder can be written and the program is not
// installed for the whole system, otherwise `configFolder`, made when missing.
FolderChoice ChooseConfigFolder(const QString& programFolder, bool systemInstall,
                                const QString& configFolder);

// The places the guide is looked for, in order: the current folder, beside
// the executable, and the program's shared data folder of an installed
// program (share/ch8bis beside bin, then the system's data folders).
QStringList GuidePlaces(const QString& name, const QString& currentFolder,
                        const QString& programFolder);

// The first of GuidePlaces that holds the file, or an empty text.
QString FindGuide(const QString& name, const QString& currentFolder, const QString& programFolder);
