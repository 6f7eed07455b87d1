/*
 * Checks how often the activation sequence runs by reading the counter behind activation().runs().
 * Every test builds its own AppFixture, and starting the program accounts for the first run, so
 * the expected counts begin at 1. From there the tests close dialogs, close or leave watched
 * windows, or report focus moves, and then look for one more run or for none.
 */
#include "support/AppFixture.h"

#include "shell/ActivationWatcher.h"
#include "shell/MessageForm.h"
#include "support/MessageTexts.h"
#include "support/ModalDialogs.h"

#include <QPushButton>
#include <QTimer>
#include <QWindow>

// When the main window's activation sequence runs, road by road, with real
// second windows and real message boxes.
class TestActivation : public QObject
{
    Q_OBJECT

    static bool settle(TMainFM& w, int runs)
    {
        // The wait lets a late, unwanted run happen before the exact comparison, so one run too
        // many fails as well as one too few.
        QTest::qWait(50);
        return w.activation().runs() == runs;
    }

private slots:
    void firstActivationRunsOnce()
    {
        AppFixture app;
        QVERIFY(app.start());
        QVERIFY(settle(app.window(), 1));
        QCOMPARE(QApplication::focusWidget(), app.window().CCNR);
    }

    void closingAMessageDialogDoesNotRunIt()
    {
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        w.INTEST2->setFocus();
        // Arranged beforehand, because ShowMessage returns only once the box has been answered.
        WhenModal<MessageForm>([](MessageForm* form) { QTest::keyClick(form, Qt::Key_Return); },
                               50);
        QCOMPARE(ShowMessage(DialogKind::Notice, MessageTexts::DigitsOnly), DialogAnswer::Ok);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(settle(w, 1));
    }

    void closingAWatchedWindowRunsIt()
    {
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        auto* preview = new QWidget;
        // The window deletes itself when closed, so the pointer must not be used after close(),
        // and the watcher has to handle a window that goes away for good.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        w.activation().watchWindow(preview);
        preview->show();
        preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview));
        // Moves the focus away from CCNR, so that finding it there again shows the sequence did
        // its work.
        w.INTEST2->setFocus();
        preview->close();
        QVERIFY(QTest::qWaitFor([&] { return w.activation().runs() == 2; }));
        QCOMPARE(QApplication::focusWidget(), w.CCNR);
        // Under a window manager the main window is activated afterwards too:
        // that must not run the sequence a second time.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(settle(w, 2));
    }

    void clickingBackWhileAWatchedWindowIsOpenRunsIt()
    {
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        QWidget preview;
        w.activation().watchWindow(&preview);
        // The watched window stays open through both rounds, so each return to the main window has
        // to count: 2 runs after the first round, 3 after the second.
        for (int round = 1; round <= 2; ++round) {
            preview.show();
            preview.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&preview));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QVERIFY(QTest::qWaitFor([&] { return w.activation().runs() == 1 + round; }));
        }
        // A modal message shown from the open window and closed again: no run.
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        const int before = w.activation().runs();
        WhenModal<MessageForm>([](MessageForm* form) { form->close(); }, 50);
        ShowMessage(DialogKind::Error, QStringLiteral("x"));
        QVERIFY(settle(w, before));
    }

    void comingBackFromAnotherApplicationDoesNotRunIt()
    {
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        // A null window means that the focus has left the program's windows. Calling the watcher
        // directly plays the whole trip without needing a second application.
        w.activation().focusMovedTo(nullptr);
        w.activation().focusMovedTo(w.windowHandle());
        QVERIFY(settle(w, 1));
    }
};

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
