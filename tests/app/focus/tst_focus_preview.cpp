/*
 * Opens the print preview from PREVIEW and follows the keyboard between it, its dialogs, the main
 * window and another X client. The tests write their road as steps for Drive, where an action is a
 * key, a click or a call and the next condition looks for its effect. preview() is asked again
 * inside the lambdas, as there is no preview yet when the lists are built. Two tests compare the
 * activation count with one taken just before a click. closePreview() is the last step in all of
 * them, after the key or call that closes the window.
 */
#include "FocusTestCase.h"

#include "controls/UpDown.h"

#include <QPrintPreviewWidget>
#include <QProcess>
#include <QToolBar>

using namespace KeyRoad;

// The slip's preview with real keys and clicks: it takes the keyboard, its
// tools answer their letters, and a click back into the main window, or a
// road through another application, runs the activation sequence once.
class TestFocusPreview : public FocusTestCase
{
    Q_OBJECT

    qreal zoom_ = 0;

private slots:
    // Space on PREVIEW opens the preview, which then takes the keys: a second
    // Space opens nothing, Ctrl+P prints, Esc closes it.
    void previewTakesTheKeyboard()
    {
        // The counter may have grown before this test, so the print is judged by a difference of
        // one.
        const int jobs = jobsSent_;
        QString failed;
        // A key goes to whatever has the keyboard, so the steps wait for the right window before
        // sending one. Were the second Space to reach PREVIEW again, it could open another
        // preview, which previews() would count.
        QVERIFY2(
            Drive({{QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
                    [this] {
                        // PREVIEW gets the focus first, because Space presses the button that
                        // holds it.
                        w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                        Key(QStringLiteral("space"));
                    }},
                   {QStringLiteral("preview has the keyboard"),
                    [this] { return FocusedIn(preview()); }, [] { Key(QStringLiteral("space")); }},
                   {QStringLiteral("one preview only"), [] { return previews() == 1; },
                    [] { Key(QStringLiteral("ctrl+p")); }, 300},
                   {QStringLiteral("Ctrl+P printed"),
                    [this, jobs] { return jobsSent_ == jobs + 1; }, nullptr},
                   {QStringLiteral("preview has the keyboard again"),
                    [this] { return FocusedIn(preview()); }, [] { Key(QStringLiteral("Escape")); }},
                   closePreview()},
                  failed),
            qPrintable(failed));
    }

    // The save tool opens a file dialog, and two Escapes follow. The first closes the dialog; the
    // second is sent only once no dialog is up and the preview is active, so it closes the preview
    // and proves that the keyboard had come back.
    void fileDialogGivesThePreviewBack()
    {
        QString failed;
        QVERIFY2(Drive({{QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
                         [this] {
                             w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                             Key(QStringLiteral("space"));
                         }},
                        {QStringLiteral("preview has the keyboard"),
                         [this] { return FocusedIn(preview()); },
                         [this] {
                             // A real click needs a widget, and an action is none: the toolbar
                             // hands over the button it made for savePdfAction.
                             auto* bar = preview()->findChild<QToolBar*>();
                             Click(bar->widgetForAction(preview()->savePdfAction));
                         }},
                        {QStringLiteral("file dialog has the keyboard"), DialogUp,
                         [] { Key(QStringLiteral("Escape")); }},
                        {QStringLiteral("preview has the keyboard back"),
                         [this] { return NoDialog() && FocusedIn(preview()); },
                         [] { Key(QStringLiteral("Escape")); }},
                        closePreview()},
                       failed),
                 qPrintable(failed));
    }

