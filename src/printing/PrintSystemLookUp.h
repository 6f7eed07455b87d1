#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

class QObject;

// The same question, the answer handed to `then` on the window's thread
// once it comes, unless `context` has gone by then. Nothing waits.
void LookUpPrintSystemLater(QObject* context, std::function<void(const PrintSystemView&)> then);
