/*
 * Drives one running main window with real X key presses and clicks, and checks which window and
 * which control has the keyboard afterwards. A case lists its road as a row of Step values;
 * drive() works through them from a timer, waiting for a condition before it sends the next input,
 * so the input meets the window it is meant for. The main window, the report form and the register
 * file are made once and shared by the cases, so a case puts back what it changed, usually before
 * the check that may end it. Counters such as the activation runs and the jobs sent go on across
 * cases and are compared with a value read during the case. The program needs the xcb platform and
 * skips itself elsewhere.
 */
#include "support/AppFixture.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/PartyDropDown.h"
#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "controls/UpDown.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ActivationWatcher.h"
#include "shell/ApplicationTitle.h"
#include "support/NamedChild.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

using namespace RecordBytes;

namespace {

// One step of a road through the program: wait until `until` holds (or, with
// `settle`, let that many milliseconds pass and require it then), then `then`.
struct Step
{
    // Goes into the failure message when the step is not reached, so it names the state waited for
    // and not the input sent.
    QString what;
    // Empty means nothing to wait for: the step runs at the next tick. It is called again at each
    // tick until it holds, so it may also nudge things along, as openPreviewBeside() does.
    std::function<bool()> until;
    // Null for a step that only checks. Roads end in such a step, because drive() returns once the
    // last step is done and would not wait for the effect of a last input.
    std::function<void()> then;
    // Milliseconds counted from the end of the wait of the step before, its action included. Meant
    // for states that already hold and must go on holding, such as "no second preview": with 300
    // the condition is looked at once, at the first tick after 300 ms, and a false answer fails
    // the road at once.
    int settle = 0;
};

// Tells the two ways of running apart by an environment variable. Both tests are needed: an unset
// variable reads as an empty string, which differs from "none" and would otherwise count as a
// window manager. So unset, empty and "none" give false, and other text gives true.
bool UnderWindowManager()
{
    return qEnvironmentVariable("CH8BIS_WINDOW_MANAGER") != QLatin1String("none") &&
           !qEnvironmentVariableIsEmpty("CH8BIS_WINDOW_MANAGER");
}

// For failure messages: a QPushButton with the object name PreviewBtn gives
// "PreviewBtn:QPushButton", an unnamed one ":QPushButton". A null object gives "none", which is
// what a road reports when another application has the focus.
QString Name(const QObject* object)
{
    return object ? object->objectName() + QLatin1Char(':') +
                        QString::fromLatin1(object->metaObject()->className())
                  : QStringLiteral("none");
}

} // namespace