    // The preview's tools that have no key of their own answer to the letter
    // underlined in their captions: the printer setup opens with Alt+I and
    // Esc gives the preview back, which the fit tools change.
    void previewToolsByKeyboard()
    {
        QString failed;
        const bool ok =
            Drive({{QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
                    [this] {
                        w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                        Key(QStringLiteral("space"));
                    }},
                   {QStringLiteral("preview has the keyboard"),
                    [this] { return FocusedIn(preview()); }, [] { Key(QStringLiteral("alt+i")); }},
                   {QStringLiteral("printer setup has the keyboard"),
                    [] {
                        // DialogUp() is asked first because activeModalWidget() is null when no
                        // modal dialog is open, and its name could not be read then.
                        return DialogUp() && QApplication::activeModalWidget()->objectName() ==
                                                 QLatin1String("PrinterSetup");
                    },
                    [] { Key(QStringLiteral("Escape")); }},
                   {QStringLiteral("preview has the keyboard back"),
                    [this] { return NoDialog() && FocusedIn(preview()); },
                    [this] {
                        // A member holds the factor, so that the next step's condition can still
                        // read it. It has to be measured before Alt+A goes out, or there would be
                        // no earlier size to compare with.
                        zoom_ = preview()->findChild<QPrintPreviewWidget*>()->zoomFactor();
                        Key(QStringLiteral("alt+a"));
                    }},
                   {QStringLiteral("Alt+A fits the page's width"),
                    [this] {
                        // Both are asked for: the mode says which fit was chosen, the changed
                        // factor that the view really took another size from it.
                        auto* view = preview()->findChild<QPrintPreviewWidget*>();
                        return view->zoomMode() == QPrintPreviewWidget::FitToWidth &&
                               view->zoomFactor() != zoom_;
                    },
                    [] { Key(QStringLiteral("alt+p")); }},
                   {QStringLiteral("Alt+P shows the whole page"),
                    [this] {
                        // The step before left the mode at FitToWidth, so FitInView here shows
                        // that Alt+P changed it.
                        return preview()->findChild<QPrintPreviewWidget*>()->zoomMode() ==
                               QPrintPreviewWidget::FitInView;
                    },
                    [] { Key(QStringLiteral("Escape")); }},
                   closePreview()},
                  failed);
        QVERIFY2(ok, qPrintable(failed));
    }

    // A click into the main window while the preview is open: the activation
    // sequence runs first, then the click does what it was made for.
    void clickBackFromThePreview_data()
    {
        // The values pick what is clicked and what is expected of it; salva takes the last else in
        // both places.
        QTest::addColumn<QString>("road");
        QTest::newRow("typing into INTEST1") << "intest1";
        QTest::newRow("an arrow step") << "arrow";
        QTest::newRow("SALVA asks") << "salva";
    }
    void clickBackFromThePreview()
    {
        QFETCH(QString, road);
        QList<Step> steps = openPreviewBeside();
        // Captured by reference: the click step fills it while Drive runs and the next condition
        // reads it, so it has to live until Drive has returned.
        int runs = 0;
        steps.append({{}, {}, [&] {
                          // Counted at the moment of the click, so that a run while the preview
                          // was opening is not taken for one caused by the click.
                          runs = w_->activation().runs();
                          // The arrow is clicked at half the control's width and 3 pixels from its
                          // top, which is in the upper arrow.
                          if (road == QLatin1String("intest1"))
                              Click(w_->INTEST1);
                          else if (road == QLatin1String("arrow"))
                              Click(w_->UpDown1, QPoint(w_->UpDown1->width() / 2, 3));
                          else
                              Click(w_->SalvaBtn);
                      }});
        // Exactly one more is wanted: with a count of 4 before the click, 5 passes and 4 or 6 does
        // not.
        steps.append({QStringLiteral("the sequence ran once"),
                      [&] { return w_->activation().runs() == runs + 1; }, nullptr});
        if (road == QLatin1String("intest1")) {
            steps.append({QStringLiteral("INTEST1 has the keyboard"),
                          [this] { return FocusOn(w_->INTEST1); },
                          [] { Key(QStringLiteral("x")); }});
            steps.append({QStringLiteral("the key typed into INTEST1"),
                          [this] {
                              // CCNR has to stay empty as well: had the keyboard gone there after
                              // the sequence, the x would show in it.
                              return w_->INTEST1->text() == QLatin1String("x") &&
                                     w_->CCNR->text().isEmpty();
                          },
                          nullptr});
        } else if (road == QLatin1String("arrow")) {
            // Edit1 is read only after the run has been counted, so a sequence that undid the
            // arrow's step would be noticed.
            steps.append({QStringLiteral("the step is kept"),
                          [this] { return w_->Edit1->text() == QLatin1String("5"); }, nullptr,
                          300});
        } else {
            // The question comes up with the preview still open. Escape answers it, and the dialog
            // must be gone before the preview is closed.
            steps.append(
                {QStringLiteral("SALVA asks"), DialogUp, [] { Key(QStringLiteral("Escape")); }});
            steps.append({QStringLiteral("question closed"), NoDialog, nullptr});
        }
        // Closed by a call and not by Escape, since the keyboard has been moved to the main window
        // by now.
        steps.append({{}, {}, [this] { preview()->close(); }});
        steps.append(closePreview());
        QString failed;
        QVERIFY2(Drive(steps, failed), qPrintable(failed));
    }

