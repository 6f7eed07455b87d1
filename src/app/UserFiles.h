#pragma once

#include <QString>

// The files the program keeps for the user, once their folders are chosen.
struct UserFiles
{
    QString registerPath; // "salvatox1.dati", its history beside it
    QString settingsPath; // "Allinea.ini", "Registro.ini" beside it
};

// Chooses the slip folder and the settings folder, makes them on first
// start, makes the slip folder the current directory, and tells the user in
// Italian what keeps a folder, the guide or the history from being used.
UserFiles PrepareUserFiles(bool systemInstall);

// The folder a file dialog opens on: the documents folder, or the home
// folder where the system names one that was never made (the dialog would
// take its name for the file to open).
QString DocumentsFolder();
