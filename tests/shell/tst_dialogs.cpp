/*
 * Checks message dialogs along two routes: real modal forms answered by key, click or close, and
 * scripted calls, where queued answers take the window's place and a history keeps kind and text.
 * Queue and history outlive a single test, so both are emptied before each test function and data
 * row. Whatever answers a dialog, queued or timed, has to be set up before the call that asks. The
 * last test sends exceptions through Guarded and reads the history or an installed handler to see
 * where they went.
 */
#include "shell/ApplicationTitle.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"
#include "shell/MessageForm.h"
#include "support/ModalDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(DialogKind)
Q_DECLARE_METATYPE(DialogAnswer)

class TestDialogs : public QObject
{
    Q_OBJECT

    // Shows the real dialog and lets `act` answer it once it is up.
    template <typename Act> DialogAnswer answerFor(DialogKind kind, Act act)
    {
        // Must come first: ShowMessage returns only once the dialog is answered, so the action has
        // to be waiting in the event loop that the dialog runs.
        WhenModal<MessageForm>(act);
        return ShowMessage(kind, QStringLiteral("Testo"));
    }

private slots:
    void init()
    {
        Dialogs::clearQueue();
        Dialogs::clearHistory();
    }

    void kinds_data()
    {
        QTest::addColumn<DialogKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<DialogAnswer>("onEnter");
        QTest::addColumn<DialogAnswer>("onEscape");
        // With OK as the only button, Enter and Escape both give Ok.
        QTest::newRow("error") << DialogKind::Error << "Error" << QStringList{"OK"} << true
                               << DialogAnswer::Ok << DialogAnswer::Ok;
        QTest::newRow("confirmation")
            << DialogKind::Confirmation << "Confirm" << QStringList{"OK", "Cancel"} << true
            << DialogAnswer::Ok << DialogAnswer::Cancel;
        // The ampersands mark keyboard mnemonics and belong to the text that QPushButton::text()
        // returns, so they are expected here too.
        QTest::newRow("information")
            << DialogKind::Information << "Information" << QStringList{"&Yes", "&No"} << true
            << DialogAnswer::Yes << DialogAnswer::No;
        QTest::newRow("notice") << DialogKind::Notice << ApplicationTitle() << QStringList{"OK"}
                                << false << DialogAnswer::Ok << DialogAnswer::Ok;
        QTest::newRow("default report")
            << DialogKind::DefaultReport << ApplicationTitle() << QStringList{"OK"} << true
            << DialogAnswer::Ok << DialogAnswer::Ok;
    }

    void kinds()
    {
        QFETCH(DialogKind, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        QFETCH(bool, icon);
        QFETCH(DialogAnswer, onEnter);
        QFETCH(DialogAnswer, onEscape);

        // This form is only inspected, never shown; each answer below opens a dialog of its own.
        MessageForm form(kind, QStringLiteral("x"));
        QCOMPARE(form.windowTitle(), caption);
        QStringList shown;
        for (QPushButton* b : form.buttons())
            shown << b->text();
        // Compares the order as well, which the click on the last button below relies on.
        QCOMPARE(shown, buttons);
        QCOMPARE(form.findChild<QLabel*>("icon") != nullptr, icon);

        QCOMPARE(answerFor(kind, [](QWidget* f) { QTest::keyClick(f, Qt::Key_Return); }), onEnter);
        QCOMPARE(answerFor(kind, [](QWidget* f) { QTest::keyClick(f, Qt::Key_Escape); }), onEscape);
        // The close box answers Cancel, whatever the buttons say.
        QCOMPARE(answerFor(kind, [](QWidget* f) { f->close(); }), DialogAnswer::Cancel);
        // Of two buttons the last is the refusing one, so it must answer as Escape does: No for
        // Information, where the close box gives Cancel. A lone button is OK and matches Enter.
        QCOMPARE(answerFor(kind, [](MessageForm* f) { f->buttons().last()->click(); }),
                 buttons.size() == 2 ? onEscape : onEnter);
    }

    void carriageReturnStartsLineAndWrapsAtHalfScreen()
    {
        MessageForm form(DialogKind::Error, QStringLiteral("prima\rseconda"));
        auto* label = form.findChild<QLabel*>("text");
        QCOMPARE(label->text(), QStringLiteral("prima\nseconda"));
        QVERIFY(label->wordWrap());
        // Integer division, so an available width of 1365 gives a limit of 682.
        QCOMPARE(label->maximumWidth(),
                 QGuiApplication::primaryScreen()->availableGeometry().width() / 2);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        // Adds the horizontal and vertical distances: one pixel off in both makes 2 and passes,
        // two and one make 3 and fail. The slack absorbs the rounding of centres to whole pixels.
        QVERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 2);
    }

    void scriptedAnswersAreGivenInTurnAndRecorded()
    {
        // Answers leave the queue in the order they entered: Cancel goes to "a", Yes to "b".
        Dialogs::queueAnswer(DialogAnswer::Cancel);
        Dialogs::queueAnswer(DialogAnswer::Yes);
        QCOMPARE(ShowMessage(DialogKind::Confirmation, "a"), DialogAnswer::Cancel);
        QCOMPARE(ShowMessage(DialogKind::Information, "b"), DialogAnswer::Yes);
        QCOMPARE(Dialogs::history().size(), 2);
        QCOMPARE(Dialogs::history().at(1).kind, DialogKind::Information);
        QCOMPARE(Dialogs::history().at(1).text, QStringLiteral("b"));
    }

    void defaultReportFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // In these rows a full stop is added after a letter or a digit; text ending in punctuation
        // or a blank, and empty text, stays as it is.
        QTest::newRow("word") << "File access denied"
                              << "File access denied.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Ahi!"
                                     << "Ahi!";
        QTest::newRow("blank") << "I/O error "
                               << "I/O error ";
        QTest::newRow("digit") << "I/O error 103"
                               << "I/O error 103.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void defaultReportFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(DefaultReportText(message), shown);
    }

    void guardHandsFailuresToTheInstalledHandler()
    {
        InstallFailureHandler(nullptr);
        // With no handler installed the failure goes to the default report, which takes this
        // answer instead of waiting for a click.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        bool after = false;
        Guarded(nullptr, [&] {
            throw std::runtime_error("Read beyond end of file");
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(Dialogs::history().last().kind, DialogKind::DefaultReport);
        // The thrown text has no full stop; the report adds it.
        QCOMPARE(Dialogs::history().last().text, QStringLiteral("Read beyond end of file."));

        QObject sender;
        QObject* seen = nullptr;
        InstallFailureHandler([&](QObject* s, const std::exception&) { seen = s; });
        // An int is no std::exception, yet the handler must still be called, with the sender
        // passed on.
        Guarded(&sender, [] { throw 42; });
        QCOMPARE(seen, &sender);
        const int shown = int(Dialogs::history().size());
        Guarded(&sender, [] { throw SilentAbort(); });
        QCOMPARE(int(Dialogs::history().size()), shown);
        // The handler refers to the local `seen`, so it must not stay installed after this
        // function returns.
        InstallFailureHandler(nullptr);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
