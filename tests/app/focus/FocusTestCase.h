#pragma once

#include "support/AppTestCase.h"
#include "support/KeyRoad.h"
#include "support/RecordBytes.h"

#include "controls/SlipEdit.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ActivationWatcher.h"
#include "shell/ApplicationTitle.h"

#include <QApplication>
#include <QPushButton>

// Roads of the X server's own key presses and clicks (KeyRoad) through one
// main window, shown for the whole program: two slips saved, prints going to
// a job file, the dialogs' captions set as the program sets them. Each case
// starts with the main window active and CCNR and INTEST1 empty. A program
// derives from it and declares its roads as private slots.
class FocusTestCase : public AppTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        startForRoads();
    }
    void cleanupTestCase() { finish(); }
    void init() { readyForRoad(); }

protected:
    static bool UnderWindowManager()
    {
        return qEnvironmentVariable("CH8BIS_WINDOW_MANAGER") != QLatin1String("none") &&
               !qEnvironmentVariableIsEmpty("CH8BIS_WINDOW_MANAGER");
    }
    static void xdotool(const QStringList& arguments) { QVERIFY(KeyRoad::Xdotool(arguments)); }

    void startForRoads()
    {
        watchdog_.stop(); // the roads answer their dialogs with keys
        QApplication::setApplicationDisplayName(ApplicationTitle());
        using namespace RecordBytes;
        createWith({Live("0", {{"CCNR", "1111"}, {"IMPLETT", "#A/1#"}}),
                    Live("1", {{"CCNR", "2222"}, {"IMPLETT", "#B/5#"}})},
                   Printing::ToJobFile);
        connect(report_.get(), &TQRFM::jobSent, this, [this] { ++jobsSent_; });
        QVERIFY(start());
    }
    void readyForRoad()
    {
        Dialogs::clearHistory();
        w_->activateWindow();
        QTRY_VERIFY(KeyRoad::FocusedIn(w_));
        w_->CCNR->clear();
        w_->INTEST1->clear();
    }

    SlipPreviewWindow* preview() const { return report_->previewWindow(); }
    static int previews()
    {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += qobject_cast<SlipPreviewWindow*>(top) && top->isVisible();
        return count;
    }

    // PREVIEW pressed with Space, and the preview moved beside the main
    // window, so that the main window can be clicked while it is open.
    QList<KeyRoad::Step> openPreviewBeside()
    {
        using namespace KeyRoad;
        return {
            {QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
             [this] {
                 w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                 Key(QStringLiteral("space"));
             }},
            {QStringLiteral("preview has the keyboard"), [this] { return FocusedIn(preview()); },
             nullptr},
            // Moved once the window manager has taken it (it has a frame):
            // before that, a window manager on a busy machine may lose the
            // move and maximise the preview over the main window after all.
            {QStringLiteral("window manager has the preview"),
             [this] {
                 return !UnderWindowManager() ||
                        preview()->frameGeometry() != preview()->geometry();
             },
             nullptr},
            {QStringLiteral("preview beside the main window"),
             [this] {
                 if (besideOnServer())
                     return true;
                 preview()->showNormal();
                 preview()->setGeometry(QRect(10, 40, 480, 400));
                 return false;
             },
             nullptr},
            {QStringLiteral("preview still beside, with the keyboard"),
             [this] { return FocusedIn(preview()) && besideOnServer(); }, nullptr, 300},
        };
    }
    // Where the X server has it, not where Qt asked for it to be.
    bool besideOnServer() const
    {
        const QRect place = KeyRoad::ServerGeometry(preview());
        const QRect main = KeyRoad::ServerGeometry(w_);
        return !place.isEmpty() && !main.isEmpty() && !place.intersects(main);
    }
    KeyRoad::Step closePreview()
    {
        return {QStringLiteral("preview closed, CCNR has the keyboard"),
                [this] { return !preview() && KeyRoad::FocusOn(w_->CCNR); }, nullptr};
    }

    int jobsSent_ = 0;
};
