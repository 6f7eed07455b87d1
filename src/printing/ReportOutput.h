#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the report form's output goes. Left empty, jobs go to the report's
// printer and "Salva PDF..." asks for a name with the file dialog.
struct ReportOutput
{
    // Jobs are written to this PDF file instead, printer or no printer.
    QString jobFile;
    // Asks where "Salva PDF..." writes, starting from the proposed name; an
    // empty answer means the user gave up. Replacing a file is asked after.
    std::function<QString(QWidget* parent, const QString& proposed)> choosePdfName;
};
