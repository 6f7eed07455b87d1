#pragma once

#include "app/MainU.h"
#include "controls/SlipEdit.h"
#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A main window started in a fresh directory, as the program starts it: the
// register in the current directory, dialogs scripted, failure handler reset.
class AppFixture
{
public:
    AppFixture() : previous_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
        InstallFailureHandler(nullptr);
        Dialogs::clearQueue();
        Dialogs::clearHistory();
    }
    ~AppFixture()
    {
        window_.reset();
        InstallFailureHandler(nullptr);
        Dialogs::clearQueue();
        QDir::setCurrent(previous_);
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString registerPath() const { return path(QStringLiteral("salvatox1.dati")); }

    // The program's seams pointed into the directory, the end of the
    // program counted.
    WindowSeams seams(ReportOutput report = {})
    {
        return {[this] { ++endRequests; }, path(QStringLiteral("Allinea.ini")), std::move(report)};
    }

    // Creates the window (FormCreate runs) without showing it.
    TMainFM& create(ReportOutput report = {})
    {
        window_ = std::make_unique<TMainFM>(seams(std::move(report)));
        return *window_;
    }

    // Creates (unless created), shows, and waits for the first activation.
    bool start()
    {
        TMainFM& w = window_ ? *window_ : create();
        w.show();
        w.activateWindow();
        // Settled: the drop-downs' index read on its thread, so that a test's
        // own reads of the register are the only ones from then on.
        // Waits long enough for a window manager on a loaded machine.
        return QTest::qWaitForWindowActive(&w, 10000) &&
               QTest::qWaitFor([&] { return w.activation().runs() >= 1; }, 10000) &&
               QTest::qWaitFor([&] { return w.partiesComplete(); }, 10000);
    }

    TMainFM& window() { return *window_; }
    void destroy() { window_.reset(); }

    int endRequests = 0;

private:
    QTemporaryDir dir_;
    QString previous_;
    std::unique_ptr<TMainFM> window_;
};
