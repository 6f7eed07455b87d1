/*
 * Drives a SlipEdit through real widget events and checks what text it ends up holding. Three
 * things act on entered text: a typing limit, an optional turn to upper case, and an entry rule
 * that refuses text by returning a message, which entryRefused then carries. Text set by the
 * program is exempt from the limit but still gets the upper case. Box builds a shown, focused edit
 * for each test, and Bring delivers a text by one of the Road values, so that everyRoadIn can hold
 * them all to the same results.
 */
#include "controls/SlipEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// The ways text reaches a box other than typing it key by key.
enum class Road
{
    CtrlV,
    ShiftInsert,
    ContextMenu,
    Drop,
    InputMethod
};

// The clipboard is filled for every road, though a drop and an input method carry the text in
// their own events. A failed QVERIFY in here leaves only this function, and the calling test goes
// on to its own checks.
void Bring(SlipEdit* edit, Road road, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    switch (road) {
    case Road::CtrlV:
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case Road::ShiftInsert:
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Road::ContextMenu: {
        QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &asked);
        // The test relies on the menu being a child of the edit and still open once sendEvent
        // returns.
        QMenu* menu = edit->findChild<QMenu*>();
        QVERIFY(menu);
        // Matching the start of the text is enough to find the action, since Qt may append the
        // shortcut after a tab.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste")))
                action->trigger();
        // Deleted at once, so the open popup does not outlast this call and a later findChild
        // cannot pick up an old menu.
        delete menu;
        break;
    }
    case Road::Drop: {
        QMimeData dragged;
        dragged.setText(text);
        // Two pixels from the right edge lies well past a short text such as "123", so the drop
        // lands at its end.
        const QPoint at(edit->width() - 2, 10);
        // Qt delivers a drag enter before a drop, and the edit is given the same sequence here.
        // The mime data stays owned by this block and must outlive both events.
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        QCoreApplication::processEvents(); // a refusal is told after the drop
        break;
    }
    case Road::InputMethod: {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(edit, &composed);
        break;
    }
    }
}

} // namespace

// Lets QTest store a Road in a data column and fetch it back. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Road)

class SlipEditTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void typingStopsAtTheLimit();
    void programTextIsHeldWhole_data();
    void programTextIsHeldWhole();
    void longProgramTextCanBeShortenedNotLengthened();
    void paste_data();
    void paste();
    void everyRoadIn_data();
    void everyRoadIn();
    void typedCharacterMeetsTheRule();
    void typedTextInCapitals();
    void upperCaseTurnedOnLater();

private:
    // The window must be declared before the edit, because members are initialised in that order
    // and the edit takes the window as its parent. The window also deletes it.
    struct Box
    {
        QWidget window;
        SlipEdit* edit = new SlipEdit(&window);
        Box(int limit, bool upper)
        {
            edit->setGeometry(0, 0, 300, 21);
            edit->setTypingLimit(limit);
            edit->setUpperCase(upper);
            window.show();
            edit->setFocus();
        }
    };
};

// QTest runs this before each test function and before each data row, so no row can paste what an
// earlier one left on the clipboard.
void SlipEditTest::init()
{
    QGuiApplication::clipboard()->clear();
}

