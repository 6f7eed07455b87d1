/*
 * Drives the main window with key presses and clicks, then checks the form's fields, the register
 * window, the drop-down offers and the bytes of the register file. QtTest runs init() before a
 * test function, and again before a data row, so a test starts from the same three records: live
 * 0, deleted 1 and live 2. Tests that need another register rewrite the file while the main window
 * is open. The two helpers at the top select a record in the register window and read the form's
 * fields; the expected lists depend on the order in which fields() returns them.
 */
#include "support/AppTestCase.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/PartyDropDown.h"

#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "support/NamedChild.h"
#include <QListWidget>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace RecordBytes;

// The register window and the drop-downs joined to the main window: a slip
// opened, duplicated, saved again, and payees and payers filled in.
class TestRegisterFind : public AppTestCase
{
    Q_OBJECT

    // The register window opened with Ctrl+F, the row of a record current.
    RegisterWindow* registerWindowAt(qint64 record)
    {
        // The key goes to the main window, so this also tests the shortcut. RegistroFM is read
        // after it, because the window may not exist before.
        QTest::keyClick(w_, Qt::Key_F, Qt::ControlModifier);
        RegisterWindow* r = w_->RegistroFM;
        if (!r)
            return nullptr;
        QTableView* view = r->table();
        const std::vector<qint64>& shown = r->shownRecords();
        // The row is the record's place among those shown, not its number: with record 1 deleted
        // and not shown, record 2 stands at row 1. A record that isn't shown gives nullptr.
        const auto at = std::find(shown.begin(), shown.end(), record);
        if (at == shown.end())
            return nullptr;
        const QModelIndex cell = view->model()->index(int(at - shown.begin()), 1);
        // visualRect() is in viewport coordinates, so the click must go to the viewport and not to
        // the table itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        return r;
    }

    // The form's texts in copy order, with the payer's name at 0, the payee at 2, VIA at 4, CAP at
    // 5, CCNR at 7, the reason at 10 and the amount in words at 12. The data rows and the index 12
    // in dropDownsFill() rely on this order.
    QStringList fields() const
    {
        QStringList texts;
        for (SlipField field : SlipFieldsInCopyOrder())
            texts << w_->fieldFor(field)->text();
        return texts;
    }

private slots:
    void init()
    {
        // The records are chosen for their oddities. Record 0 stores words that don't match its
        // amount, record 1 is deleted but bears the same payee with another reason, and record 2
        // has no address and a letter in its postal code.
        QVERIFY(startWith({Live("0", {{"INTEST1", "COMUNE DI TORINO"},
                                      {"INTEST2", "TRIBUTI"},
                                      {"CCNR", "1111"},
                                      {"IMPORTO", "1180"},
                                      {"CENTES", "50"},
                                      {"CAUSAL1", "TARI"},
                                      {"ESEG1", "Rossi Mario"},
                                      {"ESEG2", "presso Bianchi"},
                                      {"VIA", "Via Po 1"},
                                      {"CAP", "10100"},
                                      {"LOCAL", "Torino"},
                                      {"IMPLETT", "#OLD#"}}),
                           Deleted("1", {{"INTEST1", "Comune di Torino"}, {"CAUSAL1", "IMU"}}),
                           Live("2", {{"INTEST1", "Acea"},
                                      {"CCNR", "2222"},
                                      {"IMPORTO", "90"},
                                      {"CENTES", "00"},
                                      {"ESEG1", "Bianchi Anna"},
                                      {"CAP", "1A23"}})}));
    }
    // QtTest calls this after a test function even when a check in it failed.
    void cleanup() { finish(); }

