#include "shell/ActivationWatcher.h"
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"

#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "shell/ApplicationTitle.h"
#include "shell/MessageForm.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

using namespace RecordBytes;

// The amount fields and the list driven by an X server's own key and mouse
// events (xdotool through XTEST), which carry the texts X11 gives each key;
// and the dialogs' captions as the X server was given them.
class TestRealKeys : public AppTestCase
{
    Q_OBJECT

    static void xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral(CH8BIS_XDOTOOL), arguments), 0);
    }
    static void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }

    static int notices() { return int(TextsShown({DialogKind::Notice}).size()); }

    // A key sent, and the program given the time to take it.
    void settle() { QTest::qWait(150); }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        QVERIFY(startWith(
            {Live("0", {{"CCNR", "1111"}, {"IMPLETT", "#A/1#"}}),
             Live("1",
                  {{"CCNR", "2222"}, {"IMPORTO", "5"}, {"CENTES", "5"}, {"IMPLETT", "#B/5#"}})}));
    }
    void cleanupTestCase() { finish(); }
    void init() { Dialogs::clearHistory(); }
    void cleanup() { expectDialogsSettled(); }

    // Editing keys must work although X11 gives some of them a text, which a digit filter could
    // take for a refused character. From "123" with the cursor at the start, Delete leaves "23",
    // BackSpace at the end leaves "2", and 7 makes "27".
    void deleteDeletes()
    {
        w_->IMPORTO->setText(QStringLiteral("123"));
        w_->IMPORTO->setFocus(Qt::MouseFocusReason);
        w_->IMPORTO->home(false);
        key(QStringLiteral("Delete"));
        QTRY_COMPARE(w_->IMPORTO->text(), QStringLiteral("23"));
        key(QStringLiteral("End"));
        key(QStringLiteral("BackSpace"));
        QTRY_COMPARE(w_->IMPORTO->text(), QStringLiteral("2"));
        key(QStringLiteral("7"));
        QTRY_COMPARE(w_->IMPORTO->text(), QStringLiteral("27"));
        // A notice that should not come cannot be waited for, so time is given for a late one
        // before the count is read.
        settle();
        QCOMPARE(notices(), 0);
    }

    void refusedKeysBringTheNotice_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::newRow("letter") << "CENTES"
                                << "a";
        QTest::newRow("Return") << "CAP"
                                << "Return";
        QTest::newRow("Escape") << "CAP"
                                << "Escape";
    }
    void refusedKeysBringTheNotice()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        SlipEdit* edit = w_->findChild<SlipEdit*>(field);
        edit->setText(QStringLiteral("12"));
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        Dialogs::queueAnswer(DialogAnswer::Ok);
        key(keys);
        QTRY_COMPARE(notices(), 1);
        settle();
        QCOMPARE(notices(), 1);
        QCOMPARE(edit->text(), QStringLiteral("12"));
    }

    // Ctrl with a letter is the field's command, never a refused character:
    // select all, cut, paste and undo pass in "di Euro" without the notice.
    void controlLettersAreCommands()
    {
        QGuiApplication::clipboard()->clear();
        w_->IMPORTO->setText(QStringLiteral("12"));
        w_->IMPORTO->setFocus(Qt::MouseFocusReason);
        w_->IMPORTO->end(false);
        key(QStringLiteral("ctrl+a"));
        QTRY_COMPARE(w_->IMPORTO->selectedText(), QStringLiteral("12"));
        key(QStringLiteral("ctrl+x"));
        QTRY_COMPARE(w_->IMPORTO->text(), QString());
        key(QStringLiteral("ctrl+v"));
        QTRY_COMPARE(w_->IMPORTO->text(), QStringLiteral("12"));
        key(QStringLiteral("ctrl+z"));
        settle();
        QCOMPARE(notices(), 0);
    }

    // Alt with a key is a menu shortcut: X11 still gives it the key's text,
    // which must not slip past the filter into the field.
    void altKeysTypeNothing()
    {
        w_->CAP->setText(QStringLiteral("12"));
        w_->CAP->setFocus(Qt::MouseFocusReason);
        w_->CAP->end(false);
        key(QStringLiteral("alt+a"));
        key(QStringLiteral("alt+5"));
        settle();
        QCOMPARE(w_->CAP->text(), QStringLiteral("12"));
        QCOMPARE(notices(), 0);
    }

    // Tab leaves the cents for INTEST1, and gaining the focus there composes the words: 2021 and
    // 00 give "#DUEMILAVENTUNO/00#".
    void tabIntoPayeeComposes()
    {
        w_->IMPORTO->setText(QStringLiteral("2021"));
        w_->CENTES->setText(QStringLiteral("00"));
        w_->CENTES->setFocus(Qt::MouseFocusReason);
        key(QStringLiteral("Tab"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->INTEST1));
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#DUEMILAVENTUNO/00#"));
    }

    // One real click loads its line once; the arrow key loads the next.
    void listByMouseAndKeys()
    {
        QSignalSpy words(w_->IMPLETT, &QLineEdit::textChanged);
        QListView* list = w_->ListBox1;
        const QRect line = list->visualRect(w_->ListModel->index(1));
        const QPoint at = list->viewport()->mapToGlobal(QPoint(20, line.center().y()));
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QTRY_COMPARE(w_->CCNR->text(), QStringLiteral("2222"));
        settle();
        QCOMPARE(words.size(), 2); // the stored words, then the composed ones
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUE/50#")); // one digit, the tens
        QVERIFY(w_->ModificaBtn->isVisible());
        key(QStringLiteral("Up"));
        QTRY_COMPARE(w_->CCNR->text(), QStringLiteral("1111"));
    }

    // The caption the X server shows: Qt would add the application's
    // display name to it, as the program sets that name.
    void captionsAsTheSystemShowsThem_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("error") << int(DialogKind::Error) << "Error";
        QTest::newRow("confirmation") << int(DialogKind::Confirmation) << "Confirm";
        QTest::newRow("information") << int(DialogKind::Information) << "Information";
        QTest::newRow("notice") << int(DialogKind::Notice) << ApplicationTitle();
    }
    void captionsAsTheSystemShowsThem()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        if (QString(QStringLiteral(CH8BIS_XPROP)).isEmpty())
            QSKIP("needs xprop");
        // The name is application-wide, so the old one is kept and put back before the final
        // comparison, which would leave the function on a mismatch.
        const QString displayName = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(ApplicationTitle());
        MessageForm form(DialogKind(kind), QStringLiteral("Testo"));
        form.setWindowModality(Qt::NonModal); // shown here, not waited on
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QProcess xprop;
        xprop.start(
            QStringLiteral(CH8BIS_XPROP),
            {QStringLiteral("-id"), QString::number(form.winId()), QStringLiteral("_NET_WM_NAME")});
        // The form stays open until xprop has finished, because the property can be read only
        // while the window exists on the server.
        QVERIFY(xprop.waitForFinished(10000));
        form.close();
        QGuiApplication::setApplicationDisplayName(displayName);
        const QString shown = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        QCOMPARE(shown, QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(caption));
    }
};

QTEST_MAIN(TestRealKeys)
#include "tst_realkeys.moc"