void SlipEditTest::typingStopsAtTheLimit()
{
    Box b(10, false);
    QTest::keyClicks(b.edit, QStringLiteral("1234567890"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    QTest::keyClicks(b.edit, QStringLiteral("1"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    // Nor in the middle.
    QTest::keyClick(b.edit, Qt::Key_Home);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("1234567890"));
    // A replaced selection keeps the length.
    QTest::keyClick(b.edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("x234567890"));
}

void SlipEditTest::programTextIsHeldWhole_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("held");
    // Sixty characters, ten more than the limit of 50 the test sets.
    const QString sixty = QStringLiteral("Mille/00 x").repeated(6);
    QTest::newRow("upper case") << true << sixty.toUpper();
    QTest::newRow("as given") << false << sixty;
}

// The words field often holds more than its typing limit.
void SlipEditTest::programTextIsHeldWhole()
{
    QFETCH(bool, upper);
    Box b(50, upper);
    b.edit->setText(QStringLiteral("Mille/00 x").repeated(6));
    QTEST(b.edit->text(), "held");
    // The text itself must be in capitals, not merely its display, so both are compared with the
    // same value.
    QTEST(b.edit->displayText(), "held");
    QCOMPARE(b.edit->text().size(), 60);
}

// With a limit of 5 and eight characters held, deleting works one character at a time, but typing
// stays blocked while the text is at or over the limit: after two backspaces six are left, and the
// "x" is still turned away.
void SlipEditTest::longProgramTextCanBeShortenedNotLengthened()
{
    Box b(5, true);
    b.edit->setText(QStringLiteral("abcdefgh"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFGH"));
    b.edit->end(false);
    QTest::keyClicks(b.edit, QStringLiteral("i"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFGH"));
    QTest::keyClick(b.edit, Qt::Key_Backspace);
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEFG"));
    QTest::keyClick(b.edit, Qt::Key_Backspace);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("ABCDEF"));
}

void SlipEditTest::paste_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("after");
    QTest::newRow("fits") << "456789"
                          << "123456789";
    QTest::newRow("fills exactly") << "4567890"
                                   << "1234567890";
    // Three characters and eight more make 11, one over the limit. The whole paste is dropped, not
    // cut to the seven that would fit.
    QTest::newRow("one too many") << "45678901"
                                  << "123";
    QTest::newRow("far too many") << QString(200, u'9') << "123";
}

void SlipEditTest::paste()
{
    QFETCH(QString, clip);
    Box b(10, false);
    QTest::keyClicks(b.edit, QStringLiteral("123"));
    QGuiApplication::clipboard()->setText(clip);
    QTest::keyClick(b.edit, Qt::Key_V, Qt::ControlModifier);
    QTEST(b.edit->text(), "after");
}

void SlipEditTest::everyRoadIn_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("brought");
    QTest::addColumn<QString>("after"); // from "123", limit 10
    QTest::addColumn<bool>("refused");

    const QList<std::pair<const char*, Road>> roads = {{"Ctrl+V", Road::CtrlV},
                                                       {"Shift+Insert", Road::ShiftInsert},
                                                       {"context menu", Road::ContextMenu},
                                                       {"drop", Road::Drop},
                                                       {"input method", Road::InputMethod}};
    for (const auto& entry : roads) {
        // Plain copies: clang 14 cannot capture structured bindings in a lambda.
        const char* name = entry.first;
        const Road road = entry.second;
        // Each road gets the same rows, with the road's name in front so that a failing row tells
        // which way in was at fault.
        auto row = [&](const char* what, bool upper, const QString& brought, const char* after,
                       bool refused) {
            QTest::addRow("%s, %s", name, what)
                << road << upper << brought << QString::fromUtf8(after) << refused;
        };
        row("fits", false, QStringLiteral("456"), "123456", false);
        // Text that is too long is turned away silently: nothing changes, and entryRefused is not
        // emitted, unlike for text the rule refuses.
        row("past the typing limit", false, QString(20, u'9'), "123", false);
        row("in capitals", true, QStringLiteral("abc"), "123ABC", false);
        // One forbidden character refuses the whole text, so the "4" before it does not get in
        // either.
        row("kept out by the rule", false, QStringLiteral("4\u0141"), "123", true);
        if (road != Road::InputMethod)
            row("lines joined", false, QStringLiteral("4\r\n5\t\t6\n"), "1234 5 6", false);
    }
}

// Every road meets the typing limit, the upper case and the entry rule as
// Ctrl+V does; pasted and dropped lines become one.
void SlipEditTest::everyRoadIn()
{
    QFETCH(Road, road);
    QFETCH(bool, upper);
    QFETCH(QString, brought);
    QFETCH(bool, refused);
    Box b(10, upper);
    QList<std::pair<QString, bool>> asked;
    // A returned message refuses the text, an empty string lets it in. Every question is recorded
    // along with its flag.
    b.edit->setEntryRule([&](const QString& text, bool pasted) {
        asked.append({text, pasted});
        return text.contains(QChar(0x141)) ? QStringLiteral("no \u0141") : QString();
    });
    QSignalSpy refusals(b.edit, &SlipEdit::entryRefused);
    QTest::keyClicks(b.edit, QStringLiteral("123"));
    // The rule is asked about typed keys too, so the questions from typing "123" are discarded
    // before counting.
    asked.clear();

    Bring(b.edit, road, brought);
    QTEST(b.edit->text(), "after");
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(refusals.front().front().toString(), QStringLiteral("no \u0141"));
    // One question for the whole text, not one per character, and it is asked even in the row
    // where the text is past the limit.
    QCOMPARE(asked.size(), 1);
    // A drop counts as pasted, while input method text counts as typed.
    QCOMPARE(asked.front().second, road != Road::InputMethod);
}

void SlipEditTest::typedCharacterMeetsTheRule()
{
    Box b(10, false);
    b.edit->setEntryRule([](const QString& text, bool) {
        // Comparing for equality shows that the rule is given just the new character, since "a" is
        // already in the box when the letter comes.
        return text == QStringLiteral("\u0141") ? QStringLiteral("no") : QString();
    });
    QSignalSpy refusals(b.edit, &SlipEdit::entryRefused);
    QTest::keyClick(b.edit, Qt::Key_A);
    // Built by hand because the letter travels in the event's text, with no key code of its own.
    QKeyEvent polish(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u0141"));
    QApplication::sendEvent(b.edit, &polish);
    QTest::keyClick(b.edit, Qt::Key_B);
    QCOMPARE(b.edit->text(), QStringLiteral("ab"));
    QCOMPARE(refusals.size(), 1);
    // Shortcuts type nothing and are not asked about.
    QTest::keyClick(b.edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(refusals.size(), 1);
}

void SlipEditTest::typedTextInCapitals()
{
    Box b(10, true);
    QTest::keyClicks(b.edit, QStringLiteral("ab"));
    QTest::keyClick(b.edit, Qt::Key_Home);
    QTest::keyClicks(b.edit, QStringLiteral("x"));
    QCOMPARE(b.edit->text(), QStringLiteral("XAB"));
    // The cursor must stay behind the inserted letter. Setting the whole text again to change its
    // case would send it to the end.
    QCOMPARE(b.edit->cursorPosition(), 1);
}

void SlipEditTest::upperCaseTurnedOnLater()
{
    Box b(50, false);
    b.edit->setText(QStringLiteral("Mille/00"));
    b.edit->setCursorPosition(3);
    b.edit->setUpperCase(true);
    QCOMPARE(b.edit->text(), QStringLiteral("MILLE/00"));
    // Turning the existing text to capitals must likewise leave the cursor where the user had it.
    QCOMPARE(b.edit->cursorPosition(), 3);
}

QTEST_MAIN(SlipEditTest)
#include "tst_slip_edit.moc"