    // The button sits where the window had room: over no other visible control.
    void buttonLeavesEveryControlInPlace()
    {
        // Direct children share the main window's coordinates, so their geometries can be compared
        // as they are. Child windows are left out because theirs are in screen coordinates, and
        // hidden controls may overlap the button.
        const QRect place = w_->RegistroBtn->geometry();
        for (QWidget* other : w_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != w_->RegistroBtn && other->isVisibleTo(w_) && !other->isWindow())
                QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
        QCOMPARE(w_->RegistroBtn->focusPolicy(), Qt::ClickFocus); // no Tab stop
        w_->RegistroBtn->click();
        QVERIFY(w_->RegistroFM && w_->RegistroFM->isVisible());
        // The tester checks the model's consistency when constructed and goes on watching its
        // signals until the end of the function; the QtTest mode turns what it finds into test
        // failures.
        QAbstractItemModelTester tester(w_->RegistroFM->table()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Opening a slip from the register window, by Return or by ApriBtn, must leave the main window
    // in the state of editing that slip, with its line selected in the list.
    void openLoadsAsTheListLineDoes()
    {
        RegisterWindow* r = registerWindowAt(2);
        QVERIFY(r);
        QTest::keyClick(r->table(), Qt::Key_Return);
        QCOMPARE(w_->CCNR->text(), QStringLiteral("2222"));
        // Record 2 was stored without words, so these are made from its amount: 90 and 00 give
        // NOVANTA/00.
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#NOVANTA/00#"));
        QVERIFY(w_->ModificaBtn->isVisibleTo(w_));
        QVERIFY(w_->Cancellabtn->isVisibleTo(w_));
        const QModelIndexList selected = w_->ListBox1->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        // The selected row is turned back into a record number, since the deleted slip makes the
        // two differ.
        QCOMPARE(w_->ListModel->recordAt(selected.front().row()), qint64(2));

        // After a save emptied the list, the list is shown again for the line.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w_->SalvaBtn->click();
        QCOMPARE(w_->ListModel->rowCount(), 0);
        r->follow();
        // The result isn't needed, as r is still the window used below. Had the row of record 0
        // not become current, ApriBtn would not load COMUNE DI TORINO and the next comparison
        // would fail.
        registerWindowAt(0);
        Named<QPushButton>(*r, "ApriBtn")->click();
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("COMUNE DI TORINO"));
        QVERIFY(w_->ModificaBtn->isVisibleTo(w_));
    }

    // A duplicate fills the form from an existing slip but is saved as a new record at the end of
    // the file.
    void duplicateSavesANewSlip()
    {
        RegisterWindow* r = registerWindowAt(0);
        QVERIFY(r);
        Named<QPushButton>(*r, "DuplicaBtn")->click();
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("COMUNE DI TORINO"));
        // The words are made again from 1180 and 50; the "#OLD#" stored in record 0 is not carried
        // over.
        QCOMPARE(w_->IMPLETT->text(), QStringLiteral("#MILLECENTOOTTANTA/50#"));
        // With both buttons hidden, the form holds a new slip and not an existing one being
        // edited.
        QVERIFY(!w_->ModificaBtn->isVisibleTo(w_));
        QVERIFY(!w_->Cancellabtn->isVisibleTo(w_));
        // Taken before the save, so that the record written is compared with what the form showed
        // when SalvaBtn was clicked.
        const QStringList shown = fields();
        const QByteArray before = BytesOf(registerPath());
        // The answer is queued before the click, because the dialog comes up while the click is
        // being handled.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w_->SalvaBtn->click();
        const QByteArray file = BytesOf(registerPath());
        // Three records become four: the deleted record 1 keeps its place and is not reused, so
        // the new slip is record 3 and its NUMERO is "3".
        QCOMPARE(file.size(), 4 * Size);
        const QByteArray saved = RecordAt(file, 3);
        QCOMPARE(Stored(saved, "NUMERO"), QByteArray("3"));
        QCOMPARE(Stored(saved, "STATO"), QByteArray(" "));
        // The counter matches the stored fields with the texts, because fields() walks through the
        // same SlipFieldsInCopyOrder().
        int i = 0;
        for (SlipField field : SlipFieldsInCopyOrder())
            QCOMPARE(QString::fromLatin1(Stored(saved, InfoOf(field).name)), shown[i++]);
        QCOMPARE(file.left(3 * Size), before); // the slip duplicated stays as it was
        // The window shows the new slip without a click (in a second; the wait is longer for a
        // loaded machine).
        QTRY_COMPARE_WITH_TIMEOUT(int(r->shownRecords().size()), 3, 5000);
    }

