#pragma once

#include "app/FileChooser.h"
#include "exchange/ImportPlan.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class HistoryRecorder;
class QWidget;
class RegisterReader;
class SlipFile;

// "Importa CSV...": the sheet chosen and read, its preview, the questions,
// and the slips added with their progress, history and notices.
class ImportFlow
{
public:
    // `reload` reads the register again in the window that asked.
    ImportFlow(QWidget* parent, SlipFile& file, RegisterReader& reader, HistoryRecorder& history,
               FileChooser chooser, std::function<void()> reload);

    void run();

private:
    // The sheet chosen, read and planned; nothing when the user gave up or
    // was told why it cannot be imported.
    std::optional<ImportPlan> readSheet(const QString& name);
    // The rows the user kept in the preview and agreed to add.
    QList<qint32> chooseRows(ImportPlan& plan, const QString& name);
    // The register may take the rows: it is writable and holds none of them
    // since the preview opened.
    bool mayAdd(const ImportPlan& plan, const QList<qint32>& rows);
    // Appends the rows with their history, then tells what was added.
    void add(const ImportPlan& plan, const QList<qint32>& rows, const QString& name);

    QWidget* parent_;
    SlipFile& file_;
    RegisterReader& reader_;
    HistoryRecorder& history_;
    FileChooser chooser_;
    std::function<void()> reload_;
};
