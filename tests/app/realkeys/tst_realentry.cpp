#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"

#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#ifdef CH8BIS_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace RecordBytes;

namespace {

const QString Digits = QStringLiteral("Accetto solo valori numerici !!");

} // namespace

// Text into the slip fields by the roads a user takes, with an X server's own
// key and mouse events (xdotool through XTEST): typed, pasted with Ctrl+V,
// Shift+Insert, the context menu and the middle button, dragged from another
// program; composed text, which xdotool cannot make, and drops by synthesized
// events. Then the amount typed the Italian way, and a list left with no line
// chosen.
class TestRealEntry : public AppTestCase
{
    Q_OBJECT

    static void xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral(CH8BIS_XDOTOOL), arguments), 0);
    }
    static void key(const QString& name) { xdotool({QStringLiteral("key"), name}); }
    static void moveTo(const QWidget* widget, QPoint at)
    {
        const QPoint global = widget->mapToGlobal(at);
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                 QString::number(global.y())});
    }
    static void click(const QWidget* widget, QPoint at, int button = 1)
    {
        moveTo(widget, at);
        xdotool({QStringLiteral("click"), QString::number(button)});
    }
    // The program given the time to take what was sent.
    static void settle() { QTest::qWait(150); }

#ifdef CH8BIS_HAVE_XCB
    // Types a character that the keyboard has no key for. xdotool would map
    // one for the moment of the key press, too briefly for Qt to see; here a
    // spare key keeps it, so the press carries the character as a keyboard
    // that has it would.
    static void typeUnmapped(char32_t character)
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11);
        xcb_connection_t* connection = x11->connection();
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        QVERIFY(map);
        const int perKey = map->keysyms_per_keycode;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        int spare = -1;
        for (int k = count - 1; k >= 0 && spare < 0; --k) {
            bool empty = true;
            for (int i = 0; i < perKey; ++i)
                empty = empty && symbols[k * perKey + i] == 0;
            if (empty)
                spare = first + k;
        }
        free(map);
        QVERIFY(spare > 0);
        const xcb_keysym_t symbol = character < 0x100 ? character : 0x1000000 + character;
        const xcb_keysym_t both[2] = {symbol, symbol};
        xcb_change_keyboard_mapping(connection, 1, xcb_keycode_t(spare), 2, both);
        xcb_flush(connection);
        QTest::qWait(200); // Qt takes the new keyboard map
        key(QString::number(spare));
    }
