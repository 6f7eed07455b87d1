/*
 * Drives the amount, postal-code, account and payee fields with synthetic key, mouse, focus and
 * input-method events, and checks the resulting texts and dialogs. One group of tests covers
 * KeyCharacter by itself, one the digit filter, and one the words composed in IMPLETT from IMPORTO
 * and CENTES. The program is started once and shared, so field texts carry over from test to test;
 * init() resets just the dialog history, the focus and the words. An expected dialog needs its
 * answer queued before the event that raises it, because the checks follow directly on that event.
 */
#include "shell/ActivationWatcher.h"
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"

#include "app/KeyCharacter.h"
#include "controls/SlipEdit.h"
#include "support/MessageTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QChar>)

// The digit filter of the amount and postal-code fields, the character a key
// brings, and the words field composed from the amount.
class TestAmountFields : public AppTestCase
{
    Q_OBJECT

    SlipEdit* field(const QString& name) { return w_->findChild<SlipEdit*>(name); }

    // Copies the matching entries of the dialog history into a new list, in their original order.
    // Callers also compare its size with that of the whole history, which shows that no dialog of
    // another kind came up.
    QList<Dialogs::Shown> shown(DialogKind kind)
    {
        QList<Dialogs::Shown> of;
        for (const Dialogs::Shown& s : Dialogs::history())
            if (s.kind == kind)
                of << s;
        return of;
    }

    // setText() sends no key events and emits textChanged but not textEdited, so this is not the
    // same as typing the figures. Tests that need earlier words in IMPLETT put them there after
    // this call.
    void setAmount(const QString& euro, const QString& cents)
    {
        w_->IMPORTO->setText(euro);
        w_->CENTES->setText(cents);
    }

private slots:
    // If this check fails, Qt Test runs none of the test functions, so they can rely on a started
    // program.
    void initTestCase() { QVERIFY(start()); }
    void cleanupTestCase() { finish(); }
    // Runs before each data row, not just once per function. Moving the focus to CCNR makes a
    // later setFocus() on another field a real change of focus, and emptying IMPLETT keeps the
    // words of an earlier row from satisfying a check. The amount fields are left alone, so a test
    // must set those it checks.
    void init()
    {
        Dialogs::clearHistory();
        w_->CCNR->setFocus(Qt::OtherFocusReason);
        w_->IMPLETT->setText(QString());
    }
    void cleanup() { expectDialogsSettled(); }

    // Both encodings of one key: as X11 delivers it and as Qt Test makes it.
    void keyCharacter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: no character