// Focus, clicks and the activation sequence, driven by the X server's own
// key presses and clicks, with no window manager and under one.
class TestFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> app_;
    // The window gets this form as a plain pointer, so the form has to outlive it. Members are
    // destroyed in reverse order, the form before app_, which is why cleanupTestCase() resets both
    // by hand.
    std::unique_ptr<TQRFM> report_;
    // Borrowed from app_, set at the end of initTestCase() and valid until app_ is reset.
    TMainFM* w_ = nullptr;
    // Counts on through the whole program. A case keeps the value from its start and compares with
    // that plus one.
    int jobsSent_ = 0;
    // Hands the zoom factor from one step of previewToolsByKeyboard() to the next, since the steps
    // are separate calls.
    qreal zoom_ = 0;

    // Runs the tool and waits for it to end, without running Qt's event loop meanwhile. The events
    // it causes are therefore handled after the calling step has returned, and a dialog they open
    // starts its nested loop outside the timer's slot, where the timer can go on ticking. A failed
    // QCOMPARE records the failure and returns from this helper, not from the case.
    static void xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral(CH8BIS_XDOTOOL), arguments), 0);
    }
    // Takes xdotool's key names, such as "Return" or "ctrl+p". The key goes to whatever has the X
    // focus at that moment, so a step waits for the right window before it calls this.
    static void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }
    // The point is in the widget's own coordinates; a negative x, as in the default, stands for
    // the centre.
    static void click(QWidget* widget, QPoint at = QPoint(-1, -1))
    {
        // xdotool needs screen coordinates. For item views the callers pass the viewport, because
        // that is the widget whose coordinates visualRect() uses.
        const QPoint global = widget->mapToGlobal(at.x() < 0 ? widget->rect().center() : at);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                 QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Asks about the window, not the control in it. A null window is allowed and gives false, so a
    // preview that is not there yet can be passed straight in.
    static bool focusedIn(QWidget* window)
    {
        // The focus window is tested for null first: a widget without a window handle would
        // otherwise match while no window of the program has the focus.
        return window && QGuiApplication::focusWindow() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    }
    // True once a key would reach the dialog. A modal dialog is registered as active before the X
    // server has given it the focus, and a key sent in between would go elsewhere, so being
    // visible is not enough.
    static bool dialogUp()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        return dialog && dialog->isVisible() && focusedIn(dialog);
    }
    static bool noDialog() { return !QApplication::activeModalWidget(); }
    // Needs both tests: QApplication::focusWidget() names a control, while the keys arrive there
    // only if its window is the focus window. The control must not be null, since its window is
    // asked for first.
    bool focusOn(QWidget* control) const
    {
        return focusedIn(control->window()) && QApplication::focusWidget() == control;
    }
    // Null while no preview is open, which is how closePreview() and drive() see that it has gone.
    SlipPreviewWindow* preview() const { return report_->previewWindow(); }
    // Counts the preview windows on screen among the top-level widgets, where preview() can name
    // one at most. A hidden preview is not counted.
    int previews() const
    {
        int count = 0;
        // The test is a bool added as 0 or 1, and the cast gives null for windows of other
        // classes.
        for (QWidget* top : QApplication::topLevelWidgets())
            count += qobject_cast<SlipPreviewWindow*>(top) && top->isVisible();
        return count;
    }

    // The steps run from a timer, so that they go on inside the nested event
    // loops of the preview and of the message dialogs. A road that fails
    // closes what it opened.
    bool drive(QList<Step> steps, QString& failed)
    {
        // Index of the step being waited for; when it reaches steps.size() the road is done.
        qsizetype next = 0;
        // Set by the first step that fails. From then on the ticks only close windows, and no
        // further step is run.
        bool stopped = false;
        // Time since the last step was passed; both the 5 second limit and a step's settle time
        // are measured from it.
        QElapsedTimer since;
        since.start();
        QTimer timer;
        timer.setInterval(20);
        // One tick does one thing: close a window, leave a step waiting, or pass one step. The
        // locals are captured by reference, which holds because the timer is a local too and is
        // gone before they are.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (stopped) {
                // One window per tick, the dialog first: a modal dialog may stand over the
                // preview, and closing it lets its nested event loop return before the preview is
                // closed at a later tick. Windows that are neither modal nor the preview, such as
                // the register window or a menu, are left to the case.
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
                else if (preview())
                    preview()->close();
                return;
            }
            // The waiting loop below may not have looked at the result yet when another tick
            // comes, and steps[next] would then be out of range.
            if (next >= steps.size())
                return;
            Step& step = steps[next];
            // Too early to look: the condition is not even called before the settle time is over.
            if (since.elapsed() < step.settle)
                return;
            if (step.until && !step.until()) {
                // A settled condition gets no second chance. One without settle is tried about
                // every 20 ms and fails only after 5 seconds.
                if (step.settle > 0 || since.elapsed() > 5000) {
                    // The focus is read now, before the closing begins, so the message shows where
                    // the keyboard was when the road got stuck.
                    failed = step.what + QStringLiteral(" (focus window %1, control %2)")
                                             .arg(Name(QGuiApplication::focusWindow()),
                                                  Name(QApplication::focusWidget()));
                    stopped = true;
                }
                return;
            }
            // The step counts as passed before its action runs, and the clock restarts first as
            // well. The time the action takes, an xdotool process for instance, is therefore part
            // of the next step's settle time and limit.
            ++next;
            since.restart();
            if (step.then)
                step.then();
        });
        timer.start();
        // Runs the event loop in which the timer ticks. A failed road is over only when its dialog
        // and its preview have closed, so that no nested loop and no open preview is carried into
        // the next case. The 60 seconds cover the whole road, closing included.
        const bool ended = QTest::qWaitFor(
            [&] { return (stopped && noDialog() && !preview()) || next >= steps.size(); }, 60000);
        if (!ended)
            failed = QStringLiteral("the road did not end");
        // False for a failed step as well as for a road that ran out of time; in both cases
        // `failed` has the text to show.
        return ended && !stopped;
    }

    // PREVIEW pressed with Space, and the preview moved beside the main
    // window, so that the main window can be clicked while it is open.
    QList<Step> openPreviewBeside()
    {
        // Four steps for the front of a road. They capture this and not locals, so the list can be
        // returned and extended by the caller.
        return {
            {QStringLiteral("main window active"), [this] { return focusedIn(w_); },
             [this] {
                 // Focus is given from code, and only the Space that follows is a real key press,
                 // so the button is pressed from the keyboard as a user would do it.
                 w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                 key(QStringLiteral("space"));
             }},
            {QStringLiteral("preview has the keyboard"), [this] { return focusedIn(preview()); },
             nullptr},
            {QStringLiteral("preview beside the main window"),
             [this] {
                 // Covers x from 10 to 489 and y from 40 to 439. The main window has to lie clear
                 // of it, or the step never passes.
                 const QRect place(10, 40, 480, 400);
                 // frameGeometry() includes the window manager's frame, so a title bar may not
                 // cover the main window either.
                 if (!preview()->frameGeometry().intersects(w_->frameGeometry()))
                     return true;
                 // A maximised or full-screen window is brought to its normal state before the new
                 // place is set. The step then answers false, so the move is confirmed by a later
                 // tick and asked for again until the two windows are apart or the 5 seconds are
                 // over.
                 preview()->showNormal();
                 preview()->setGeometry(place);
                 return false;
             },
             nullptr},
            {QStringLiteral("preview still has the keyboard"),
             [this] { return focusedIn(preview()); }, nullptr},
        };
    }
    // Last step of the preview roads. CCNR is where the keyboard is expected after a preview
    // closes, whichever control had it when the preview was opened.
    Step closePreview()
    {
        return {QStringLiteral("preview closed, CCNR has the keyboard"),
                [this] { return !preview() && focusOn(w_->CCNR); }, nullptr};
    }