#endif

    SlipEdit* field(const QString& name)
    {
        return w_->findChild<SlipEdit*>(name);
    }

    static QStringList notices()
    {
        return TextsShown({DialogKind::Notice});
    }

    // Exactly one notice that says `notice`, or none at all when it is empty.
    void expectNotice(const QString& notice)
    {
        if (notice.isEmpty()) {
            settle();
            QCOMPARE(notices(), QStringList());
        } else {
            QTRY_COMPARE(notices().size(), 1);
            QVERIFY2(notices().front().contains(notice), qPrintable(notices().front()));
        }
    }

    // The field empty, chosen with a real click, the cursor at its start.
    void enter(SlipEdit* edit)
    {
        edit->setText(QString());
        click(edit, QPoint(10, edit->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    void pasteByMenu(SlipEdit* edit)
    {
        click(edit, QPoint(10, edit->height() / 2), 3);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QTRY_VERIFY(menu->isVisible());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        QVERIFY(paste && paste->isEnabled());
        settle();
        click(menu, menu->actionGeometry(paste).center());
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        QVERIFY(startWith({Live("0", {{"CCNR", "1111"}}), Live("1", {{"CCNR", "2222"}})}));
    }
    void cleanupTestCase()
    {
        finish();
    }
    void init()
    {
        Dialogs::clearHistory();
    }
    void cleanup()
    {
        expectDialogsSettled();
    }

    // A character the register cannot store is refused as it is typed, with
    // a notice that names it; an accented letter it can store goes in.
    void typedCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named"); // empty: it goes in
        QTest::newRow("Polish L") << QStringLiteral("\u0141") << "U+0141";
        QTest::newRow("CJK") << QStringLiteral("\u6771") << "U+6771";
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << "U+1F600";
        QTest::newRow("accented letter") << QStringLiteral("\u00e8") << "";
    }
    void typedCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        enter(w_->INTEST1);
        xdotool({QStringLiteral("type"), QStringLiteral("ab")});
        QTRY_COMPARE(w_->INTEST1->text(), QStringLiteral("ab"));
        if (!named.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);
#ifdef CH8BIS_HAVE_XCB
        typeUnmapped(typed.toUcs4().front());
#else
        QSKIP("needs the xcb library to give the keyboard the character");
#endif
        if (named.isEmpty()) {
            QTRY_COMPARE(w_->INTEST1->text(), QStringLiteral("ab") + typed);
            QCOMPARE(notices(), QStringList());
        } else {
            QTRY_COMPARE(notices().size(), 1);
            QVERIFY2(notices().front().contains(named), qPrintable(notices().front()));
            QVERIFY(notices().front().contains(typed));
            settle();
            QCOMPARE(w_->INTEST1->text(), QStringLiteral("ab"));
        }
    }

    // Every way of pasting meets the typing limit, the digit filter and the
    // register's characters alike; pasted lines become one.
    void pastes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("notice"); // a part of it; empty: none

        for (const char* road : {"ctrl+v", "shift+Insert", "menu", "middle button"}) {
            auto row = [road](const char* what, const char* name, const QString& clip,
                              const QString& after, const QString& notice) {
                QTest::addRow("%s, %s", road, what)
                    << QString::fromLatin1(road) << QString::fromLatin1(name) << clip << after
                    << notice;
            };
            row("past the typing limit", "CCNR", QStringLiteral("12345678901234567890"), "", "");
            row("unstorable character", "INTEST1", QStringLiteral("\u0141\u00f3d\u017a"), "",
                "U+0141");
            row("address from a letter", "VIA", QStringLiteral("Via Roma 1\r\n00100 Roma"),
                "Via Roma 1 00100 Roma", "");
            row("letters in the postal code", "CAP", QStringLiteral("12a"), "", Digits);
            row("postal code copied with its line end", "CAP", QStringLiteral("00100\n"), "00100",
                "");
        }
    }
    void pastes()
    {
        QFETCH(QString, road);
        QFETCH(QString, name);
        QFETCH(QString, clip);
        QFETCH(QString, after);
        QFETCH(QString, notice);
        SlipEdit* edit = field(name);
        const bool middle = road == QLatin1String("middle button");
        if (middle && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("no X11 selection");
        QGuiApplication::clipboard()->setText(clip, middle ? QClipboard::Selection
                                                           : QClipboard::Clipboard);
        enter(edit);
        if (!notice.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);
        if (road == QLatin1String("menu"))
            pasteByMenu(edit);
        else if (middle)
            click(edit, QPoint(10, edit->height() / 2), 2);
        else
            key(road);
        if (notice.isEmpty())
            QTRY_COMPARE(edit->text(), after);
        expectNotice(notice);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(edit->text(), after);
    }

    // A paste into the amount brings the words of the new figures; one that
    // leaves no amount leaves no words, so that SALVA and STAMPA never carry
    // words of another amount.
    void pasteIntoTheAmountKeepsItsWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("words");
        QTest::newRow("euro") << "IMPORTO"
                              << "30"
                              << "#TRENTA/00#";
        QTest::newRow("cents") << "CENTES"
                               << "5"
                               << "#DODICI/50#";
        QTest::newRow("euro pasted over with nothing") << "IMPORTO"
                                                       << ""
                                                       << "";
    }
    void pasteIntoTheAmountKeepsItsWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, clip);
        w_->IMPORTO->setText(QStringLiteral("12"));
        w_->CENTES->setText(QStringLiteral("00"));
        w_->IMPLETT->setText(QStringLiteral("#DODICI/00#"));
        SlipEdit* edit = field(name);
        click(edit, QPoint(10, edit->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        edit->selectAll();
        QGuiApplication::clipboard()->setText(clip);
        key(QStringLiteral("shift+Insert"));
        QTRY_COMPARE(edit->text(), clip);
        QTEST(w_->IMPLETT->text(), "words");
        settle();
        QCOMPARE(notices(), QStringList());
    }

    // A whole amount pasted into the euro fills euro and cents by the same
    // reading as the import and the filter; one that is no amount is told
    // why and changes nothing.
    void pasteOfAWholeAmount_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("refusal"); // part of the notice, empty for none
        QTest::newRow("one cent digit") << "25,5"
                                        << "25"
                                        << "50"
                                        << "#VENTICINQUE/50#"
                                        << "";
        QTest::newRow("thousands") << "1.234,56"
                                   << "1234"
                                   << "56"
                                   << "#MILLEDUECENTOTRENTAQUATTRO/56#"
                                   << "";
        QTest::newRow("euro sign") << "\u20ac 12"
                                   << "12"
                                   << "00"
                                   << "#DODICI/00#"
                                   << "";
        QTest::newRow("dot for cents") << "12.50"
                                       << "7"
                                       << "00"
                                       << "#SETTE/00#"
                                       << "ha il punto prima dei centesimi";
        QTest::newRow("beyond the form") << "123.456,00"
                                         << "7"
                                         << "00"
                                         << "#SETTE/00#"
                                         << "supera i 99.999,99 euro";
    }
    void pasteOfAWholeAmount()
    {
        QFETCH(QString, clip);
        QFETCH(QString, refusal);
        w_->IMPORTO->setText(QStringLiteral("7"));
        w_->CENTES->setText(QStringLiteral("00"));
        w_->IMPLETT->setText(QStringLiteral("#SETTE/00#"));
        click(w_->IMPORTO, QPoint(10, w_->IMPORTO->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), w_->IMPORTO);
        w_->IMPORTO->selectAll();
        QGuiApplication::clipboard()->setText(clip);
        if (!refusal.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);
        key(QStringLiteral("shift+Insert"));
        QFETCH(QString, euro);
        QTRY_COMPARE(w_->IMPORTO->text(), euro);
        expectNotice(refusal);
        QTEST(w_->IMPORTO->text(), "euro");
        QTEST(w_->CENTES->text(), "cents");
        QTEST(w_->IMPLETT->text(), "words");
    }

    // An input method, which xdotool cannot drive, and a drop sent to the field
    // take the same rules.
    void composedAndDropped_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("notice");
        QTest::newRow("composed unstorable") << false << "INTEST1" << QStringLiteral("\u0151") << ""
                                             << "U+0151";
        QTest::newRow("dropped unstorable") << true << "ESEG1" << QStringLiteral("Erd\u0151s") << ""
                                            << "U+0151";
        QTest::newRow("dropped lines") << true << "VIA" << QStringLiteral("Via Po\n3") << "Via Po 3"
                                       << "";
        QTest::newRow("dropped letters on digits") << true << "CENTES"
                                                   << "5x"
                                                   << "" << Digits;
        QTest::newRow("dropped past the limit") << true << "CCNR" << QString(30, u'7') << ""
                                                << "";
    }
    void composedAndDropped()
    {
        QFETCH(bool, drop);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        SlipEdit* edit = field(name);
        enter(edit);
        if (!notice.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);
        if (drop) {
            QMimeData dragged;
            dragged.setText(text);
            const QPoint at(10, edit->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent dropped(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &dropped);
        } else {
            QInputMethodEvent composed;
            composed.setCommitString(text);
            QApplication::sendEvent(edit, &composed);
        }
        expectNotice(notice);
        if (QTest::currentTestFailed())
            return;
        if (notice.startsWith(QLatin1String("U+"))) // the character itself, as it is
            QVERIFY(notices().front().contains(QStringLiteral("\u00ab\u0151\u00bb")));
        QTEST(edit->text(), "after");
    }

    // Text dragged with the real mouse from another program onto a field. What
    // the field does not take it asks for as a copy, so that the program it
    // came from, which would move it, keeps it; what it takes is moved in.
    void droppedFromAnotherProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("notice"); // a part of it; empty: none
        QTest::addColumn<QString>("told");   // what the other program hears of its drop
        QTest::newRow("unstorable") << "ESEG1" << QStringLiteral("Erd\u0151s") << ""
                                    << "U+0151"
                                    << "copy";
        QTest::newRow("letters on digits") << "CAP"
                                           << "12a"
                                           << "" << Digits << "copy";
        QTest::newRow("past the limit") << "CCNR" << QString(30, u'7') << ""
                                        << ""
                                        << "copy";
        QTest::newRow("lines") << "VIA" << QStringLiteral("Via Po\n3") << "Via Po 3"
                               << ""
                               << "move";
    }
    void droppedFromAnotherProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        QFETCH(QString, told);
        SlipEdit* edit = field(name);
        enter(edit);
        // Beside or below the window, where nothing covers it.
        const QRect frame = w_->frameGeometry();
        const QPoint place = frame.bottom() + 60 < 768 ? QPoint(20, frame.bottom() + 10)
                                                       : QPoint(frame.right() + 10, 20);
        QProcess source;
        source.start(QStringLiteral(DRAG_SOURCE),
                     {text, QString::number(place.x()), QString::number(place.y())});
        QVERIFY(source.waitForStarted());
        const auto ended = qScopeGuard([&] {
            source.kill();
            source.waitForFinished();
        });
        QTRY_VERIFY(source.canReadLine());
        const QList<QByteArray> ready = source.readLine().trimmed().split(' ');
        QCOMPARE(ready.size(), 3);
        const QPoint start(ready[1].toInt(), ready[2].toInt());
        const QPoint end = edit->mapToGlobal(QPoint(20, edit->height() / 2));
        if (!notice.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);

        // One xdotool run drives the whole drag, in small steps as a hand does.
        QStringList drag;
        auto at = [&](QPoint global) {
            drag << QStringLiteral("mousemove") << QString::number(global.x())
                 << QString::number(global.y()) << QStringLiteral("sleep")
                 << QStringLiteral("0.05");
        };
        at(start);
        drag << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int step = 1; step <= 10; ++step)
            at(start + (end - start) * step / 10);
        drag << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
             << QStringLiteral("1");
        QProcess mouse;
        mouse.start(QStringLiteral(CH8BIS_XDOTOOL), drag);
        QVERIFY(mouse.waitForStarted());
        QTRY_COMPARE(mouse.state(), QProcess::NotRunning);
        QCOMPARE(mouse.exitCode(), 0);
        QTRY_VERIFY(source.canReadLine());
        QCOMPARE(source.readLine().trimmed(), told.toLatin1());

        expectNotice(notice);
        if (QTest::currentTestFailed())
            return;
        QTEST(edit->text(), "after");
    }

    // "25,50" and "7.5" typed into the euro go on into the cents, without a
    // notice; the cents keep the digit filter.
    void amountTypedTheItalianWay()
    {
        enter(w_->IMPORTO);
        xdotool({QStringLiteral("type"), QStringLiteral("25,50")});
        QTRY_COMPARE(w_->CENTES->text(), QStringLiteral("50"));
        QCOMPARE(w_->IMPORTO->text(), QStringLiteral("25"));
        QCOMPARE(QApplication::focusWidget(), w_->CENTES);
        key(QStringLiteral("Tab"));
        QTRY_COMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#VENTICINQUE/50#"));

        enter(w_->IMPORTO);
        xdotool({QStringLiteral("type"), QStringLiteral("7.5")});
        QTRY_COMPARE(w_->CENTES->text(), QStringLiteral("5"));
        QCOMPARE(w_->IMPORTO->text(), QStringLiteral("7"));
        QCOMPARE(notices(), QStringList());

        Dialogs::queueAnswer(DialogAnswer::Ok);
        key(QStringLiteral("comma"));
        QTRY_COMPARE(notices(), QStringList{Digits});
        QCOMPARE(w_->CENTES->text(), QStringLiteral("5"));
        // Left, the lone digit is the tens, in the figures and the words.
        key(QStringLiteral("Tab"));
        QTRY_COMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->CENTES->text(), QStringLiteral("50"));
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#SETTE/50#"));
    }

    // With no line chosen there is no loaded slip to change or delete.
    void listLeftWithNoLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on the empty part") << "empty";
        QTest::newRow("Ctrl+click on the line") << "ctrl+click";
        QTest::newRow("Ctrl+Space") << "ctrl+space";
    }
    void listLeftWithNoLine()
    {
        QFETCH(QString, how);
        QListView* list = w_->ListBox1;
        w_->MostraBtn->click();
        w_->CCNR->setText(QString());
        const QPoint line(20, list->visualRect(w_->ListModel->index(0)).center().y());
        click(list->viewport(), line);
        QTRY_COMPARE(w_->CCNR->text(), QStringLiteral("1111"));
        QVERIFY(w_->ModificaBtn->isVisible());
        QVERIFY(w_->Cancellabtn->isVisible());

        QTest::qWait(QApplication::doubleClickInterval()); // a click of its own, not a double one
        if (how == QLatin1String("empty")) {
            click(list->viewport(), QPoint(20, list->viewport()->height() - 10));
        } else if (how == QLatin1String("ctrl+click")) {
            moveTo(list->viewport(), line);
            xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                     QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl")});
        } else {
            key(QStringLiteral("ctrl+space"));
        }
        QTRY_VERIFY(!list->selectionModel()->hasSelection());
        QVERIFY(!w_->ModificaBtn->isVisible());
        QVERIFY(!w_->Cancellabtn->isVisible());
        QCOMPARE(w_->CCNR->text(), QStringLiteral("1111")); // the fields stay
        QCOMPARE(Dialogs::history().size(), 0);
    }
};

QTEST_MAIN(TestRealEntry)
#include "tst_realentry.moc"