    // Preview, another application, then the main window: the sequence runs.
    // Main window, another application, main window: it does not.
    void backThroughAnotherApplication()
    {
        QProcess other;
        other.start(QStringLiteral(CH8BIS_XMESSAGE),
                    {QStringLiteral("-geometry"), QStringLiteral("300x80+10+600"),
                     QStringLiteral("altra applicazione")});
        QVERIFY(other.waitForStarted());
        QProcess find;
        // With --sync xdotool waits until a visible window of that class name exists, so its
        // finishing means that there is one. It prints the window's number and a line end, which
        // trimmed() takes off.
        find.start(QStringLiteral(CH8BIS_XDOTOOL),
                   {QStringLiteral("search"), QStringLiteral("--sync"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                    QStringLiteral("xmessage")});
        QVERIFY(find.waitForFinished(10000));
        const QString otherWindow = QString::fromLatin1(find.readAllStandardOutput()).trimmed();
        // Without a number the later xdotool calls would have no window to aim at.
        QVERIFY(!otherWindow.isEmpty());
        // A window manager gives the new window the focus: take it back first.
        if (UnderWindowManager())
            QTRY_VERIFY(!QGuiApplication::focusWindow());
        w_->activateWindow();
        QTRY_VERIFY(FocusedIn(w_));
        // The point 20,20 is counted from the other window's own corner and lies within its
        // 300x80, wherever the window was put. The number is copied, as the steps run later.
        auto toOther = [otherWindow] {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), otherWindow,
                     QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("click"),
                     QStringLiteral("1")});
            if (!UnderWindowManager()) // nobody gives an X client the focus on a click
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
        };

        QList<Step> steps = openPreviewBeside();
        int runs = 0;
        steps.append({{}, {}, toOther});
        // focusWindow() is null while none of this program's windows has the focus, which is how
        // the other application's turn is seen.
        steps.append({QStringLiteral("the other application has the keyboard"),
                      [] { return !QGuiApplication::focusWindow(); },
                      [&] {
                          // The preview was the last window of the program in use, so this way
                          // back must count one run. The count is taken only here, which leaves
                          // out whatever ran while the preview opened.
                          runs = w_->activation().runs();
                          Click(w_->INTEST2);
                      }});
        steps.append({QStringLiteral("the sequence ran, INTEST2 has the keyboard"),
                      [&] { return w_->activation().runs() == runs + 1 && FocusOn(w_->INTEST2); },
                      toOther});
        // This time the main window was the last one in use, so the same trip must leave the count
        // alone: 4 before the click on INTEST2, 5 after it, and still 5 after the one on INTEST1.
        steps.append({QStringLiteral("the other application has the keyboard again"),
                      [] { return !QGuiApplication::focusWindow(); },
                      [this] { Click(w_->INTEST1); }});
        steps.append({QStringLiteral("INTEST1 has the keyboard"),
                      [this] { return FocusOn(w_->INTEST1); }, nullptr});
        // Looked at after INTEST1 has the keyboard; any earlier, the count would be right simply
        // because the window was not back yet.
        steps.append({QStringLiteral("no second run"),
                      [&] { return w_->activation().runs() == runs + 1; }, nullptr, 300});
        steps.append({{}, {}, [this] { preview()->close(); }});
        steps.append(closePreview());
        QString failed;
        // Kept until the other process has been ended, because QVERIFY2 returns from the test on
        // failure and would pass over the kill.
        const bool ok = Drive(steps, failed);
        other.kill();
        other.waitForFinished();
        QVERIFY2(ok, qPrintable(failed));
    }
};

QTEST_MAIN(TestFocusPreview)
#include "tst_focus_preview.moc"