private slots:
    // A skip here skips all the cases. The order matters further down: the register is written and
    // the report form made before the window is created and shown.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        // As the program does; the dialogs' captions are set around it.
        QApplication::setApplicationDisplayName(ApplicationTitle());
        app_ = std::make_unique<AppFixture>();
        // Later cases rely on these two slips and their order: 1111 is the first line of the list,
        // 2222 the second, and the register window is expected to show exactly two records.
        WriteRecords(app_->registerPath(), {Live("0", {{"CCNR", "1111"}, {"IMPLETT", "#A/1#"}}),
                                            Live("1", {{"CCNR", "2222"}, {"IMPLETT", "#B/5#"}})});
        report_ = std::make_unique<TQRFM>();
        connect(report_.get(), &TQRFM::jobSent, this, [this] { ++jobsSent_; });
        app_->create({app_->path(QStringLiteral("job.pdf")), {}}).setReportForm(report_.get());
        QVERIFY(app_->start());
        w_ = &app_->window();
    }
    void cleanupTestCase()
    {
        // The window goes before the form it has a pointer to. After a skip both pointers are
        // still null and the resets do nothing.
        app_.reset();
        report_.reset();
    }
    // Runs before each case and each data row. Only CCNR and INTEST1 are emptied; a case that
    // depends on another field sets it itself.
    void init()
    {
        Dialogs::clearHistory();
        w_->activateWindow();
        // The activation is a request to the X server, so the focus is waited for. Without that
        // the first key of a road could be lost.
        QTRY_VERIFY(focusedIn(w_));
        w_->CCNR->clear();
        w_->INTEST1->clear();
    }

    void focusComesBackAfterAMessage_data()
    {
        // The string picks the branch in the test function; a value other than "chiudi", "notice"
        // and "error" takes the last one, CANCELLA.
        QTest::addColumn<QString>("road");
        QTest::newRow("CHIUDI, Esc: CCNR") << "chiudi";
        QTest::newRow("notice: the amount field") << "notice";
        QTest::newRow("error: the button pressed") << "error";
        QTest::newRow("information: CANCELLA, No") << "information";
    }
    void focusComesBackAfterAMessage()
    {
        QFETCH(QString, road);
        QList<Step> steps;
        // Adds a step and presses nothing yet: the key is sent when drive() gets there and the
        // dialog has the focus. The name is kept as a pointer, which is fine for the string
        // literals passed here.
        auto answer = [&](const char* keyName) {
            steps.append({QStringLiteral("dialog has the keyboard"), dialogUp,
                          [keyName] { key(QString::fromLatin1(keyName)); }});
        };
        // A message box takes the focus away and gives it back, which must not count as coming
        // back to the main window. The last step of each road compares with this value.
        const int runs = w_->activation().runs();
        if (road == QLatin1String("chiudi")) {
            // The focus starts away from CCNR, so finding it there later shows that it was moved.
            w_->INTEST2->setFocus(Qt::MouseFocusReason);
            steps.append({{}, {}, [this] { click(w_->ChiudiBtn); }});
            answer("Escape");
            steps.append({QStringLiteral("CCNR has the keyboard"),
                          [this] { return noDialog() && focusOn(w_->CCNR); },
                          [] { key(QStringLiteral("1")); }});
            // init() emptied CCNR, so exactly "1" means the key arrived there, once.
            steps.append({QStringLiteral("the key typed into CCNR"),
                          [this] { return w_->CCNR->text() == QLatin1String("1"); }, nullptr});
        } else if (road == QLatin1String("notice")) {
            // Traced: the field holds 12 with the cursor at the end, "a" brings up the notice, and
            // after Return a "3" is typed. The text 123 shows that the letter was not kept, the
            // cursor did not move and nothing was selected, since a selection would have been
            // replaced by the 3.
            w_->IMPORTO->setText(QStringLiteral("12"));
            w_->IMPORTO->setFocus(Qt::MouseFocusReason);
            w_->IMPORTO->end(false);
            steps.append({{}, {}, [] { key(QStringLiteral("a")); }});
            answer("Return");
            steps.append({QStringLiteral("IMPORTO has the keyboard"),
                          [this] { return noDialog() && focusOn(w_->IMPORTO); },
                          [] { key(QStringLiteral("3")); }});
            steps.append({QStringLiteral("the key typed into IMPORTO"),
                          [this] { return w_->IMPORTO->text() == QLatin1String("123"); }, nullptr});
        } else if (road == QLatin1String("error")) {
            w_->Edit1->setText(QStringLiteral("x")); // no number: PREVIEW fails
            steps.append({{}, {}, [this] { click(w_->PreviewBtn); }});
            answer("Return");
            steps.append({QStringLiteral("PREVIEW has the keyboard"),
                          [this] { return noDialog() && focusOn(w_->PreviewBtn); },
                          [] { key(QStringLiteral("Tab")); }});
            // Tab checks more than the focus widget does: the key has to arrive at PREVIEW and
            // move on from there in the Tab order.
            steps.append({QStringLiteral("Tab went on to the copies"),
                          [this] { return focusOn(w_->Edit3); }, nullptr});
        } else {
            // CANCELLA answered No puts the focus on CCNR itself.
            const QRect line = w_->ListBox1->visualRect(w_->ListModel->index(0));
            // The x of 20 is deliberate. The lines are 3000 pixels wide, so a line's centre lies
            // about 1500 pixels to the right, outside the visible list; only the y is taken from
            // the line.
            steps.append({{}, {}, [this, line] {
                              click(w_->ListBox1->viewport(), QPoint(20, line.center().y()));
                          }});
            // Cancellabtn showing is the sign that the clicked slip has been loaded; before that
            // there is nothing to click.
            steps.append({QStringLiteral("slip loaded"),
                          [this] { return w_->Cancellabtn->isVisible(); },
                          [this] { click(w_->Cancellabtn); }});
            answer("Escape");
            steps.append({QStringLiteral("CCNR has the keyboard"),
                          [this] { return noDialog() && focusOn(w_->CCNR); },
                          [] { key(QStringLiteral("9")); }});
            // CCNR may still hold the number of the loaded slip, so only the last character is
            // compared and not the whole text.
            steps.append({QStringLiteral("the key typed into CCNR"),
                          [this] { return w_->CCNR->text().endsWith(QLatin1Char('9')); }, nullptr});
        }
        // Looked at after 200 ms, so that a run that comes late is still caught.
        steps.append({QStringLiteral("no activation sequence"),
                      [this, runs] { return w_->activation().runs() == runs; }, nullptr, 200});
        QString failed;
        QVERIFY2(drive(steps, failed), qPrintable(failed));
        // The error road put "x" into Edit1, which init() does not clear.
        w_->LoadCorrections();
    }

    // The controls stay inside the main window's own X window: the way the
    // dialogs' captions are set must not make them native.
    void messagesLeaveTheControlsAlien()
    {
        QString failed;
        // A dialog has to have been up before the window tree is read, because its caption is what
        // might turn the controls into native windows.
        QVERIFY2(drive({{{}, {}, [this] { click(w_->ChiudiBtn); }},
                        {QStringLiteral("dialog has the keyboard"), dialogUp,
                         [] { key(QStringLiteral("Escape")); }},
                        {QStringLiteral("dialog closed"), noDialog, nullptr}},
                       failed),
                 qPrintable(failed));
        QProcess tree;
        // Asks the X server itself for the windows inside the main window, since Qt's own view
        // would not prove what exists there.
        tree.start(QStringLiteral(CH8BIS_XWININFO),
                   {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(w_->winId())});
        QVERIFY(tree.waitForFinished(10000));
        const QString shown = QString::fromLocal8Bit(tree.readAllStandardOutput());
        // "child" also matches the start of "children", so one window and several are both read.
        const QRegularExpressionMatch children =
            QRegularExpression(QStringLiteral("(\\d+) child")).match(shown);
        const int count = children.hasMatch() ? children.captured(1).toInt() : 0;
        // Widgets without an X window of their own do not show up in the tree, so a single child
        // already means that one became native. The tool's whole output is the failure text.
        QVERIFY2(count == 0, qPrintable(shown));
    }

    // Space on PREVIEW opens the preview, which then takes the keys: a second
    // Space opens nothing, Ctrl+P prints, Esc closes it.
    void previewTakesTheKeyboard()
    {
        // Earlier cases may have printed, so the count is compared with its value at the start.
        const int jobs = jobsSent_;
        QString failed;
        QVERIFY2(
            drive({{QStringLiteral("main window active"), [this] { return focusedIn(w_); },
                    [this] {
                        // The second Space, sent in the next step, would press PREVIEW again if
                        // the keyboard had stayed in the main window. The settle of 300 ms on "one
                        // preview only" gives such a second preview time to appear.
                        w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                        key(QStringLiteral("space"));
                    }},
                   {QStringLiteral("preview has the keyboard"),
                    [this] { return focusedIn(preview()); }, [] { key(QStringLiteral("space")); }},
                   {QStringLiteral("one preview only"), [this] { return previews() == 1; },
                    [] { key(QStringLiteral("ctrl+p")); }, 300},
                   {QStringLiteral("Ctrl+P printed"),
                    [this, jobs] { return jobsSent_ == jobs + 1; }, nullptr},
                   {QStringLiteral("preview has the keyboard again"),
                    [this] { return focusedIn(preview()); }, [] { key(QStringLiteral("Escape")); }},
                   closePreview()},
                  failed),
            qPrintable(failed));
    }

    // Esc is sent twice, and the wait in between matters: the first closes the file dialog, and
    // the second may be sent only once the preview has the keyboard, or it could not close the
    // preview.
    void fileDialogGivesThePreviewBack()
    {
        QString failed;
        QVERIFY2(drive({{QStringLiteral("main window active"), [this] { return focusedIn(w_); },
                         [this] {
                             w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                             key(QStringLiteral("space"));
                         }},
                        {QStringLiteral("preview has the keyboard"),
                         [this] { return focusedIn(preview()); },
                         [this] {
                             // The button that the tool bar made for the action is clicked, so the
                             // file dialog is opened by the mouse, as a user would open it.
                             auto* bar = preview()->findChild<QToolBar*>();
                             click(bar->widgetForAction(preview()->savePdfAction));
                         }},
                        {QStringLiteral("file dialog has the keyboard"), dialogUp,
                         [] { key(QStringLiteral("Escape")); }},
                        {QStringLiteral("preview has the keyboard back"),
                         [this] { return noDialog() && focusedIn(preview()); },
                         [] { key(QStringLiteral("Escape")); }},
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
            drive({{QStringLiteral("main window active"), [this] { return focusedIn(w_); },
                    [this] {
                        w_->PreviewBtn->setFocus(Qt::TabFocusReason);
                        key(QStringLiteral("space"));
                    }},
                   {QStringLiteral("preview has the keyboard"),
                    [this] { return focusedIn(preview()); }, [] { key(QStringLiteral("alt+i")); }},
                   {QStringLiteral("printer setup has the keyboard"),
                    [] {
                        return dialogUp() && QApplication::activeModalWidget()->objectName() ==
                                                 QLatin1String("PrinterSetup");
                    },
                    [] { key(QStringLiteral("Escape")); }},
                   {QStringLiteral("preview has the keyboard back"),
                    [this] { return noDialog() && focusedIn(preview()); },
                    [this] {
                        // Read just before Alt+A, after the printer setup has gone, so the
                        // comparison below sees the effect of the fit tool alone.
                        zoom_ = preview()->findChild<QPrintPreviewWidget*>()->zoomFactor();
                        key(QStringLiteral("alt+a"));
                    }},
                   {QStringLiteral("Alt+A fits the page's width"),
                    [this] {
                        auto* view = preview()->findChild<QPrintPreviewWidget*>();
                        // The mode alone would also hold if the page had not been laid out again;
                        // the changed factor shows that the view really was scaled.
                        return view->zoomMode() == QPrintPreviewWidget::FitToWidth &&
                               view->zoomFactor() != zoom_;
                    },
                    [] { key(QStringLiteral("alt+p")); }},
                   {QStringLiteral("Alt+P shows the whole page"),
                    [this] {
                        return preview()->findChild<QPrintPreviewWidget*>()->zoomMode() ==
                               QPrintPreviewWidget::FitInView;
                    },
                    [] { key(QStringLiteral("Escape")); }},
                   closePreview()},
                  failed);
        QVERIFY2(ok, qPrintable(failed));
    }

    // A click into the main window while the preview is open: the activation
    // sequence runs first, then the click does what it was made for.
    void clickBackFromThePreview_data()
    {
        // "intest1" and "arrow" have branches of their own in the test function; another value
        // takes the SALVA branch.
        QTest::addColumn<QString>("road");
        QTest::newRow("typing into INTEST1") << "intest1";
        QTest::newRow("an arrow step") << "arrow";
        QTest::newRow("SALVA asks") << "salva";
    }
    void clickBackFromThePreview()
    {
        QFETCH(QString, road);
        QList<Step> steps = openPreviewBeside();
        int runs = 0;
        // The count is read right before the click, not when the list is built: opening the
        // preview comes in between, and only what the click causes is of interest. `runs` is
        // captured by reference, so the next step sees the value stored here.
        steps.append({{}, {}, [&] {
                          runs = w_->activation().runs();
                          if (road == QLatin1String("intest1"))
                              click(w_->INTEST1);
                          else if (road == QLatin1String("arrow"))
                              click(w_->UpDown1, QPoint(w_->UpDown1->width() / 2, 3));
                          else
                              click(w_->SalvaBtn);
                      }});
        // Exactly one more: no run means the return from the preview was missed, two mean that one
        // click counted twice.
        steps.append({QStringLiteral("the sequence ran once"),
                      [&] { return w_->activation().runs() == runs + 1; }, nullptr});
        if (road == QLatin1String("intest1")) {
            steps.append({QStringLiteral("INTEST1 has the keyboard"),
                          [this] { return focusOn(w_->INTEST1); },
                          [] { key(QStringLiteral("x")); }});
            // CCNR has to stay empty as well, which shows that the activation sequence did not
            // take the keyboard there before the key came.
            steps.append({QStringLiteral("the key typed into INTEST1"),
                          [this] {
                              return w_->INTEST1->text() == QLatin1String("x") &&
                                     w_->CCNR->text().isEmpty();
                          },
                          nullptr});
        } else if (road == QLatin1String("arrow")) {
            // Checked after 300 ms, so that an activation sequence that loaded the old value over
            // the step would be noticed.
            steps.append({QStringLiteral("the step is kept"),
                          [this] { return w_->Edit1->text() == QLatin1String("5"); }, nullptr,
                          300});
        } else {
            steps.append(
                {QStringLiteral("SALVA asks"), dialogUp, [] { key(QStringLiteral("Escape")); }});
            steps.append({QStringLiteral("question closed"), noDialog, nullptr});
        }
        // Closed from code, since the keyboard is in the main window by now and an Esc key would
        // go there.
        steps.append({{}, {}, [this] { preview()->close(); }});
        steps.append(closePreview());
        QString failed;
        QVERIFY2(drive(steps, failed), qPrintable(failed));
    }

    // Preview, another application, then the main window: the sequence runs.
    // Main window, another application, main window: it does not.
    void backThroughAnotherApplication()
    {
        QProcess other;
        // Placed from y 600 down, while the preview is put at y 40 to 439, so the preview does not
        // cover it and it can be clicked.
        other.start(QStringLiteral(CH8BIS_XMESSAGE),
                    {QStringLiteral("-geometry"), QStringLiteral("300x80+10+600"),
                     QStringLiteral("altra applicazione")});
        QVERIFY(other.waitForStarted());
        QProcess find;
        // With --sync the search waits until the window is there and visible; its output is the
        // window's X id, with a line end that trimmed() takes off.
        find.start(QStringLiteral(CH8BIS_XDOTOOL),
                   {QStringLiteral("search"), QStringLiteral("--sync"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                    QStringLiteral("xmessage")});
        QVERIFY(find.waitForFinished(10000));
        const QString otherWindow = QString::fromLatin1(find.readAllStandardOutput()).trimmed();
        QVERIFY(!otherWindow.isEmpty());
        // A window manager gives the new window the focus: take it back first.
        if (UnderWindowManager())
            QTRY_VERIFY(!QGuiApplication::focusWindow());
        // Under a window manager this comes after the focus has been seen to leave: asked for
        // earlier, it could be undone when the new window is given the focus.
        w_->activateWindow();
        QTRY_VERIFY(focusedIn(w_));
        // Used twice, as the action of two steps. otherWindow is captured by value, and the point
        // 20,20 is counted from that window's corner.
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
        // Qt has no focus window while another application has the keyboard, which is the only
        // sign of it seen from here.
        steps.append({QStringLiteral("the other application has the keyboard"),
                      [] { return !QGuiApplication::focusWindow(); },
                      [&] {
                          // Read while the other application has the keyboard, so the later checks
                          // count the returns to the main window and nothing before them.
                          runs = w_->activation().runs();
                          click(w_->INTEST2);
                      }});
        // The preview was the last window of this program to be active, so this return counts:
        // runs + 1.
        steps.append({QStringLiteral("the sequence ran, INTEST2 has the keyboard"),
                      [&] { return w_->activation().runs() == runs + 1 && focusOn(w_->INTEST2); },
                      toOther});
        steps.append({QStringLiteral("the other application has the keyboard again"),
                      [] { return !QGuiApplication::focusWindow(); },
                      [this] { click(w_->INTEST1); }});
        steps.append({QStringLiteral("INTEST1 has the keyboard"),
                      [this] { return focusOn(w_->INTEST1); }, nullptr});
        // This time the main window itself was left and entered again, so the count has to stay at
        // runs + 1, also 300 ms later.
        steps.append({QStringLiteral("no second run"),
                      [&] { return w_->activation().runs() == runs + 1; }, nullptr, 300});
        steps.append({{}, {}, [this] { preview()->close(); }});
        steps.append(closePreview());
        QString failed;
        const bool ok = drive(steps, failed);
        // The other application is ended before the check, because a failing QVERIFY2 returns from
        // the case.
        other.kill();
        other.waitForFinished();
        QVERIFY2(ok, qPrintable(failed));
    }

    // The payees' drop-down with real keys and a real click: it never takes
    // the keyboard from the field nor the activation from the window; Esc
    // closes it changing nothing, a click on an offer fills the payee, and
    // Tab goes on in the Tab cycle.
    void payeeOffersWithRealKeysAndClick()
    {
        const QString path = app_->registerPath();
        // The register's bytes are kept as they were, so that the added payee can be taken out
        // again; other cases count on two slips.
        const QByteArray before = BytesOf(path);
        // The two existing slips have no INTEST1, so this third one is the only payee that can be
        // offered, and a list of one line is expected.
        WriteRecords(path, {before + Live("2", {{"INTEST1", "COMUNE DI TORINO"},
                                                {"INTEST2", "TRIBUTI"},
                                                {"CCNR", "3333"}})});
        PartyDropDown* offers = w_->INTEST1Offers;
        int runs = 0;
        // The delay is 40 ms between the keys, so that they arrive like typing and not in one
        // burst.
        const auto type = [](const char* text) {
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                     QString::fromLatin1(text)});
        };
        // Used after "tor" and again after "tori"; both occur in COMUNE DI TORINO, though not at
        // its start. The focus is part of the condition: an open list must leave the keyboard in
        // the field.
        const auto offersUp = [this, offers] {
            return offers->isOpen() && focusOn(w_->INTEST1) && offers->list()->count() == 1;
        };
        QString failed;
        const bool ok =
            drive({{QStringLiteral("main window active, its activation over"),
                    [this] { return focusedIn(w_); },
                    [this, &runs] {
                        // The step waits 300 ms first, so an activation sequence set off by init()
                        // is over before the count is taken.
                        runs = w_->activation().runs();
                        // Off the centre, where an earlier road may have left the pointer.
                        click(w_->INTEST1, QPoint(12, w_->INTEST1->height() / 2));
                    },
                    300},
                   {QStringLiteral("INTEST1 has the keyboard"),
                    [this] { return focusOn(w_->INTEST1); }, [type] { type("tor"); }},
                   {QStringLiteral("offers shown, INTEST1 keeps the keyboard"), offersUp,
                    [] { key(QStringLiteral("Escape")); }},
                   {QStringLiteral("Esc closed the offers and changed nothing"),
                    [this, offers] {
                        // The typed "tor" stays and CCNR is still empty, so Esc took nothing over
                        // from the offer.
                        return !offers->isOpen() && focusOn(w_->INTEST1) &&
                               w_->INTEST1->text() == QLatin1String("tor") &&
                               w_->CCNR->text().isEmpty();
                    },
                    [type] { type("i"); }},
                   {QStringLiteral("offers shown again"), offersUp,
                    [offers] {
                        // visualItemRect() is in the coordinates of the list's viewport, so that
                        // is the widget the click is aimed at.
                        QListWidget* list = offers->list();
                        click(list->viewport(), list->visualItemRect(list->item(0)).center());
                    }},
                   {QStringLiteral("the click filled the payee, INTEST1 keeps the keyboard"),
                    [this, offers] {
                        // One click fills three fields from the added record, and the focus
                        // remains in the field that was typed into.
                        return !offers->isOpen() && focusOn(w_->INTEST1) &&
                               w_->INTEST1->text() == QLatin1String("COMUNE DI TORINO") &&
                               w_->INTEST2->text() == QLatin1String("TRIBUTI") &&
                               w_->CCNR->text() == QLatin1String("3333");
                    },
                    [] { key(QStringLiteral("Tab")); }},
                   {QStringLiteral("Tab went on to INTEST2"),
                    [this] { return focusOn(w_->INTEST2); }, nullptr}},
                  failed);
        // Put back before the checks, so that a failed road does not leave a third slip to the
        // cases after it.
        WriteRecords(path, {before});
        QVERIFY2(ok, qPrintable(failed));
        QCOMPARE(w_->activation().runs(), runs); // the window was never left
    }

    // Ctrl+F opens the register window and Esc closes it, from its search
    // field or from its table: the main window has the keyboard back in the
    // field it was left in, with no window manager to close or to give it.
    void registerWindowClosesWithEsc_data()
    {
        QTest::addColumn<bool>("fromTable");
        QTest::newRow("from the search field") << false;
        QTest::newRow("from the table") << true;
    }
    void registerWindowClosesWithEsc()
    {
        QFETCH(bool, fromTable);
        // init() leaves INTEST2 alone, and other cases write into it; the road below expects
        // exactly "x" at its end.
        w_->INTEST2->clear();
        w_->INTEST2->setFocus(Qt::MouseFocusReason);
        const int runs = w_->activation().runs();
        // The register window may not exist before its first opening, hence the test for null. It
        // counts as up only when its search field has the keyboard.
        const auto registerUp = [this] {
            return w_->RegistroFM && w_->RegistroFM->isVisible() &&
                   focusOn(Named<QLineEdit>(*w_->RegistroFM, "FiltroEdit"));
        };
        QString failed;
        const bool ok =
            drive({{QStringLiteral("INTEST2 has the keyboard"),
                    [this] { return focusOn(w_->INTEST2); }, [] { key(QStringLiteral("ctrl+f")); }},
                   {QStringLiteral("register window has the keyboard"), registerUp,
                    [this, fromTable] {
                        // Only the table row moves the focus; in the other row Esc is sent from
                        // the search field, where the window opens.
                        if (fromTable)
                            w_->RegistroFM->table()->setFocus(Qt::TabFocusReason);
                        key(QStringLiteral("Escape"));
                    }},
                   {QStringLiteral("register window closed, INTEST2 has the keyboard"),
                    [this] { return !w_->RegistroFM->isVisible() && focusOn(w_->INTEST2); },
                    [] { key(QStringLiteral("x")); }},
                   {QStringLiteral("the key typed into INTEST2"),
                    [this] { return w_->INTEST2->text() == QLatin1String("x"); }, nullptr}},
                  failed);
        // A failed road may leave the window open, as drive() closes only modal dialogs and the
        // preview.
        if (w_->RegistroFM)
            w_->RegistroFM->close();
        QVERIFY2(ok, qPrintable(failed));
        // Coming back from the register window must not start the activation sequence.
        QCOMPARE(w_->activation().runs(), runs);
    }

    // The Menu key on the slip list opens its menu where the chosen line
    // shows, not at the middle of the line's 3000 pixels, beyond the window;
    // its Duplica takes that line.
    void listMenuByKeyboard()
    {
        w_->MostraBtnClick();
        QListView* list = w_->ListBox1;
        QMenu* menu = w_->ListMenu;
        QString failed;
        const bool ok = drive(
            {{QStringLiteral("main window active"), [this] { return focusedIn(w_); },
              [list] {
                  list->setFocus(Qt::TabFocusReason);
                  key(QStringLiteral("Down"));
                  key(QStringLiteral("Down"));
              }},
             {QStringLiteral("the second slip loaded"),
              [this, list] { return focusOn(list) && w_->CCNR->text() == QLatin1String("2222"); },
              [] { key(QStringLiteral("Menu")); }},
             {QStringLiteral("menu open over the line"),
              [menu, list] {
                  const QRect line = list->visualRect(list->currentIndex());
                  // The part of the list that is on screen, in screen coordinates, to compare with
                  // the menu's place.
                  const QRect shown(list->viewport()->mapToGlobal(QPoint(0, 0)),
                                    list->viewport()->size());
                  const QPoint corner = menu->geometry().topLeft();
                  return menu->isVisible() && shown.contains(corner) &&
                         qAbs(corner.y() - list->viewport()->mapToGlobal(line.center()).y()) <=
                             line.height();
              },
              [] {
                  key(QStringLiteral("Down"));
                  key(QStringLiteral("Down"));
                  key(QStringLiteral("Return"));
              }},
             {QStringLiteral("the line duplicated as a new slip"),
              [this, menu, list] {
                  // The number 2222 alone would also fit the slip still being edited. That nothing
                  // is selected in the list and ModificaBtn is hidden shows that the form now
                  // holds a new slip.
                  return !menu->isVisible() && focusOn(w_->CCNR) &&
                         w_->CCNR->text() == QLatin1String("2222") &&
                         !list->selectionModel()->hasSelection() && !w_->ModificaBtn->isVisible();
              },
              nullptr}},
            failed);
        // An open menu is a popup and not a modal dialog, so a failed road would leave it up;
        // closing a menu that is already gone changes nothing.
        menu->close();
        QVERIFY2(ok, qPrintable(failed));
    }

    // A register window the user has minimised comes back at Ctrl+F, with
    // the keyboard: it stayed in the taskbar and the key seemed to do nothing.
    void minimisedRegisterWindowComesBack()
    {
        if (!UnderWindowManager())
            QSKIP("only a window manager minimises a window");
        w_->RegistroBtnClick();
        RegisterWindow* window = w_->RegistroFM;
        QTRY_VERIFY(focusedIn(window));
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                 QString::number(window->winId())});
        // Qt learns of the minimising from an event of its own, some time after xdotool has
        // returned.
        QTRY_VERIFY(window->isMinimized());
        w_->activateWindow();
        QString failed;
        const bool ok = drive(
            {{QStringLiteral("main window active"), [this] { return focusedIn(w_); },
              [] { key(QStringLiteral("ctrl+f")); }},
             {QStringLiteral("register window back, with the keyboard"),
              [this, window] {
                  // Not minimised is only half of it: the search field must have the keyboard too,
                  // or the user would still have to click.
                  return !window->isMinimized() && focusOn(Named<QLineEdit>(*window, "FiltroEdit"));
              },
              nullptr}},
            failed);
        // If the road failed the window may still be minimised; the state is cleared so that it is
        // not carried into the next opening.
        window->setWindowState(Qt::WindowNoState);
        window->close();
        QVERIFY2(ok, qPrintable(failed));
    }

    // Two messages in a row, answered by keyboard: the second comes up while
    // no window has the keyboard, the first having just gone, and still the
    // window that asked has it back after both, with no window manager to
    // give it. Export of one slip of two: the question, then the notice.
    void keyboardBackAfterTwoMessages()
    {
        w_->RegistroBtnClick();
        RegisterWindow* window = w_->RegistroFM;
        QTableView* table = window->table();
        const QString exported = app_->path(QStringLiteral("uno.csv"));
        // Kept so that it can be put back below: the replacement answers with a fixed path at
        // once, so no file dialog comes between the two messages.
        const auto chooser = window->ChooseFile;
        window->ChooseFile = [exported](QWidget*, bool, const QString&) { return exported; };
        // Makes a condition for a message of one kind. dialogUp() alone could still be true of the
        // first message just after Return was sent; the kind of the last entry in the history
        // tells the notice from the question before it.
        const auto messageUp = [](DialogKind kind) {
            return [kind] {
                return dialogUp() && !Dialogs::history().isEmpty() &&
                       Dialogs::history().last().kind == kind;
            };
        };
        QString failed;
        const bool ok =
            drive({{QStringLiteral("register window has the keyboard"),
                    [window] { return focusedIn(window) && window->shownRecords().size() == 2; },
                    [table] {
                        // One row out of two is chosen, which is what makes the export ask its
                        // question.
                        table->setFocus(Qt::TabFocusReason);
                        table->selectRow(0);
                        key(QStringLiteral("alt+e"));
                    }},
                   {QStringLiteral("asked whether to export the chosen slip only"),
                    messageUp(DialogKind::Information), [] { key(QStringLiteral("Return")); }},
                   {QStringLiteral("told it was exported"), messageUp(DialogKind::Notice),
                    [] { key(QStringLiteral("Return")); }},
                   {QStringLiteral("the table has the keyboard back"),
                    [this, table] { return noDialog() && focusOn(table); },
                    [] { key(QStringLiteral("ctrl+a")); }},
                   {QStringLiteral("Ctrl+A reached the table"),
                    [window] { return window->selectedRecords().size() == 2; }, nullptr}},
                  failed);
        // Put back before the check, as the window may be used again by a later case.
        window->ChooseFile = chooser;
        window->close();
        QVERIFY2(ok, qPrintable(failed));
        QVERIFY(QFileInfo::exists(exported));
    }

    // Every letter underlined in the register window's captions does what
    // its caption says at the first Alt+letter, with a slip chosen in the
    // table: two captions on one letter would only take turns at the focus.
    void registerWindowAccessKeys_data()
    {
        QTest::addColumn<QString>("keys");
        // Either a phrase that done() below knows, or an object name: StoricoFM is that of a
        // dialog, the others those of controls that get the focus.
        QTest::addColumn<QString>("does");
        QTest::newRow("Stampa selezionati") << "alt+s"
                                            << "prints";
        QTest::newRow("Salvati dal") << "alt+v"
                                     << "SalvatiDa";
        QTest::newRow("Seleziona tutti") << "alt+t"
                                         << "selects all";
        QTest::newRow("Storico") << "alt+o"
                                 << "StoricoFM";
        QTest::newRow("Cerca") << "alt+c"
                               << "FiltroEdit";
        QTest::newRow("Mostra cancellati") << "alt+m"
                                           << "shows deleted";
    }
    void registerWindowAccessKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, does);
        w_->RegistroBtnClick();
        RegisterWindow* window = w_->RegistroFM;
        QTableView* table = window->table();
        // Returns what to wait for after the Alt key, by the kind of action. Everything is
        // captured by value, as it is called from the timer.
        const auto done = [this, window, does]() -> bool {
            if (does == QLatin1String("prints") || does == QLatin1String("StoricoFM")) {
                QWidget* dialog = QApplication::activeModalWidget();
                // dialogUp() comes first and guards the pointer. For printing the dialog's name is
                // not looked at; for StoricoFM it has to match.
                return dialogUp() && (does == QLatin1String("prints") ||
                                      dialog->objectName() == QLatin1String("StoricoFM"));
            }
            // One row is selected before the key, so two selected records can only come from the
            // key.
            if (does == QLatin1String("selects all"))
                return focusedIn(window) && window->selectedRecords().size() == 2;
            if (does == QLatin1String("shows deleted"))
                return focusedIn(window) && Named<QCheckBox>(*window, "CancellatiBox")->isChecked();
            // The remaining values are names of controls, and the caption's letter has to put the
            // keyboard there.
            return focusOn(window->findChild<QWidget*>(does));
        };
        QString failed;
        const bool ok =
            drive({{QStringLiteral("register window has the keyboard"),
                    [window] { return focusedIn(window) && window->shownRecords().size() == 2; },
                    [table, keys] {
                        table->setFocus(Qt::TabFocusReason);
                        table->selectRow(0);
                        key(keys);
                    }},
                   {QStringLiteral("the caption's action"), done,
                    [] {
                        // Only some of the actions open a dialog. In the other rows an Esc would
                        // go to the register window and close it.
                        if (QApplication::activeModalWidget())
                            key(QStringLiteral("Escape"));
                    }},
                   {QStringLiteral("no question left"), noDialog, nullptr}},
                  failed);
        // The box is cleared again so that the row "shows deleted" leaves no mark; the rows start
        // by expecting exactly two shown records.
        Named<QCheckBox>(*window, "CancellatiBox")->setChecked(false);
        window->close();
        QVERIFY2(ok, qPrintable(failed));
    }

    // With no line chosen, the first Down chooses the first line.
    void firstDownChoosesTheFirstLine()
    {
        w_->MostraBtnClick();
        // Starts two Tabs before the list, so the way through STAMPA to the list is checked along
        // with the Down key, and no click chooses a line by accident.
        w_->LOCAL->setFocus(Qt::TabFocusReason);
        QString failed;
        QVERIFY2(
            drive({{{}, {}, [] { key(QStringLiteral("Tab")); }},
                   {QStringLiteral("STAMPA has the keyboard"),
                    [this] { return focusOn(w_->StampaBtn); }, [] { key(QStringLiteral("Tab")); }},
                   {QStringLiteral("the list has the keyboard"),
                    [this] { return focusOn(w_->ListBox1); }, [] { key(QStringLiteral("Down")); }},
                   {QStringLiteral("the first slip loaded"),
                    [this] { return w_->CCNR->text() == QLatin1String("1111"); }, nullptr, 300}},
                  failed),
            qPrintable(failed));
        // The loaded slip shows what the form holds; this checks that the list's own current line
        // agrees with it.
        QCOMPARE(w_->ListBox1->currentIndex().row(), 0);
    }
};

// Supplies main() with a QApplication and runs the private slots of the class. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestFocus)
#include "tst_focus.moc"
