#pragma once

#include "printing/ReportOutput.h"

#include <QString>

#include <functional>

// What the main window asks of the world around it, in one place so that a
// test can put its own: each one left empty is the program's own.
struct WindowSeams
{
    // Ends the program's event loop (exit code 0).
    std::function<void()> endApplication;
    // The settings file, "Allinea.ini" beside the executable.
    QString settingsPath;
    // Where printed jobs and "Salva PDF..." go, handed to the report form.
    ReportOutput report;
};
