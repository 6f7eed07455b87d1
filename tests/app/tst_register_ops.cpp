/*
 * Runs the application window under Qt Test against register files built from raw records, and
 * judges the outcome from the bytes on disk, the list lines, the form fields and the dialogs
 * shown. A typical test hands its records to startWith, chooses a list row with clickLine, queues
 * the dialog answers, clicks a button and then compares file() with the bytes it expects. Answers
 * have to be queued before the action that opens the dialog. List rows leave out deleted records,
 * so a row number and a record index are different things. A save, change or delete that goes
 * through empties the list, so a test that goes on with it clicks MOSTRA first.
 */
#include "shell/ActivationWatcher.h"
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"

#include "app/ListReading.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "support/MessageTexts.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>

using namespace RecordBytes;

namespace {

// Three slips as the program saves them, the middle one deleted.
QList<QByteArray> ThreeSlips()
{
    // The list made from these has two rows: row 0 is record 0 and row 1 is record 2. The last
    // slip stores words that do not fit its amount, so a test can tell stored words from composed
    // ones.
    return {
        Live("0", {{"CCNR", "1111"},
                   {"INTEST1", "ROSSI"},
                   {"IMPORTO", "10"},
                   {"CENTES", "00"},
                   {"IMPLETT", "#DIECI/00#"}}),
        Deleted("1", {{"CCNR", "2222"}, {"INTEST1", "BIANCHI"}}),
        Live("2", {{"CCNR", "3333"},
                   {"INTEST1", "VERDI"},
                   {"ESEG1", "LUCA"},
                   {"IMPORTO", "2021"},
                   {"CENTES", "5"},
                   {"IMPLETT", "#STORED/5#"}}),
    };
}

} // namespace

// SALVA, MOSTRA, the load, MODIFICA, CANCELLA and NUOVO through the real
// window, with the register file read back byte by byte.
class TestRegisterOps : public AppTestCase
{
    Q_OBJECT

    bool buttonsShown() { return w().ModificaBtn->isVisible() && w().Cancellabtn->isVisible(); }
    // Not the plain opposite of buttonsShown(): with one button visible and the other hidden both
    // functions return false, so a half-changed pair fails either check.
    bool buttonsHidden() { return !w().ModificaBtn->isVisible() && !w().Cancellabtn->isVisible(); }

    // Sets the texts in list order by program, without key events; typeInto() is the one to use
    // where typing itself matters.
    void fill(const QList<std::pair<SlipEdit*, QString>>& texts)
    {
        for (const auto& [field, text] : texts)
            field->setText(text);
    }

