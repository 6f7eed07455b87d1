#pragma once

#include <QString>
#include <QStringList>

// What the print system says of its printers at one moment.
struct PrintSystemView
{
    bool answers = false;   // it answered in time
    QStringList printers;   // the printers installed, by name
    QString defaultPrinter; // empty when none is the default
};

// Asks the print system on a thread of its own, the window answering
// meanwhile under a busy cursor, and gives up after a few seconds: a
// spooler that hangs is one that does not answer.
PrintSystemView LookUpPrintSystem();
