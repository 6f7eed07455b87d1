#pragma once

#include <QString>

#include <functional>

class QWidget;

// Asks for the file to write (save) or to read, starting from `proposed`;
// empty when the user gave up. Tests put their own in its place.
using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& proposed)>;

// The file dialogs of the register's spreadsheets: CSV both ways, Excel out
// (a proposed name ending in ".xlsx").
QString AskSheetFile(QWidget* parent, bool save, const QString& proposed);