    // As the user types: the old text selected and typed over.
    void typeInto(SlipEdit* field, const QString& text)
    {
        // Focus comes first so that the selection made next is the one in force when the keys
        // arrive.
        field->setFocus(Qt::MouseFocusReason);
        // Without the selection the keys would join the text already there, such as the 00 that
        // IMPORTO holds at the start.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Keeps only dialogs of the Error kind. Questions and notices do not count, so an empty result
    // does not mean that no dialog appeared; saveFails() expects a notice together with an empty
    // list here.
    static QStringList errorsShown() { return TextsShown({DialogKind::Error}); }

private slots:
    // Qt Test calls the slot of this name after every test function and every data row, also when
    // a check has failed and left the test early.
    void cleanup() { finish(); }

    // Starting from an empty register, one save must give a file of exactly one record, numbered
    // 0.
    void saveAppendsNumberedRecord()
    {
        QVERIFY(startWith({}));
        QVERIFY(buttonsHidden());
        fill({{w().CCNR, "12345678"},
              {w().IMPORTO, "1180"},
              {w().CENTES, "50"},
              {w().INTEST1, QStringLiteral("Società Rossi")},
              {w().INTEST2, "Via Roma"},
              {w().CAUSAL1, "Quota 2024"},
              {w().CAUSAL2, "Saldo"},
              {w().ESEG1, "Mario"},
              {w().ESEG2, "Bianchi"},
              {w().VIA, "Via Po 1"},
              {w().CAP, "10100"},
              {w().LOCAL, "Torino"}});
        // Goes in with mixed case; the stored bytes checked below are all capitals.
        w().IMPLETT->setText(QStringLiteral("#Millecentoottanta/50#"));

        // The dialog opens and closes inside the click, so its answer has to be waiting
        // beforehand.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(w().SalvaBtn, Qt::LeftButton);

        // Exactly one dialog: the save asks its question and adds no message after it.
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().front().kind, DialogKind::Confirmation);
        QCOMPARE(Dialogs::history().front().text, MessageTexts::SaveQuestion);
        const QByteArray bytes = file();
        QCOMPARE(bytes.size(), Size);
        // A stored text starts with a length byte. Here STATO is length 1 and a blank, the mark of
        // a live record; a deleted one has an asterisk in place of the blank.
        QCOMPARE(bytes.mid(0, 2), QByteArray("\x01 "));
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // in one piece, the 0 would become part of the escape instead of the digit of NUMERO.
        QCOMPARE(bytes.mid(2, 2), QByteArray("\x01"
                                             "0"));
        QCOMPARE(Stored(bytes, "CCNR"), QByteArray("12345678"));
        QCOMPARE(Stored(bytes, "IMPORTO"), QByteArray("1180"));
        QCOMPARE(Stored(bytes, "CENTES"), QByteArray("50"));
        // The accented letter takes one byte in the file, E0, not the two bytes of UTF-8.
        QCOMPARE(Stored(bytes, "INTEST1"), QByteArray("Societ\xe0 Rossi"));
        QCOMPARE(Stored(bytes, "INTEST2"), QByteArray("Via Roma"));
        QCOMPARE(Stored(bytes, "CAUSAL1"), QByteArray("Quota 2024"));
        QCOMPARE(Stored(bytes, "CAUSAL2"), QByteArray("Saldo"));
        QCOMPARE(Stored(bytes, "ESEG1"), QByteArray("Mario"));
        QCOMPARE(Stored(bytes, "ESEG2"), QByteArray("Bianchi"));
        QCOMPARE(Stored(bytes, "VIA"), QByteArray("Via Po 1"));
        QCOMPARE(Stored(bytes, "CAP"), QByteArray("10100"));
        QCOMPARE(Stored(bytes, "LOCAL"), QByteArray("Torino"));
        QCOMPARE(Stored(bytes, "IMPLETT"), QByteArray("#MILLECENTOOTTANTA/50#"));

        // Emptied, VIA and the amount too; the list stays empty until MOSTRA.
        for (SlipField field : SlipFieldsInCopyOrder())
            QVERIFY2(w().fieldFor(field)->text().isEmpty(), InfoOf(field).name);
        QCOMPARE(w().ListModel->rowCount(), 0);
        QVERIFY(buttonsHidden());

        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        QCOMPARE(w().ListModel->rowCount(), 1);
        QVERIFY(lines().front().startsWith(QStringLiteral("0 12345678  Società Rossi  ")));
    }

    // The number is the count of records, deleted ones included, and the
    // words are kept cut to 45 characters.
    void saveNumbersAfterDeletes()
    {
        // Three live and two deleted records: the list shows 3 lines, but the next number is 5,
        // the same as the index of the new record.
        QVERIFY(startWith({Live("0"), Live("1"), Deleted("2"), Live("3"), Deleted("4")}));
        QCOMPARE(lines().size(), 3);
        typeInto(w().IMPORTO, QStringLiteral("54454"));
        typeInto(w().CENTES, QStringLiteral("99"));
        // The full words are 53 characters: the opening #, 48 letters and /99#. The field on
        // screen holds them whole; the cut to 45 shows only in the file, where the # and the first
        // 44 letters remain.
        QCOMPARE(w().IMPLETT->text().size(), 53);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().SalvaBtn->click();
        const QByteArray record = RecordAt(file(), 5);
        QCOMPARE(file().size(), 6 * Size);
        QCOMPARE(Stored(record, "NUMERO"), QByteArray("5"));
        QCOMPARE(Stored(record, "IMPLETT"),
                 QByteArray("#CINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUA"));
    }

