/*
 * Brings up the program's own messages, answers them with keys, and proves where the keyboard went
 * by sending one more key and looking at what it changed. Every test builds a list of steps, a
 * name with a condition and an action, and hands it to Drive, with a failure text to report. The
 * steps share the main window w_, so a condition reads the state left by the actions before it. A
 * step with an empty name and condition is there only for its action.
 */
#include "FocusTestCase.h"

#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "controls/UpDown.h"

#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>

using namespace KeyRoad;

// Messages answered by real keys, and the keyboard back where it was: after
// one message, after two in a row, and with the controls kept inside the
// main window's own X window.
class TestFocusMessages : public FocusTestCase
{
    Q_OBJECT

private slots:
    // The value picks the branch in the test. No comparison names information, so it takes the
    // last else.
    void focusComesBackAfterAMessage_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("CHIUDI, Esc: CCNR") << "chiudi";
        QTest::newRow("notice: the amount field") << "notice";
        QTest::newRow("error: the button pressed") << "error";
        QTest::newRow("information: CANCELLA, No") << "information";
    }
    // In all four roads the proving key is sent only once NoDialog and FocusOn both hold, so it
    // cannot land in the message itself. The step after it looks for that key's effect.
    void focusComesBackAfterAMessage()
    {
        QFETCH(QString, road);
        QList<Step> steps;
        // The key name is captured by value, because the step runs inside Drive, after this call
        // has returned.
        auto answer = [&](const char* keyName) {
            steps.append({QStringLiteral("dialog has the keyboard"), DialogUp,
                          [keyName] { Key(QString::fromLatin1(keyName)); }});
        };
        // Taken before Drive starts, so the closing step compares with the count from before the
        // message: a dialog coming and going must add nothing to it.
        const int runs = w_->activation().runs();
        if (road == QLatin1String("chiudi")) {
            // The focus starts away from CCNR, so finding it there afterwards shows a real move.
            w_->INTEST2->setFocus(Qt::MouseFocusReason);
            steps.append({{}, {}, [this] { Click(w_->ChiudiBtn); }});
            answer("Escape");
            steps.append({QStringLiteral("CCNR has the keyboard"),
                          [this] { return NoDialog() && FocusOn(w_->CCNR); },
                          [] { Key(QStringLiteral("1")); }});
            steps.append({QStringLiteral("the key typed into CCNR"),
                          [this] { return w_->CCNR->text() == QLatin1String("1"); }, nullptr});
        } else if (road == QLatin1String("notice")) {
            w_->IMPORTO->setText(QStringLiteral("12"));
            w_->IMPORTO->setFocus(Qt::MouseFocusReason);
            // Cursor at the end with nothing selected: 12 stays when the letter a is refused, and
            // the 3 typed after the notice gives 123.
            w_->IMPORTO->end(false);
            steps.append({{}, {}, [] { Key(QStringLiteral("a")); }});
            answer("Return");
            steps.append({QStringLiteral("IMPORTO has the keyboard"),
                          [this] { return NoDialog() && FocusOn(w_->IMPORTO); },
                          [] { Key(QStringLiteral("3")); }});
            steps.append({QStringLiteral("the key typed into IMPORTO"),
                          [this] { return w_->IMPORTO->text() == QLatin1String("123"); }, nullptr});
        } else if (road == QLatin1String("error")) {
            w_->Edit1->setText(QStringLiteral("x")); // no number: PREVIEW fails
            steps.append({{}, {}, [this] { Click(w_->PreviewBtn); }});
            answer("Return");
            steps.append({QStringLiteral("PREVIEW has the keyboard"),
                          [this] { return NoDialog() && FocusOn(w_->PreviewBtn); },
                          [] { Key(QStringLiteral("Tab")); }});
            // Tab leaves no text behind on a button, so the proof is the next stop, Edit3.
            steps.append({QStringLiteral("Tab went on to the copies"),
                          [this] { return FocusOn(w_->Edit3); }, nullptr});
        } else {
            // CANCELLA answered No puts the focus on CCNR itself.
            const QRect line = w_->ListBox1->visualRect(w_->ListModel->index(0));
            // The row's rectangle is in viewport coordinates, so the click goes to the viewport
            // and not to the list. It is measured now and kept by value until the step runs.
            steps.append({{}, {}, [this, line] {
                              Click(w_->ListBox1->viewport(), QPoint(20, line.center().y()));
                          }});
            // The click has to load the slip before CANCELLA can be pressed, and its button being
            // visible is the sign waited for.
            steps.append({QStringLiteral("slip loaded"),
                          [this] { return w_->Cancellabtn->isVisible(); },
                          [this] { Click(w_->Cancellabtn); }});
            answer("Escape");
            steps.append({QStringLiteral("CCNR has the keyboard"),
                          [this] { return NoDialog() && FocusOn(w_->CCNR); },
                          [] { Key(QStringLiteral("9")); }});
            // Only the end is compared, so a number already standing in the field does not matter.
            steps.append({QStringLiteral("the key typed into CCNR"),
                          [this] { return w_->CCNR->text().endsWith(QLatin1Char('9')); }, nullptr});
        }
        steps.append({QStringLiteral("no activation sequence"),
                      [this, runs] { return w_->activation().runs() == runs; }, nullptr, 200});
        QString failed;
        QVERIFY2(Drive(steps, failed), qPrintable(failed));
        w_->LoadCorrections();
    }

    // The controls stay inside the main window's own X window: the way the
    // dialogs' captions are set must not make them native.
    void messagesLeaveTheControlsAlien()
    {
        QString failed;
        QVERIFY2(Drive({{{}, {}, [this] { Click(w_->ChiudiBtn); }},
                        {QStringLiteral("dialog has the keyboard"), DialogUp,
                         [] { Key(QStringLiteral("Escape")); }},
                        {QStringLiteral("dialog closed"), NoDialog, nullptr}},
                       failed),
                 qPrintable(failed));
        QProcess tree;
        tree.start(QStringLiteral(CH8BIS_XWININFO),
                   {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(w_->winId())});
        QVERIFY(tree.waitForFinished(10000));
        const QString shown = QString::fromLocal8Bit(tree.readAllStandardOutput());
        // xwininfo writes "0 children" or "1 child", so the pattern stops at "child" to fit both.
        // "3 children" is captured as 3 and fails the check below.
        const QRegularExpressionMatch children =
            QRegularExpression(QStringLiteral("(\\d+) child")).match(shown);
        const int count = children.hasMatch() ? children.captured(1).toInt() : 0;
        // The whole tree is the failure text, so that the windows found can be told from it.
        QVERIFY2(count == 0, qPrintable(shown));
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
        const QString exported = app().path(QStringLiteral("uno.csv"));
        const auto chooser = window->ChooseFile;
        // A fixed path takes the place of the file chooser, so no file dialog comes between the
        // two messages. The former function is kept in chooser and put back below.
        window->ChooseFile = [exported](QWidget*, bool, const QString&) { return exported; };
        // DialogUp alone would hold for the first message as well as the second. The kind of the
        // last entry in the history tells them apart, and isEmpty is asked first because last()
        // needs an entry.
        const auto messageUp = [](DialogKind kind) {
            return [kind] {
                return DialogUp() && !Dialogs::history().isEmpty() &&
                       Dialogs::history().last().kind == kind;
            };
        };
        QString failed;
        // The result is kept rather than checked at once: QVERIFY2 returns on failure, and the
        // chooser and the window have to be put back first.
        const bool ok =
            Drive({{QStringLiteral("register window has the keyboard"),
                    [window] { return FocusedIn(window) && window->shownRecords().size() == 2; },
                    [table] {
                        table->setFocus(Qt::TabFocusReason);
                        // One row of the two is chosen, which is what the question is about.
                        // Ctrl+A later takes the selection from 1 to 2, so reaching 2 shows that
                        // the key got to the table.
                        table->selectRow(0);
                        Key(QStringLiteral("alt+e"));
                    }},
                   {QStringLiteral("asked whether to export the chosen slip only"),
                    messageUp(DialogKind::Information), [] { Key(QStringLiteral("Return")); }},
                   {QStringLiteral("told it was exported"), messageUp(DialogKind::Notice),
                    [] { Key(QStringLiteral("Return")); }},
                   {QStringLiteral("the table has the keyboard back"),
                    [table] { return NoDialog() && FocusOn(table); },
                    [] { Key(QStringLiteral("ctrl+a")); }},
                   {QStringLiteral("Ctrl+A reached the table"),
                    [window] { return window->selectedRecords().size() == 2; }, nullptr}},
                  failed);
        window->ChooseFile = chooser;
        window->close();
        QVERIFY2(ok, qPrintable(failed));
        // The notice only says that the slip was exported; the file on disk shows it.
        QVERIFY(QFileInfo::exists(exported));
    }
};

QTEST_MAIN(TestFocusMessages)
#include "tst_focus_messages.moc"