        const int ctrl = int(Qt::ControlModifier);
        // The int parameters turn the Qt::Key and char arguments into plain ints. Qt Test requires
        // the streamed types to match the columns exactly, so an enum value streamed directly
        // would not fit an int column.
        auto row = [](const char* name, int key, int mods, const QString& text, int expected) {
            QTest::newRow(name) << key << mods << text << expected;
        };
        row("digit", Qt::Key_7, 0, "7", '7');
        row("keypad digit", Qt::Key_7, int(Qt::KeypadModifier), "7", '7');
        row("letter", Qt::Key_A, 0, "a", 'a');
        row("capital", Qt::Key_A, int(Qt::ShiftModifier), "A", 'A');
        // The expected value is the UTF-16 code of the character, here 0xe8 for è.
        row("accented", Qt::Key_Egrave, 0, QStringLiteral("è"), 0xe8);
        row("blank", Qt::Key_Space, 0, " ", ' ');
        // X11 gives Delete the text 0x7f, which must not count as a character; Backspace below
        // does count, as 8, with or without a text.
        row("Delete x11", Qt::Key_Delete, 0, "\x7f", -1);
        row("Delete test", Qt::Key_Delete, 0, "", -1);
        row("Backspace x11", Qt::Key_Backspace, 0, "\b", 8);
        row("Backspace test", Qt::Key_Backspace, 0, "", 8);
        row("Return x11", Qt::Key_Return, 0, "\r", 13);
        row("Return test", Qt::Key_Return, 0, "", 13);
        row("Enter keypad", Qt::Key_Enter, int(Qt::KeypadModifier), "\r", 13);
        row("Escape x11", Qt::Key_Escape, 0, "\x1b", 27);
        row("Escape test", Qt::Key_Escape, 0, "", 27);
        row("Ctrl+C x11", Qt::Key_C, ctrl, "\x03", 3);
        // Here the text is the plain letter, so the control code has to come from the letter's
        // place in the alphabet: C is the third, giving 3, as V gives 22 and X gives 24.
        row("Ctrl+C test", Qt::Key_C, ctrl, "c", 3);
        row("Ctrl+V x11", Qt::Key_V, ctrl, "\x16", 22);
        row("Ctrl+V test", Qt::Key_V, ctrl, "v", 22);
        row("Ctrl+X x11", Qt::Key_X, ctrl, "\x18", 24);
        row("Ctrl+X test", Qt::Key_X, ctrl, "x", 24);
        row("Ctrl+Shift+A", Qt::Key_A, ctrl | int(Qt::ShiftModifier), "\x01", 1);
        row("Ctrl+Z", Qt::Key_Z, ctrl, "\x1a", 26);
        // A digit has no control code in this scheme: the text "1" is there, yet no character is
        // expected.
        row("Ctrl+1", Qt::Key_1, ctrl, "1", -1);
        // AltGr arrives as Ctrl and Alt together. The pair must be told apart from Ctrl alone,
        // which would give a control code, and from Alt alone, which gives nothing; the text € is
        // kept as 0x20ac.
        row("AltGr e", Qt::Key_E, ctrl | int(Qt::AltModifier), QStringLiteral("€"), 0x20ac);
        row("Alt+letter", Qt::Key_F, int(Qt::AltModifier), "f", -1);
        row("Left", Qt::Key_Left, 0, "", -1);
        row("Right", Qt::Key_Right, 0, "", -1);
        row("Up", Qt::Key_Up, 0, "", -1);
        row("Down", Qt::Key_Down, 0, "", -1);
        row("Home", Qt::Key_Home, 0, "", -1);
        row("End", Qt::Key_End, 0, "", -1);
        row("Tab", Qt::Key_Tab, 0, "\t", -1);
        row("Backtab", Qt::Key_Backtab, int(Qt::ShiftModifier), "", -1);
        row("Shift alone", Qt::Key_Shift, int(Qt::ShiftModifier), "", -1);
        row("Control alone", Qt::Key_Control, ctrl, "", -1);
        row("Insert", Qt::Key_Insert, int(Qt::ShiftModifier), "", -1);
        row("F2", Qt::Key_F2, 0, "", -1);
    }
    void keyCharacter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, expected);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        const std::optional<QChar> typed = KeyCharacter(event);
        // -1 can stand for "no character" because a QChar's code is at least 0.
        QCOMPARE(typed ? int(typed->unicode()) : -1, expected);
    }

    // Digits pass; every other character brings the notice and leaves the
    // field as it was; Backspace and the keys that type nothing do their work.
    void filter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after"); // from "1" with the cursor at the end
        QTest::addColumn<bool>("notice");

        const int ctrl = int(Qt::ControlModifier);
        for (const char* name : {"IMPORTO", "CENTES", "CAP"}) {
            // The field name goes into the row name, as in "IMPORTO digit", so that the rows
            // repeated for the three fields stay distinct.
            auto row = [name](const char* what, int key, int mods, const char* after, bool notice) {
                QTest::addRow("%s %s", name, what) << QString::fromLatin1(name) << key << mods
                                                   << QString::fromLatin1(after) << notice;
            };
            row("digit", Qt::Key_3, 0, "13", false);
            row("letter", Qt::Key_A, 0, "1", true);
            row("blank", Qt::Key_Space, 0, "1", true);
            row("minus", Qt::Key_Minus, 0, "1", true);
            row("Backspace", Qt::Key_Backspace, 0, "", false);
            // Left by itself changes nothing, hence "1" here; the Delete that follows is sent at
            // the end of filter().
            row("Left then Delete", Qt::Key_Left, 0, "1", false);
            row("Enter", Qt::Key_Return, 0, "1", true);
            row("Escape", Qt::Key_Escape, 0, "1", true);
            // Ctrl with a letter is the field's command, never a refused
            // character: the paste of "9" meets the digit filter as a paste.
            row("Ctrl+C", Qt::Key_C, ctrl, "1", false);
            row("Ctrl+V", Qt::Key_V, ctrl, "19", false);
            // The field ends up empty because filter() selects the whole text before this key.
            row("Ctrl+X", Qt::Key_X, ctrl, "", false);
            row("Ctrl+A", Qt::Key_A, ctrl, "1", false);
            // setText() clears a line edit's undo history, so there is nothing to take back and
            // "1" stays.
            row("Ctrl+Z", Qt::Key_Z, ctrl, "1", false);
            // A menu shortcut types nothing, not even past the filter.
            row("Alt+letter", Qt::Key_A, int(Qt::AltModifier), "1", false);
            // A digit would pass the filter, so if Alt were ignored the field would read "15".
            row("Alt+digit", Qt::Key_5, int(Qt::AltModifier), "1", false);
        }
    }
    void filter()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        QFETCH(bool, notice);

        SlipEdit* edit = field(name);
        edit->setText(QStringLiteral("1"));
        // A line edit selects its whole text when focus comes by Tab, but not by mouse. With no
        // selection and the cursor after the "1", a typed 3 gives "13" instead of replacing the
        // text.
        edit->setFocus(Qt::MouseFocusReason);
        edit->end(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("9"));
        if (notice)
            Dialogs::queueAnswer(DialogAnswer::Ok);
        // Cut and copy do nothing without a selection. Testing the key alone is enough, since the
        // rows use X and C just with Ctrl.
        if (key == Qt::Key_X || key == Qt::Key_C)
            edit->selectAll();
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->text(), after);
        const QList<Dialogs::Shown> notices = shown(DialogKind::Notice);
        QCOMPARE(notices.size(), notice ? 1 : 0);
        if (notice)
            QCOMPARE(notices.front().text, MessageTexts::DigitsOnly);
        QCOMPARE(Dialogs::history().size(), notices.size());
        // Left has moved the cursor in front of the "1", so Delete now has a character to remove;
        // with the cursor still at the end it would change nothing. Delete must not bring the
        // notice either.
        if (key == Qt::Key_Left) {
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), QString());
            QVERIFY(Dialogs::history().isEmpty());
        }
    }

    // Characters composed by an input method (dead keys, compose) are typed
    // too: each meets the filter as a keystroke would.
    void composedCharacters()
    {
        w_->IMPORTO->setText(QStringLiteral("1"));
        w_->IMPORTO->setFocus(Qt::MouseFocusReason);
        w_->IMPORTO->end(false);
        QInputMethodEvent composed;
        // The committed text is 2, è, 3. Both digits go in after the "1" and è is refused with one
        // notice, so a refusal in the middle must not drop the rest of the string.
        composed.setCommitString(QStringLiteral("2\u00e83"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QApplication::sendEvent(w_->IMPORTO, &composed);
        QCOMPARE(w_->IMPORTO->text(), QStringLiteral("123"));
        QCOMPARE(shown(DialogKind::Notice).size(), 1);
        QCOMPARE(Dialogs::history().size(), 1);
    }

    // CCNR has no digit filter: letters, a hyphen and a blank all go in without a dialog.
    void accountTakesAnything()
    {
        w_->CCNR->setText(QString());
        w_->CCNR->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(w_->CCNR, QStringLiteral("ab-1 C"));
        QCOMPARE(w_->CCNR->text(), QStringLiteral("ab-1 C"));
        QVERIFY(Dialogs::history().isEmpty());
    }

    // Entering the payee field composes the words field.
    void entering_data()
    {
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("euroAfter");
        QTest::addColumn<QString>("centsAfter");

        auto row = [](const char* name, const QString& euro, const QString& cents,
                      const QString& words, const QString& euroAfter, const QString& centsAfter) {
            QTest::newRow(name) << euro << cents << words << euroAfter << centsAfter;
        };
        // The words for zero carry a blank before the slash, unlike those of the other amounts.
        row("00 and 50", "00", "50", "#ZERO /50#", "00", "50");
        row("0 and 00", "0", "00", "#ZERO /00#", "0", "00");
        row("0000 and 00", "0000", "00", "#ZERO /00#", "0000", "00");
        row("5 and 5", "5", "5", "#CINQUE/50#", "5", "50"); // one cent digit is the tens
        row("5 and 0", "5", "0", "#CINQUE/00#", "5", "00");
        // Leading zeros do not affect the words, and the euro field keeps them as typed.
        row("007", "007", "10", "#SETTE/10#", "007", "10");
        row("2021 and 00", "2021", "00", "#DUEMILAVENTUNO/00#", "2021", "00");
        row("1180 and 50", "1180", "50", "#MILLECENTOOTTANTA/50#", "1180", "50");
        row("54454 and 99", "54454", "99", "#CINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUATTRO/99#",
            "54454", "99");
        // The pair "00" and "00" empties both amount fields and the words, while "0" or "0000"
        // with "00" above is composed as zero. The match is on the texts, not on the value.
        row("00 and 00", "00", "00", "", "", "");
        row("empty euro", "", "50", "", "", "50");
        // Missing cents are taken as "00" and written back to the field; a missing euro figure, in
        // the row above, leaves no words and the cents untouched.
        row("empty cents", "12", "", "#DODICI/00#", "12", "00");
    }
    void entering()
    {
        QFETCH(QString, euro);
        QFETCH(QString, cents);
        QFETCH(QString, words);
        QFETCH(QString, euroAfter);
        QFETCH(QString, centsAfter);

        setAmount(euro, cents);
        // Earlier words are planted so that the rows expecting none show that entering the field
        // clears them, not that it left them empty.
        w_->IMPLETT->setText(QStringLiteral("#EARLIER/00#"));
        w_->CENTES->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w_->CENTES, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->IMPLETT->text(), words);
        QCOMPARE(w_->IMPORTO->text(), euroAfter);
        QCOMPARE(w_->CENTES->text(), centsAfter);
        QVERIFY(Dialogs::history().isEmpty());
    }

    // Every road into the payee field composes; coming back to the window
    // after a dialog does not (the error dialog would come back for ever).
    void everyRoadIn()
    {
        setAmount(QStringLiteral("5"), QStringLiteral("5"));
        w_->INTEST2->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w_->INTEST2, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUE/50#"));

        // The words are emptied and the focus moved away again, so that the click is a fresh entry
        // and has to compose them anew.
        w_->IMPLETT->setText(QString());
        w_->CCNR->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(w_->INTEST1, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUE/50#"));

        w_->IMPLETT->setText(QString());
        // INTEST1 already has the focus; this event is the one Qt sends when its window becomes
        // active again. The words must stay empty, although the same amount was composed twice
        // above.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w_->INTEST1, &back);
        QCOMPARE(w_->IMPLETT->text(), QString());
    }

    // Figures that are no number (a slip from a register written elsewhere)
    // have no words: earlier words would name another amount. Entering the
    // payee field still brings the one error message.
    void figuresThatAreNoNumberHaveNoWords()
    {
        w_->IMPORTO->setText(QStringLiteral("12a"));
        w_->CENTES->setText(QStringLiteral("00"));
        w_->IMPLETT->setText(QStringLiteral("#DODICI/00#"));
        w_->CENTES->setFocus(Qt::MouseFocusReason);
        w_->CENTES->end(false);
        // Editing the cents from "00" to "0" triggers the recomposition. As "12a" is no number,
        // the old words go, and no dialog appears while typing.
        QTest::keyClick(w_->CENTES, Qt::Key_Backspace);
        QCOMPARE(w_->CENTES->text(), QStringLiteral("0"));
        QCOMPARE(w_->IMPLETT->text(), QString());
        QVERIFY(Dialogs::history().isEmpty());

        // Leaving by Tab enters the payee field, and there the same figures do raise an error
        // dialog, so its answer is queued first.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::keyClick(w_->CENTES, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w_->INTEST1);
        QCOMPARE(w_->IMPLETT->text(), QString());
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().front().kind, DialogKind::Error);
        QCOMPARE(Dialogs::history().front().text, MessageTexts::FailureSlipKept);
    }

    // The words follow the figures as they are typed, without emptying the
    // amount fields on the "00" pair.
    void wordsFollowTyping()
    {
        setAmount(QStringLiteral("00"), QStringLiteral("00"));
        w_->IMPORTO->setFocus(Qt::MouseFocusReason);
        // With the "00" selected, the 5 replaces it; the 0 typed next is appended and makes 50.
        w_->IMPORTO->selectAll();
        QTest::keyClick(w_->IMPORTO, Qt::Key_5);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUE/00#"));
        QTest::keyClick(w_->IMPORTO, Qt::Key_0);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUANTA/00#"));
        w_->CENTES->setFocus(Qt::MouseFocusReason);
        w_->CENTES->end(false);
        // The cents go from "00" to "0", and a single digit counts as the tens, so the words still
        // end in 00.
        QTest::keyClick(w_->CENTES, Qt::Key_Backspace);
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#CINQUANTA/00#"));
        QTest::keyClick(w_->CENTES, Qt::Key_Backspace);
        QCOMPARE(w_->IMPLETT->text(), QString()); // no cents, no words

        w_->IMPORTO->setText(QStringLiteral("00"));
        // The cents were emptied above, so this types the pair "00" and "00". The words stay empty
        // but both figures remain, whereas entering the payee field would clear them too.
        QTest::keyClicks(w_->CENTES, QStringLiteral("00"));
        QCOMPARE(w_->IMPLETT->text(), QString());
        QCOMPARE(w_->IMPORTO->text(), QStringLiteral("00"));
        QCOMPARE(w_->CENTES->text(), QStringLiteral("00"));
        QVERIFY(Dialogs::history().isEmpty());

        // NUOVO clears the words with the amount.
        setAmount(QStringLiteral("7"), QStringLiteral("00"));
        w_->IMPLETT->setText(QStringLiteral("#SETTE/00#"));
        QTest::mouseClick(w_->NUOVOBTN, Qt::LeftButton);
        QCOMPARE(w_->IMPLETT->text(), QString());
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it for the program to link.
QTEST_MAIN(TestAmountFields)
#include "tst_amount_fields.moc"