    // A register whose last record was only partly written. At start the fragment is moved to a
    // file of its own and the register cut back to whole records, so the next save lands on a
    // record boundary.
    void saveOverTrailingFragment()
    {
        freshFolder();
        QByteArray bytes = Live("0") + Live("1");
        // A record is 334 bytes, so two take 668 and the padding adds 332, two bytes short of a
        // third record.
        bytes += QByteArray(1000 - bytes.size(), 'x');
        QFile f(registerPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Queued before start() because the notice belongs to the startup; the wait below ends
        // once that answer has been used.
        Dialogs::queueAnswer(DialogAnswer::Ok); // the torn tail set aside
        QVERIFY(start());
        QVERIFY(QTest::qWaitFor([] { return Dialogs::queuedAnswers() == 0; }));
        QVERIFY(Dialogs::history().last().text.contains(QStringLiteral("scritto a metà")));
        const QStringList aside =
            QDir(QFileInfo(registerPath()).path())
                .entryList({QStringLiteral("salvatox1.dati.coda-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(Dialogs::history().last().text.contains(aside.first()));
        // The bytes set aside must equal the fragment exactly, so nothing of the torn record is
        // lost.
        QCOMPARE(BytesOf(QFileInfo(registerPath()).dir().filePath(aside.first())),
                 bytes.mid(2 * Size));
        QCOMPARE(file().size(), 2 * Size);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().SalvaBtn->click();
        // Three records of 334 bytes: the new one starts at byte 668, where the fragment used to
        // be.
        QCOMPARE(file().size(), 1002);
        QCOMPARE(Stored(RecordAt(file(), 2), "NUMERO"), QByteArray("2"));
    }

    // Answering Cancel to the save question writes nothing and keeps the slip and the list on
    // screen, but it moves the focus to ESEG1 and hides MODIFICA and CANCELLA, even though a line
    // had been loaded.
    void saveRefused()
    {
        QVERIFY(startWith(ThreeSlips()));
        clickLine(1);
        QVERIFY(buttonsShown());
        const QString shown = w().CCNR->text();
        Dialogs::queueAnswer(DialogAnswer::Cancel);
        QTest::mouseClick(w().SalvaBtn, Qt::LeftButton);
        QCOMPARE(file().size(), 3 * Size);
        QCOMPARE(w().focusWidget(), w().ESEG1);
        QVERIFY(buttonsHidden());
        QCOMPARE(w().CCNR->text(), shown);
        QCOMPARE(lines().size(), 2);
    }

    // The activation lists the live records in file order, without a selection
    // and without loading any of them.
    void activationLists()
    {
        QVERIFY(startWith(ThreeSlips()));
        // Empty fields still leave their separators in the line. With no ESEG1 there are 10 blanks
        // after the amount; in the second line the same stretch is 2 blanks, LUCA and 8 blanks.
        const QString first = QStringLiteral("0 1111  ROSSI") + QString(7, ' ') +
                              QStringLiteral("10,00") + QString(10, ' ') +
                              QStringLiteral("#DIECI/00#");
        // The stored amount 2021 and 5 is shown as 2.021,50, and the words come from that amount
        // instead of the stored #STORED/5#.
        const QString second = QStringLiteral("2 3333  VERDI") + QString(7, ' ') +
                               QStringLiteral("2.021,50  LUCA") + QString(8, ' ') +
                               QStringLiteral("#DUEMILAVENTUNO/50#"); // one digit, the tens
        QCOMPARE(lines(), QStringList({first, second}));
        QCOMPARE(selectedRow(), -1);
        QVERIFY(buttonsHidden());
        QCOMPARE(w().CCNR->text(), QString());
        // The values the form has before a slip is loaded: 00 for the amount and a Via- prefix for
        // the street. Finding them here proves that listing left the fields alone.
        QCOMPARE(w().IMPORTO->text(), QStringLiteral("00"));
        QCOMPARE(w().VIA->text(), QStringLiteral("Via-"));
        // Every record read went through the one buffer: the last one stays there.
        QCOMPARE(w().Register.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("2"));
    }

    // A long register is listed aside: its first lines at once, then the
    // whole list in their place, the line chosen meanwhile kept chosen and
    // loaded. A list emptied by SALVA meanwhile stays empty.
    void longRegisterListedAside()
    {
        // Lowers the limits so that 40 records count as a long register, with the first 6 records
        // read at once.
        ListReading::setLongList(10, 6);
        // The limits are shared by the whole run. The guard puts them back even when a failed
        // check returns early, so later tests list their registers in the usual way.
        const auto restore = qScopeGuard(
            [] { ListReading::setLongList(ListReading::UsualLongList, ListReading::UsualHead); });
        QList<QByteArray> records;
        QStringList numbers;
        for (int i = 0; i < 40; ++i) {
            const QByteArray number = QByteArray::number(i);
            // Deletes records 1, 4, 7 and so on up to 37, which leaves 27 of the 40 to be listed.
            const bool deleted = i % 3 == 1;
            const Fields fields = {{"CCNR", QByteArray::number(5000 + i)}};
            records.append(deleted ? Deleted(number, fields) : Live(number, fields));
            if (!deleted)
                numbers << QString::fromLatin1(number);
        }
        QVERIFY(startWith(records));
        // The listing done at start has to finish first, or the checks on the next one would mix
        // with it.
        QTRY_VERIFY(!w().listing());
        const auto shownNumbers = [this] {
            QStringList shown;
            // Takes the text before the first blank, which is the number of the record.
            for (const QString& line : lines())
                shown << line.section(QLatin1Char(' '), 0, 0);
            return shown;
        };
        QCOMPARE(shownNumbers(), numbers);

        w().MostraBtn->click();
        QVERIFY(w().listing());
        QCOMPARE(shownNumbers(), numbers.mid(0, 4)); // 0, 2, 3, 5 of the first six
        // The shared buffer holds record 39 although only lines from the first six records are in
        // the list so far.
        QCOMPARE(w().Register.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("39"));
        // Row 2 is the third live record, number 3, hence CCNR 5003. It is clicked while the rest
        // is still being read, and the row must stay chosen and loaded once the full list replaces
        // the short one.
        clickLine(2);
        QCOMPARE(w().CCNR->text(), QStringLiteral("5003"));
        QTRY_VERIFY(!w().listing());
        QCOMPARE(shownNumbers(), numbers);
        QCOMPARE(selectedRow(), 2);
        QVERIFY(buttonsShown());
        QCOMPARE(w().CCNR->text(), QStringLiteral("5003"));

        w().MostraBtn->click();
        QVERIFY(w().listing());
        w().CCNR->setText(QStringLiteral("7777"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        // The save empties the list while a listing is under way. When that listing ends, its
        // lines must not come back, and the new record must follow the 40 others, at index 40.
        w().SalvaBtn->click();
        QTRY_VERIFY(!w().listing());
        QCOMPARE(w().ListModel->rowCount(), 0);
        QCOMPARE(Stored(RecordAt(file(), 40), "CCNR"), QByteArray("7777"));
    }

    // Deleted records give no lines but still count for numbering: after two of them the new slip
    // is number 2.
    void allDeletedListsNothing()
    {
        QVERIFY(startWith({Deleted("0"), Deleted("1")}));
        QCOMPARE(w().ListModel->rowCount(), 0);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().SalvaBtn->click();
        QCOMPARE(Stored(RecordAt(file(), 2), "NUMERO"), QByteArray("2"));
    }

    // A click loads the line's record; the words are composed from the amount
    // while the list keeps the stored ones.
    void clickLoads()
    {
        QVERIFY(startWith(ThreeSlips()));
        // Counts the changes of the words field, which tells one load from two: a single load
        // makes exactly two changes.
        QSignalSpy words(w().IMPLETT, &QLineEdit::textChanged);
        clickLine(1);
        QVERIFY(buttonsShown());
        QCOMPARE(selectedRow(), 1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));
        QCOMPARE(w().INTEST1->text(), QStringLiteral("VERDI"));
        QCOMPARE(w().ESEG1->text(), QStringLiteral("LUCA"));
        QCOMPARE(w().IMPORTO->text(), QStringLiteral("2021"));
        QCOMPARE(w().CENTES->text(), QStringLiteral("50")); // one stored digit is the tens
        // The stored VIA is empty and replaces the Via- that the form starts with.
        QCOMPARE(w().VIA->text(), QString());
        QCOMPARE(w().IMPLETT->text(), QStringLiteral("#DUEMILAVENTUNO/50#"));
        QVERIFY(lines().at(1).endsWith(QStringLiteral("#DUEMILAVENTUNO/50#")));
        QCOMPARE(w().focusWidget(), w().ListBox1);
        // Loaded once: the stored words, then the composed ones.
        QCOMPARE(words.size(), 2);

        // A click on the line already chosen loads it again.
        w().CCNR->setText(QStringLiteral("changed"));
        // Starts the count again, so the two changes checked below belong to the second click
        // alone.
        words.clear();
        clickLine(1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));
        QCOMPARE(words.size(), 2);
        QVERIFY(Dialogs::history().isEmpty());
    }

    void keyboardLoads()
    {
        QVERIFY(startWith(ThreeSlips()));
        // Giving the list the focus must not choose a line by itself; loading begins with the
        // first arrow key.
        w().ListBox1->setFocus(Qt::TabFocusReason);
        QCOMPARE(selectedRow(), -1);
        QVERIFY(buttonsHidden());
        // With no line chosen, the first Down chooses the first line.
        QTest::keyClick(w().ListBox1, Qt::Key_Down);
        QCOMPARE(selectedRow(), 0);
        QCOMPARE(w().CCNR->text(), QStringLiteral("1111"));
        QVERIFY(buttonsShown());
        QTest::keyClick(w().ListBox1, Qt::Key_Down);
        QCOMPARE(selectedRow(), 1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));
        QTest::keyClick(w().ListBox1, Qt::Key_Up);
        QCOMPARE(w().CCNR->text(), QStringLiteral("1111"));
        QTest::keyClick(w().ListBox1, Qt::Key_End);
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));
        QTest::keyClick(w().ListBox1, Qt::Key_Home);
        QCOMPARE(w().CCNR->text(), QStringLiteral("1111"));
    }

    // Two registers joined into one file: records bearing one number. Each
    // line loads, changes and deletes the record it was built from, alone.
    void joinedRegisters()
    {
        // Numbers 0 and 1 each occur twice. Row 2 bears number 0, so a search by number would stop
        // at slip A instead of C.
        QVERIFY(
            startWith({Live("0", {{"CCNR", "A"}}), Live("1", {{"CCNR", "B"}}),
                       Live("0", {{"CCNR", "C"}, {"LOCAL", "ROMA"}}), Live("1", {{"CCNR", "D"}})}));
        QSignalSpy ccnr(w().CCNR, &QLineEdit::textChanged);
        clickLine(2);
        // One change only: the field goes straight to C, without passing through the other slip
        // that has number 0.
        QCOMPARE(ccnr.size(), 1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("C"));
        QCOMPARE(w().LOCAL->text(), QStringLiteral("ROMA"));

        const QByteArray before = file();
        w().CCNR->setText(QStringLiteral("C2"));
        w().ModificaBtn->click();
        QByteArray after = file();
        QCOMPARE(Stored(RecordAt(after, 2), "CCNR"), QByteArray("C2"));
        QCOMPARE(Stored(RecordAt(after, 2), "NUMERO"), QByteArray("0"));
        // Records 0 and 1 before the changed one, and record 3 after it, must keep their bytes;
        // record 0 has the same number as the changed one.
        QCOMPARE(after.left(2 * Size), before.left(2 * Size));
        QCOMPARE(RecordAt(after, 3), RecordAt(before, 3));

        // The change has emptied the list, so it is filled again before another row can be
        // clicked.
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        clickLine(1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("B"));
        Dialogs::queueAnswer(DialogAnswer::Yes);
        w().Cancellabtn->click();
        const QByteArray deleted = file();
        // Only the status differs from the record written at the start; number and CCNR stay
        // readable in a deleted slip.
        QCOMPARE(RecordAt(deleted, 1), Deleted("1", {{"CCNR", "B"}}));
        QCOMPARE(RecordAt(deleted, 3), RecordAt(after, 3));
    }

    void modifyKeepsNumberAndPlace()
    {
        QVERIFY(startWith(ThreeSlips()));
        clickLine(0);
        w().INTEST1->setText(QStringLiteral("ROSSI E FIGLI"));
        w().IMPLETT->setText(QStringLiteral("#DIECI/00#"));
        const QByteArray before = file();
        QTest::mouseClick(w().ModificaBtn, Qt::LeftButton);

        QVERIFY(Dialogs::history().isEmpty());
        const QByteArray after = file();
        QCOMPARE(after.size(), before.size());
        const QByteArray record = RecordAt(after, 0);
        // Four bytes: length and character of STATO, then length and digit of NUMERO. A change
        // must carry them over as they were.
        QCOMPARE(record.mid(0, 4), RecordAt(before, 0).mid(0, 4)); // STATO, NUMERO as read
        QCOMPARE(Stored(record, "INTEST1"), QByteArray("ROSSI E FIGLI"));
        QCOMPARE(Stored(record, "CCNR"), QByteArray("1111"));
        QCOMPARE(Stored(record, "IMPORTO"), QByteArray("10"));
        QCOMPARE(Stored(record, "VIA"), QByteArray());
        QCOMPARE(after.mid(Size), before.mid(Size));

        QCOMPARE(w().ListModel->rowCount(), 0);
        QVERIFY(buttonsHidden());
        QCOMPARE(w().INTEST1->text(), QString());
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        QVERIFY(lines().at(0).startsWith(QStringLiteral("0 1111  ROSSI E FIGLI  ")));
        QCOMPARE(lines().size(), 2);
    }

    void deleteAnsweredYes()
    {
        QVERIFY(startWith(ThreeSlips()));
        clickLine(0);
        // Changed on screen only, to show that the question takes its name from the file: it must
        // still say ROSSI.
        w().INTEST1->setText(QStringLiteral("CAMBIATO A VIDEO"));
        const QByteArray before = file();
        Dialogs::queueAnswer(DialogAnswer::Yes);
        QTest::mouseClick(w().Cancellabtn, Qt::LeftButton);

        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().front().kind, DialogKind::Information);
        // The question names the slip the register holds.
        QCOMPARE(Dialogs::history().front().text,
                 MessageTexts::DeleteQuestion + QStringLiteral("\r\rN. 0 - ROSSI - \u20ac 10,00"));
        QByteArray expected = before;
        // Byte 0 is the length of STATO and byte 1 its character. Deleting changes this one byte
        // of the whole file, so the record keeps its place and its number.
        expected[1] = '*';
        QCOMPARE(file(), expected);
        QCOMPARE(w().ListModel->rowCount(), 0);
        QVERIFY(buttonsHidden());
        for (SlipField field : SlipFieldsInCopyOrder())
            QVERIFY2(w().fieldFor(field)->text().isEmpty(), InfoOf(field).name);

        // The other line keeps its number: the numbers shown have gaps.
        QTest::mouseClick(w().MostraBtn, Qt::LeftButton);
        QCOMPARE(lines().size(), 1);
        QVERIFY(lines().front().startsWith(QStringLiteral("2 3333")));
    }