    void listContextMenu()
    {
        QListView* list = w_->ListBox1;
        const QRect second = list->visualRect(w_->ListModel->index(1));
        // The handler has to return with the menu still open, or the check that it is visible
        // could not be reached.
        w_->ListBox1ContextPopup(second.center());
        QVERIFY(w_->ListMenu->isVisible());
        auto* duplica = w_->ListMenu->findChild<QAction*>(QStringLiteral("DuplicaAction"));
        QVERIFY(duplica->isEnabled());
        w_->ListMenu->hide();
        duplica->trigger();
        QCOMPARE(w_->CCNR->text(), QStringLiteral("2222"));
        QVERIFY(!w_->ModificaBtn->isVisibleTo(w_));
        w_->ListMenu->findChild<QAction*>(QStringLiteral("RegistroAction"))->trigger();
        QVERIFY(w_->RegistroFM && w_->RegistroFM->isVisible());
    }

    void dropDownsFill_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected"); // the thirteen fields afterwards
        // The deleted slip's other reason does not count: the reason comes too.
        // (Entering the payee field empties the "00" amount, as always.)
        QTest::newRow("payee") << "INTEST1"
                               << "torino" << QStringList{"",        "",     "COMUNE DI TORINO",
                                                          "TRIBUTI", "Via-", "",
                                                          "",        "1111", "",
                                                          "",        "TARI", "",
                                                          ""};
        // Typing "22" finds account 2222 and brings its payee, but not that slip's amount of 90.
        // In the payer row, "1A23" becomes "123", and VIA is emptied because the slip chosen has
        // no address: the payer's old address must not stay beside a new name.
        QTest::newRow("account") << "CCNR"
                                 << "22" << QStringList{"",     "",   "Acea", "", "Via-", "", "",
                                                        "2222", "00", "00",   "", "",     ""};
        // The postal code keeps its digits only.
        QTest::newRow("payer") << "ESEG1"
                               << "anna"
                               << QStringList{"Bianchi Anna", "",   "", "", "", "123", "", "",
                                              "00",           "00", "", "", ""};
    }
    // Types part of a value, takes the first offer with Down and Return, and compares the whole
    // form, so that fields the choice should leave alone are checked as well.
    void dropDownsFill()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        w_->NUOVOBTN->click();
        // A mark in the address: choosing a payee or an account must keep it, while choosing a
        // payer must replace it.
        w_->VIA->setText(QStringLiteral("Via-"));
        auto* edit = w_->findChild<SlipEdit*>(field);
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(edit, typed);
        // The last branch stands for ESEG1, so a data row for another field would need its own
        // branch here.
        PartyDropDown* offers = field == QLatin1String("INTEST1") ? w_->INTEST1Offers
                                : field == QLatin1String("CCNR")  ? w_->CCNROffers
                                                                  : w_->ESEG1Offers;
        // Waits, with the event loop running, for the offers to open; Down and Return sent earlier
        // would not reach an open list.
        QTRY_VERIFY(offers->isOpen());
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!offers->isOpen());
        QStringList got = fields();
        got[12] = QString(); // the words follow the amount
        QCOMPARE(got, expected);
    }

    // An offer fills the form only when it is taken: Escape closes the list and Tab moves on, both
    // leaving the typed text and the account as they were, even though Escape comes with an offer
    // highlighted.
    void escapeAndTabChangeNothing()
    {
        w_->NUOVOBTN->click();
        w_->INTEST1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w_->INTEST1, QStringLiteral("ace"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QTest::keyClick(w_->INTEST1, Qt::Key_Down);
        QTest::keyClick(w_->INTEST1, Qt::Key_Escape);
        QVERIFY(!w_->INTEST1Offers->isOpen());
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("ace"));
        QCOMPARE(w_->CCNR->text(), QString());
        // Typing on with the list open goes to the field.
        QTest::keyClicks(w_->INTEST1, QStringLiteral("a"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QTest::keyClick(w_->INTEST1, Qt::Key_X);
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("aceax"));
        QVERIFY(!w_->INTEST1Offers->isOpen()); // nothing matches any more
        // QtTest sends "\b" as Backspace, so two of them turn "aceax" back into "ace", which
        // matches Acea again.
        QTest::keyClicks(w_->INTEST1, QStringLiteral("\b\b"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QTest::keyClick(w_->INTEST1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w_->INTEST2));
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("ace"));
        QCOMPARE(w_->CCNR->text(), QString());
    }

    // A slip another program wrote badly fills the fields as typed text
    // would: control bytes as blanks, a length above the capacity cut to it.
    void badlyWrittenSlipFillsAsTyped()
    {
        // The length 10 is given because the text holds a zero byte, at which a plain literal
        // would end after "Verdi".
        QByteArray bad = Live("3", {{"ESEG1", QByteArray("Verdi\0Luca", 10)},
                                    {"VIA", "Via\tPo\n3"},
                                    {"CAP", "10121"},
                                    {"LOCAL", "Asti"}});
        // Overwrites the length byte in front of the postal code with 200, far more than the field
        // can hold; the five digits must still come out as "10121".
        bad[PlaceOf("CAP").offset] = char(200);
        QByteArray file = BytesOf(registerPath());
        // The bad record goes after the three existing ones, where its number 3 matches its place.
        WriteRecords(registerPath(), {file + bad});
        w_->NUOVOBTN->click();
        w_->ESEG1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w_->ESEG1, QStringLiteral("verdi"));
        QTRY_VERIFY(w_->ESEG1Offers->isOpen());
        QCOMPARE(w_->ESEG1Offers->list()->item(0)->text(),
                 QStringLiteral("Verdi Luca  \u2014  Asti"));
        QTest::keyClick(w_->ESEG1, Qt::Key_Down);
        QTest::keyClick(w_->ESEG1, Qt::Key_Return);
        const QStringList payer{w_->ESEG1->text(), w_->ESEG2->text(), w_->VIA->text(),
                                w_->CAP->text(), w_->LOCAL->text()};
        QCOMPARE(payer, (QStringList{"Verdi Luca", "", "Via Po 3", "10121", "Asti"}));
    }

    // Another window changes the slip offered into another payee's while the
    // offers are open: the payee chosen is not filled from whatever slip now
    // stands at its place, and the offers are those of the register now.
    void offerChosenAfterTheRegisterChangedFillsNothingElse()
    {
        w_->NUOVOBTN->click();
        w_->INTEST1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w_->INTEST1, QStringLiteral("ace"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QCOMPARE(w_->INTEST1Offers->list()->item(0)->text(), QStringLiteral("Acea  —  c/c 2222"));

        QByteArray file = BytesOf(registerPath());
        // One whole record is replaced by another of the same size, so nothing else moves. Record
        // 2 now belongs to Enel Energia, while the open list still offers Acea from that place.
        file.replace(2 * Size, Size, Live("2", {{"INTEST1", "Enel Energia"}, {"CCNR", "5555"}}));
        file += Live("3", {{"INTEST1", "Acea Ato 2"}, {"CCNR", "4444"}});
        WriteRecords(registerPath(), {file});

        QTest::keyClick(w_->INTEST1, Qt::Key_Down);
        QTest::keyClick(w_->INTEST1, Qt::Key_Return);
        // Neither the old account 2222 nor the 5555 now at that place may be filled in, and the
        // typed "ace" stays. The list then opens again with Acea Ato 2, the match in the new
        // record 3.
        QCOMPARE(w_->CCNR->text(), QString());
        QCOMPARE(w_->INTEST1->text(), QStringLiteral("ace"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QCOMPARE(w_->INTEST1Offers->list()->item(0)->text(),
                 QStringLiteral("Acea Ato 2  —  c/c 4444"));
    }

    // The register is written over in place and grows: last week's copy put
    // back over it (as a copy onto an existing file writes it), or another
    // program changing a slip's payee as it saves another. No payee is offered
    // by a slip that no longer bears that name; a copy's payees are offered.
    void offersOfARegisterWrittenOverInPlace_data()
    {
        QTest::addColumn<bool>("copiedOver");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("copy: a payee now in the register")
            << true << "enel" << QStringList{QStringLiteral("ENEL ENERGIA  —  c/c 5555")};
        QTest::newRow("copy: another now in the register")
            << true << "hera" << QStringList{QStringLiteral("HERA SPA  —  c/c 6666")};
        QTest::newRow("copy: a payee no longer in the register")
            << true << "comune" << QStringList{};
        QTest::newRow("changed as another saves: the payee it no longer bears")
            << false << "comune" << QStringList{};
    }
    // Both cases go from three records to four, as if one slip had simply been added, though
    // earlier records have changed as well. Offers kept from the first reading must not survive
    // that.
    void offersOfARegisterWrittenOverInPlace()
    {
        QFETCH(bool, copiedOver);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        w_->INTEST1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w_->INTEST1, QStringLiteral("ace")); // the offers are made
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QTest::keyClick(w_->INTEST1, Qt::Key_Escape);
        // The field is emptied so that the next text is searched by itself and not joined to
        // "ace".
        w_->INTEST1->clear();

        QByteArray bytes;
        if (copiedOver) {
            bytes = Live("0", {{"INTEST1", "ENEL ENERGIA"}, {"CCNR", "5555"}}) +
                    Live("1", {{"INTEST1", "HERA SPA"}, {"CCNR", "6666"}}) +
                    Live("2", {{"INTEST1", "ACEA ATO"}, {"CCNR", "7777"}}) +
                    Live("3", {{"INTEST1", "ITALGAS"}, {"CCNR", "8888"}});
        } else {
            bytes = BytesOf(registerPath());
            // Record 0 passes from COMUNE DI TORINO to ENEL ENERGIA. The deleted record 1 still
            // holds "Comune di Torino", yet "comune" must offer nothing.
            bytes.replace(0, Size, Live("0", {{"INTEST1", "ENEL ENERGIA"}, {"CCNR", "5555"}}));
            bytes += Live("3", {{"INTEST1", "ITALGAS"}, {"CCNR", "8888"}});
        }
        QFile file(registerPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); // the same file
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing writes out what QFile still buffers, so the register is complete before the next
        // key is typed.
        file.close();

        QTest::keyClicks(w_->INTEST1, typed);
        QStringList shown;
        // Looked at right after the last key, without waiting, so a row that expects an offer
        // needs the list to be open by then. A closed list counts as no offers.
        if (w_->INTEST1Offers->isOpen())
            for (int row = 0; row < w_->INTEST1Offers->list()->count(); ++row)
                shown << w_->INTEST1Offers->list()->item(row)->text();
        QCOMPARE(shown, offered);
    }

    // What another program saves is offered at the next key.
    void offersFollowTheRegister()
    {
        // The slip is added after the main window has started, so its payee can be offered only if
        // the register is read again.
        QByteArray file = BytesOf(registerPath());
        file += Live("3", {{"INTEST1", "Hera Spa"}, {"CCNR", "3333"}});
        WriteRecords(registerPath(), {file});
        w_->INTEST1->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w_->INTEST1, QStringLiteral("hera"));
        QTRY_VERIFY(w_->INTEST1Offers->isOpen());
        QTest::keyClick(w_->INTEST1, Qt::Key_Down);
        QTest::keyClick(w_->INTEST1, Qt::Key_Return);
        QCOMPARE(w_->CCNR->text(), QStringLiteral("3333"));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(TestRegisterFind)
#include "tst_register_find.moc"
