#pragma once

#include "shell/ActivationWatcher.h"
#include "shell/FailureGuard.h"
#include "app/MainU.h"
#include "shell/MessageDialogs.h"
#include "controls/SlipEdit.h"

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
        ResetFailureHandler();
        Dialogs::clearQueue();
        Dialogs::clearHistory();
    }
    ~AppFixture()
    {
        window_.reset();
        ResetFailureHandler();
        Dialogs::clearQueue();
        QDir::setCurrent(previous_);
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Creates the window (FormCreate runs) without showing it.
    TMainFM& create()
    {
        window_ = std::make_unique<TMainFM>();
        window_->SettingsPath = path(QStringLiteral("Allinea.ini"));
        window_->EndApplication = [this] { ++endRequests; };
        return *window_;
    }

    // Creates (unless created), shows, and waits for the first activation.
    bool start()
    {
        TMainFM& w = window_ ? *window_ : create();
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w) &&
               QTest::qWaitFor([&] { return w.activation().runs() >= 1; }, 5000);
    }

    TMainFM& window() { return *window_; }
    void destroy() { window_.reset(); }

    int endRequests = 0;

private:
    QTemporaryDir dir_;
    QString previous_;
    std::unique_ptr<TMainFM> window_;
};