    // Closing the question without choosing has to act just like No.
    void deleteAnsweredNo_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::newRow("No") << DialogAnswer::No;
        QTest::newRow("close box") << DialogAnswer::Cancel;
    }
    void deleteAnsweredNo()
    {
        QFETCH(DialogAnswer, answer);
        QVERIFY(startWith(ThreeSlips()));
        clickLine(1);
        // An unsaved edit, which must still be on screen after the refusal, next to the loaded
        // VERDI, with the line still chosen.
        w().CCNR->setText(QStringLiteral("typed"));
        const QByteArray before = file();
        Dialogs::queueAnswer(answer);
        QTest::mouseClick(w().Cancellabtn, Qt::LeftButton);
        QCOMPARE(file(), before);
        QCOMPARE(w().focusWidget(), w().CCNR);
        QCOMPARE(w().CCNR->text(), QStringLiteral("typed"));
        QCOMPARE(w().INTEST1->text(), QStringLiteral("VERDI"));
        QCOMPARE(lines().size(), 2);
        QCOMPARE(selectedRow(), 1);
        QVERIFY(buttonsShown());
    }

    // NUOVO clears the fields and leaves the register and the list; a cleared
    // form is no loaded slip, so MODIFICA and CANCELLA go: a MODIFICA would
    // blank the selected slip.
    void newHidesChangeAndDelete()
    {
        QVERIFY(startWith(ThreeSlips()));
        const QByteArray before = file();
        clickLine(1);
        QVERIFY(buttonsShown());
        QTest::mouseClick(w().NUOVOBTN, Qt::LeftButton);
        QCOMPARE(w().focusWidget(), w().CCNR);
        QCOMPARE(w().IMPORTO->text(), QStringLiteral("00"));
        QCOMPARE(w().CENTES->text(), QStringLiteral("00"));
        // The two amount fields are left out of this loop because they are reset to 00, not to
        // empty.
        for (SlipEdit* field : {w().CCNR, w().IMPLETT, w().INTEST1, w().INTEST2, w().CAUSAL1,
                                w().CAUSAL2, w().ESEG1, w().ESEG2, w().VIA, w().CAP, w().LOCAL})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        // The line stays chosen although its slip has left the form, so the selection alone does
        // not tell that a slip is loaded. The click further down on this same line must load it
        // again.
        QCOMPARE(selectedRow(), 1);
        QVERIFY(!w().ModificaBtn->isVisible());
        QVERIFY(!w().Cancellabtn->isVisible());
        QCOMPARE(lines().size(), 2);
        QCOMPARE(file(), before);

        // The line chosen again loads its slip and offers them again.
        clickLine(1);
        QVERIFY(buttonsShown());
        QCOMPARE(file(), before);
    }

    // MODIFICA and CANCELLA with no line selected fail before reading.
    void noLineSelected_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("MODIFICA") << false;
        QTest::newRow("CANCELLA") << true;
    }
    void noLineSelected()
    {
        QFETCH(bool, cancel);
        QVERIFY(startWith(ThreeSlips()));
        // The buttons are hidden while no line is chosen, so they are shown by hand to make the
        // clicks reach their handlers.
        w().ModificaBtn->show();
        w().Cancellabtn->show();
        w().INTEST2->setText(QStringLiteral("on screen"));
        const QByteArray before = file();
        // CANCELLA asks its question before it fails, so its Yes must stand in the queue ahead of
        // the Ok for the error dialog; MODIFICA asks nothing.
        if (cancel)
            Dialogs::queueAnswer(DialogAnswer::Yes);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the error dialog
        if (cancel)
            w().Cancellabtn->click();
        else
            w().ModificaBtn->click();
        QCOMPARE(file(), before);
        QCOMPARE(errorsShown(), QStringList{MessageTexts::FailureSlipKept});
        QCOMPARE(w().INTEST2->text(), QStringLiteral("on screen"));
        QCOMPARE(w().ListModel->rowCount(), 2);
        QVERIFY(buttonsShown()); // a failure leaves them as they were
    }

    // Numbers the program never writes (no whole number, past the end, the
    // number of another record): the line's own record is written, alone.
    void oddNumbersWriteOwnRecord_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<int>("line");

        const QList<QByteArray> badToken = {Live("x1", {{"CCNR", "9"}})};
        const QList<QByteArray> pastEnd = {Live("5", {{"CCNR", "9"}})};
        // The third record has number 1, which is also the index of the second, a record numbered
        // 7. Using the number as a position would write over that one.
        const QList<QByteArray> otherNumber = {Live("0"), Live("7"), Live("1", {{"CCNR", "9"}})};
        for (bool cancel : {false, true}) {
            const char* op = cancel ? "CANCELLA" : "MODIFICA";
            QTest::addRow("%s no whole number", op) << cancel << badToken << 0;
            QTest::addRow("%s past the end", op) << cancel << pastEnd << 0;
            QTest::addRow("%s another record's number", op) << cancel << otherNumber << 2;
        }
    }
    void oddNumbersWriteOwnRecord()
    {
        QFETCH(bool, cancel);
        QFETCH(QList<QByteArray>, records);
        QFETCH(int, line);

        QVERIFY(startWith(records));
        clickLine(line);
        QVERIFY(buttonsShown());
        QCOMPARE(w().CCNR->text(), QStringLiteral("9"));
        w().CCNR->setText(QStringLiteral("8"));
        // The clicked line always belongs to the last record: none of these records is deleted, so
        // rows and indexes agree.
        const int index = int(records.size()) - 1;
        QByteArray expected = file();
        QByteArray record = RecordAt(expected, index);
        if (cancel) {
            Put(record, "STATO", "*");
            Dialogs::queueAnswer(DialogAnswer::Yes);
            w().Cancellabtn->click();
        } else {
            Put(record, "CCNR", "8");
            w().ModificaBtn->click();
        }
        // Puts the altered copy back in its place. The comparison then covers the whole file, so a
        // write to another record or an extra record would fail it.
        expected.replace(index * Size, Size, record);
        QCOMPARE(file(), expected);
        QVERIFY(errorsShown().isEmpty());
        QVERIFY(buttonsHidden());
    }

    // A register that fails ends SALVA where it stands: the slip stays on
    // screen, the list and the buttons as they were.
    void saveFails()
    {
        QVERIFY(startWith(ThreeSlips()));
        clickLine(1);
        // Closing the register behind the window makes the write fail after the question has been
        // answered, hence the two queued answers.
        w().Register.CloseSlipFile();
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        w().SalvaBtn->click();
        // This failure is reported by a notice of another kind than Error, so the text is looked
        // up in the dialog history.
        QVERIFY(errorsShown().isEmpty());
        QVERIFY2(
            Dialogs::history().last().text.contains(QStringLiteral("il registro non è aperto")),
            qPrintable(Dialogs::history().last().text));
        QVERIFY(!Dialogs::history().last().text.contains(QStringLiteral("riavvia")));
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));
        QCOMPARE(w().ListModel->rowCount(), 2);
        QCOMPARE(file().size(), 3 * Size);
    }

    void loadWithoutSelection()
    {
        QVERIFY(startWith(ThreeSlips()));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        // Calls the handler directly, since a real click would choose a line first. Guarded stands
        // around the call so that the failure ends in the error dialog answered above.
        Guarded(w().ListBox1, [&] { w().ListBox1Click(); });
        QCOMPARE(errorsShown(), QStringList{MessageTexts::Failure});
        QVERIFY(buttonsShown()); // shown before the line was read
        QCOMPARE(w().CCNR->text(), QString());
    }

    // Whatever its number holds (no whole number, a blank, nothing), each
    // line loads the record it was built from.
    void eachLineLoadsItsOwnRecord()
    {
        QVERIFY(startWith({Live("x1", {{"CCNR", "9"}}), Live("1 2", {{"CCNR", "8"}}),
                           Live("", {{"CCNR", "7"}})}));
        // With an empty number the line begins with the separating blank, then CCNR. The text
        // alone cannot lead back to the record, so the line must know its record in another way.
        QCOMPARE(lines().at(2).left(3), QStringLiteral(" 7 "));
        clickLine(0);
        QCOMPARE(w().CCNR->text(), QStringLiteral("9"));
        clickLine(1);
        QVERIFY(buttonsShown());
        QCOMPARE(w().CCNR->text(), QStringLiteral("8"));
        clickLine(2);
        QCOMPARE(w().CCNR->text(), QStringLiteral("7"));
        QVERIFY(errorsShown().isEmpty());
    }

    // Fills a record to the capacity of its fields to check the longest line, both its text and
    // its size on screen.
    void lineOf339Characters()
    {
        QByteArray record = Live("999999");
        // Offset 9 is the first place after STATO and NUMERO, which keep their values. The other
        // fields are filled with the second letter of their name, so CCNR becomes ten times C and
        // IMPLETT 45 times M.
        for (const Place& place : Layout())
            if (place.offset >= 9)
                Put(record, place.name, QByteArray(place.capacity, place.name[1]));
        QVERIFY(startWith({record}));
        const QString line = lines().front();
        QCOMPARE(line.size(), 339);
        QVERIFY(line.startsWith(QStringLiteral("999999 CCCCCCCCCC  NNNN")));
        // The amount is filled with letters too and gives no words, so the line ends with the 45
        // stored characters.
        QVERIFY(line.endsWith(QStringLiteral("OO  ") + QString(45, 'M')));
        clickLine(0);
        QCOMPARE(w().CCNR->text(), QString(10, 'C'));

        // Lines 13 pixels high that scroll sideways over 3000 pixels, uncut.
        const QRect place = w().ListBox1->visualRect(w().ListModel->index(0));
        QCOMPARE(place.size(), QSize(3000, 13));
        // The scroll range is what the 3000 pixels exceed the visible width by, so the end of the
        // line can be reached at whatever width the list has.
        QCOMPARE(w().ListBox1->horizontalScrollBar()->maximum(),
                 3000 - w().ListBox1->viewport()->width());
        QCOMPARE(w().ListBox1->textElideMode(), Qt::ElideNone);
    }
};

// The generated moc source has to be included after the class, because a Q_OBJECT class defined in
// a source file has no header through which its meta-object code could be built.
QTEST_MAIN(TestRegisterOps)
#include "tst_register_ops.moc"
