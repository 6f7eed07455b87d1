#include "FocusTestCase.h"

#include "app/PartyDropDown.h"
#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "support/NamedChild.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTableView>

using namespace KeyRoad;
using namespace RecordBytes;

// The slip list, the payees' drop-down and the register window with real
// keys and clicks: menus where the line shows, Esc and Ctrl+F, the letters
// of the captions, the first Down.
class TestFocusLists : public FocusTestCase
{
    Q_OBJECT

private slots:
    // The payees' drop-down with real keys and a real click: it never takes
    // the keyboard from the field nor the activation from the window; Esc
    // closes it changing nothing, a click on an offer fills the payee, and
    // Tab goes on in the Tab cycle.
    void payeeOffersWithRealKeysAndClick()
    {
        const QString path = registerPath();
        const QByteArray before = BytesOf(path);
        WriteRecords(path, {before + Live("2", {{"INTEST1", "COMUNE DI TORINO"},
                                                {"INTEST2", "TRIBUTI"},
                                                {"CCNR", "3333"}})});
        PartyDropDown* offers = w_->INTEST1Offers;
        int runs = 0;
        const auto type = [](const char* text) {
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                     QString::fromLatin1(text)});
        };
        const auto offersUp = [this, offers] {
            return offers->isOpen() && FocusOn(w_->INTEST1) && offers->list()->count() == 1;
        };
        QString failed;
        const bool ok =
            Drive({{QStringLiteral("main window active, its activation over"),
                    [this] { return FocusedIn(w_); },
                    [this, &runs] {
                        runs = w_->activation().runs();
                        // Off the centre, where an earlier road may have left the pointer.
                        Click(w_->INTEST1, QPoint(12, w_->INTEST1->height() / 2));
                    },
                    300},
                   {QStringLiteral("INTEST1 has the keyboard"),
                    [this] { return FocusOn(w_->INTEST1); }, [type] { type("tor"); }},
                   {QStringLiteral("offers shown, INTEST1 keeps the keyboard"), offersUp,
                    [] { Key(QStringLiteral("Escape")); }},
                   {QStringLiteral("Esc closed the offers and changed nothing"),
                    [this, offers] {
                        return !offers->isOpen() && FocusOn(w_->INTEST1) &&
                               w_->INTEST1->text() == QLatin1String("tor") &&
                               w_->CCNR->text().isEmpty();
                    },
                    [type] { type("i"); }},
                   {QStringLiteral("offers shown again"), offersUp,
                    [offers] {
                        QListWidget* list = offers->list();
                        Click(list->viewport(), list->visualItemRect(list->item(0)).center());
                    }},
                   {QStringLiteral("the click filled the payee, INTEST1 keeps the keyboard"),
                    [this, offers] {
                        return !offers->isOpen() && FocusOn(w_->INTEST1) &&
                               w_->INTEST1->text() == QLatin1String("COMUNE DI TORINO") &&
                               w_->INTEST2->text() == QLatin1String("TRIBUTI") &&
                               w_->CCNR->text() == QLatin1String("3333");
                    },
                    [] { Key(QStringLiteral("Tab")); }},
                   {QStringLiteral("Tab went on to INTEST2"),
                    [this] { return FocusOn(w_->INTEST2); }, nullptr}},
                  failed);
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
        w_->INTEST2->clear();
        w_->INTEST2->setFocus(Qt::MouseFocusReason);
        const int runs = w_->activation().runs();
        const auto registerUp = [this] {
            return w_->RegistroFM && w_->RegistroFM->isVisible() &&
                   FocusOn(Named<QLineEdit>(*w_->RegistroFM, "FiltroEdit"));
        };
        QString failed;
        const bool ok =
            Drive({{QStringLiteral("INTEST2 has the keyboard"),
                    [this] { return FocusOn(w_->INTEST2); }, [] { Key(QStringLiteral("ctrl+f")); }},
                   {QStringLiteral("register window has the keyboard"), registerUp,
                    [this, fromTable] {
                        if (fromTable)
                            w_->RegistroFM->table()->setFocus(Qt::TabFocusReason);
                        Key(QStringLiteral("Escape"));
                    }},
                   {QStringLiteral("register window closed, INTEST2 has the keyboard"),
                    [this] { return !w_->RegistroFM->isVisible() && FocusOn(w_->INTEST2); },
                    [] { Key(QStringLiteral("x")); }},
                   {QStringLiteral("the key typed into INTEST2"),
                    [this] { return w_->INTEST2->text() == QLatin1String("x"); }, nullptr}},
                  failed);
        if (w_->RegistroFM)
            w_->RegistroFM->close();
        QVERIFY2(ok, qPrintable(failed));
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
        const bool ok = Drive(
            {{QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
              [list] {
                  list->setFocus(Qt::TabFocusReason);
                  Key(QStringLiteral("Down"));
                  Key(QStringLiteral("Down"));
              }},
             {QStringLiteral("the second slip loaded"),
              [this, list] { return FocusOn(list) && w_->CCNR->text() == QLatin1String("2222"); },
              [] { Key(QStringLiteral("Menu")); }},
             {QStringLiteral("menu open over the line"),
              [menu, list] {
                  const QRect line = list->visualRect(list->currentIndex());
                  const QRect shown(list->viewport()->mapToGlobal(QPoint(0, 0)),
                                    list->viewport()->size());
                  const QPoint corner = menu->geometry().topLeft();
                  return menu->isVisible() && shown.contains(corner) &&
                         qAbs(corner.y() - list->viewport()->mapToGlobal(line.center()).y()) <=
                             line.height();
              },
              [] {
                  Key(QStringLiteral("Down"));
                  Key(QStringLiteral("Down"));
                  Key(QStringLiteral("Return"));
              }},
             {QStringLiteral("the line duplicated as a new slip"),
              [this, menu, list] {
                  return !menu->isVisible() && FocusOn(w_->CCNR) &&
                         w_->CCNR->text() == QLatin1String("2222") &&
                         !list->selectionModel()->hasSelection() && !w_->ModificaBtn->isVisible();
              },
              nullptr}},
            failed);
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
        QTRY_VERIFY(FocusedIn(window));
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                 QString::number(window->winId())});
        QTRY_VERIFY(window->isMinimized());
        w_->activateWindow();
        QString failed;
        const bool ok = Drive(
            {{QStringLiteral("main window active"), [this] { return FocusedIn(w_); },
              [] { Key(QStringLiteral("ctrl+f")); }},
             {QStringLiteral("register window back, with the keyboard"),
              [window] {
                  return !window->isMinimized() && FocusOn(Named<QLineEdit>(*window, "FiltroEdit"));
              },
              nullptr}},
            failed);
        window->setWindowState(Qt::WindowNoState);
        window->close();
        QVERIFY2(ok, qPrintable(failed));
    }

    // Every letter underlined in the register window's captions does what
    // its caption says at the first Alt+letter, with a slip chosen in the
    // table: two captions on one letter would only take turns at the focus.
    void registerWindowAccessKeys_data()
    {
        QTest::addColumn<QString>("keys");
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
        const auto done = [window, does]() -> bool {
            if (does == QLatin1String("prints") || does == QLatin1String("StoricoFM")) {
                QWidget* dialog = QApplication::activeModalWidget();
                return DialogUp() && (does == QLatin1String("prints") ||
                                      dialog->objectName() == QLatin1String("StoricoFM"));
            }
            if (does == QLatin1String("selects all"))
                return FocusedIn(window) && window->selectedRecords().size() == 2;
            if (does == QLatin1String("shows deleted"))
                return FocusedIn(window) && Named<QCheckBox>(*window, "CancellatiBox")->isChecked();
            return FocusOn(window->findChild<QWidget*>(does));
        };
        QString failed;
        const bool ok =
            Drive({{QStringLiteral("register window has the keyboard"),
                    [window] { return FocusedIn(window) && window->shownRecords().size() == 2; },
                    [table, keys] {
                        table->setFocus(Qt::TabFocusReason);
                        table->selectRow(0);
                        Key(keys);
                    }},
                   {QStringLiteral("the caption's action"), done,
                    [] {
                        if (QApplication::activeModalWidget())
                            Key(QStringLiteral("Escape"));
                    }},
                   {QStringLiteral("no question left"), NoDialog, nullptr}},
                  failed);
        Named<QCheckBox>(*window, "CancellatiBox")->setChecked(false);
        window->close();
        QVERIFY2(ok, qPrintable(failed));
    }

    // With no line chosen, the first Down chooses the first line.
    void firstDownChoosesTheFirstLine()
    {
        w_->MostraBtnClick();
        w_->LOCAL->setFocus(Qt::TabFocusReason);
        QString failed;
        QVERIFY2(
            Drive({{{}, {}, [] { Key(QStringLiteral("Tab")); }},
                   {QStringLiteral("STAMPA has the keyboard"),
                    [this] { return FocusOn(w_->StampaBtn); }, [] { Key(QStringLiteral("Tab")); }},
                   {QStringLiteral("the list has the keyboard"),
                    [this] { return FocusOn(w_->ListBox1); }, [] { Key(QStringLiteral("Down")); }},
                   {QStringLiteral("the first slip loaded"),
                    [this] { return w_->CCNR->text() == QLatin1String("1111"); }, nullptr, 300}},
                  failed),
            qPrintable(failed));
        QCOMPARE(w_->ListBox1->currentIndex().row(), 0);
    }
};

QTEST_MAIN(TestFocusLists)
#include "tst_focus_lists.moc"
