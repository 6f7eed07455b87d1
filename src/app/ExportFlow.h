#pragma once

#include "app/FileChooser.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;
class RegisterCatalogue;
class RegisterReader;
class SlipDatesIndex;

// "Esporta CSV..." and "Esporta Excel...": which slips, which file, and the
// writing with its progress and notices, for the register window.
class ExportFlow
{
public:
    ExportFlow(QWidget* parent, RegisterReader& reader, const RegisterCatalogue& catalogue,
               const SlipDatesIndex& dates, QString registerPath, FileChooser chooser);

    // The slips shown, or those selected when the user says so, into a CSV
    // file or an Excel workbook.
    void run(bool excel, std::vector<qint64> shown, const std::vector<qint64>& selected);

    // Called on the export's thread before its first row: a test holds the
    // thread there until it has pressed Interrompi. Empty by default.
    static void setBeforeRows(std::function<void()> hook);

private:
    // The selected slips or all those shown; false when the user gave up.
    bool chooseSlips(std::vector<qint64>& records, const std::vector<qint64>& selected);
    // The file to write, its suffix added; empty when the user gave up or
    // the file is one the export may not take the place of.
    QString chooseTarget(const QString& suffix);
    // Written whole or not at all, with the notice of what happened.
    void write(bool excel, const std::vector<qint64>& records, const QString& name);

    QWidget* parent_;
    RegisterReader& reader_;
    const RegisterCatalogue& catalogue_;
    const SlipDatesIndex& dates_;
    QString registerPath_;
    FileChooser chooser_;
};
