#pragma once

#include "app/FileChooser.h"
#include "backup/BackupArchive.h"

#include <QString>

#include <functional>

class QWidget;

// "Copia di sicurezza..." and "Ripristina da copia...": the questions, the
// file dialogs and the progress around the copies of src/backup, for the
// window that asks.
class BackupFlow
{
public:
    // Where the copy goes, or where it is read from; empty when cancelled.
    using FileChooser = ::FileChooser;

    BackupFlow(QWidget* parent, BackupSources sources, FileChooser chooser = {});

    // Asks for a file and writes the copy there, with a notice of what it holds.
    void makeCopy();
    // Lists the copies, shows what one would change, and puts it back after a
    // question; true when the register was replaced.
    bool restoreCopy();
    // The copy kept at exit; a failure is told and the program goes on ending.
    void keepAutomaticCopy();

private:
    QWidget* parent_;
    BackupSources sources_;
    FileChooser chooser_;
};

// Runs work on a thread of its own while a progress window says `text`; the
// window answers meanwhile. A failure of the work is thrown again here.
void RunWithProgress(QWidget* parent, const QString& text, const std::function<void()>& work);
