/*
 * Runs one long session as two lists of steps, the first for the main window and the second for
 * the register window it opens. Keys go in through Key and Type, and the results are read from the
 * widgets, from the bytes of the slip file and from counters fed by the report's signals. The
 * order is fixed, since later steps use the slips that earlier ones saved, changed or deleted.
 * Starting from slips 0 and 1, slip 2 is added and slip 0 deleted, which leaves 1 and 2 for the
 * register.
 */
#include "support/AppTestCase.h"
#include "support/KeyRoad.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/RegisterWindow.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "controls/SlipListView.h"
#include "printing/QREPU.h"
#include "shell/ApplicationTitle.h"
#include "support/NamedChild.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace KeyRoad;
using namespace RecordBytes;

// A slip's whole life on the keyboard alone, with the X server's own key
// presses: fill, save, change, delete, print, then the register window:
// sort, choose, print the batch, close; and the end of the program.
class TestKeyboardOnly : public AppTestCase
{
    Q_OBJECT

    int jobs_ = 0;
    // Sum of what pagesSent reports, by which the batch is judged; the single print is judged by
    // jobs_.
    int pages_ = 0;

    // The index counts from 0, so the third slip is record(2).
    QByteArray record(int index) const { return RecordAt(file(), index); }
    // Whole records only: the division drops a remainder.
    int records() const { return int(file().size() / Size); }
    bool menuUp(const char* name) const
    {
        // With a submenu open the innermost popup is the active one, so OrdinaMenu is found here
        // and not the RegistroMenu it came from. With no popup, or one that is no QMenu, the cast
        // gives null and the answer is false.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->objectName() == QLatin1String(name);
    }
    // Tab, one press at a time, until the keyboard is on `control`.
    Step tabTo(QWidget* control, const QString& keys = QStringLiteral("Tab"))
    {
        // The condition does the pressing: while the control lacks the focus it sends one press
        // and answers false, to be asked again. One press for each look means that the focus is
        // checked at every stop and does not run past the control.
        return {QStringLiteral("Tab reaches ") + control->objectName(), [control, keys] {
                    if (FocusOn(control))
                        return true;
                    Key(keys);
                    return false;
                }};
    }
    // Accepts whichever dialog is up, by Return; the text only names the step. Where it matters
    // which dialog it is, the road spells the step out instead.
    Step answer(const char* what)
    {
        return {QString::fromLatin1(what), DialogUp, [] { Key(QStringLiteral("Return")); }};
    }

private slots:
    void initTestCase()
    {
        // The keys come from the X server, so on another platform the test is skipped before
        // anything is created.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        watchdog_.stop(); // the road answers its dialogs with keys
        QApplication::setApplicationDisplayName(ApplicationTitle());
        // Two slips to begin with, told apart by CCNR 1111 and 2222. The road looks for 1111 and
        // for the name ACEA, so a change here has to be made in the steps too.
        createWith(
            {Live("0", {{"CCNR", "1111"}, {"INTEST1", "ACEA"}, {"IMPORTO", "9"}, {"CENTES", "00"}}),
             Live("1",
                  {{"CCNR", "2222"}, {"INTEST1", "ENEL"}, {"IMPORTO", "90"}, {"CENTES", "00"}})},
            Printing::ToJobFile);
        // Connected before start(), so that no print of the session goes uncounted.
        connect(report_.get(), &TQRFM::jobSent, this, [this] { ++jobs_; });
        connect(report_.get(), &TQRFM::pagesSent, this, [this](int pages) { pages_ += pages; });
        QVERIFY(start());
    }
    void cleanupTestCase() { finish(); }

    void wholeRoad()
    {
        TMainFM& w = *w_;
        // The tabs in the typed text move the keyboard on: 12345 stays in CCNR, 25 lands in
        // IMPORTO and ROSSI MARIO in INTEST1. The last field typed is the one waited for, as the
        // others are filled by then.
        QList<Step> road{
            {QStringLiteral("CCNR has the keyboard"), [&] { return FocusOn(w.CCNR); },
             [] { Type(QStringLiteral("12345\t25\t50\tROSSI MARIO")); }},
            {QStringLiteral("the slip typed"),
             [&] { return w.INTEST1->text() == QLatin1String("ROSSI MARIO"); },
             [] { Key(QStringLiteral("ctrl+s")); }},
            answer("SALVA asks"),
            {QStringLiteral("saved as the third slip"),
             [&] {
                 // Three records with the new values in record(2) show that the slip was added at
                 // the end. The empty INTEST1 shows that the form was cleared, so what stands in
                 // it later was loaded from the list.
                 return records() == 3 && Stored(record(2), "CCNR") == "12345" &&
                        Stored(record(2), "IMPORTO") == "25" && w.INTEST1->text().isEmpty();
             },
             [] { Key(QStringLiteral("ctrl+m")); }},
            {QStringLiteral("MOSTRA lists three"), [&] { return w.ListModel->rowCount() == 3; },
             nullptr},
            tabTo(w.ListBox1),
            // Down until the new slip is loaded.
            {QStringLiteral("the new slip loaded"),
             [&] {
                 // Both are needed: the number says that the right slip is loaded, the visible
                 // MODIFICA that it can be changed, which is what the next steps do.
                 if (w.CCNR->text() == QLatin1String("12345") && w.ModificaBtn->isVisible())
                     return true;
                 Key(QStringLiteral("Down"));
                 return false;
             },
             nullptr},
            tabTo(w.LOCAL, QStringLiteral("shift+Tab")),
            {QStringLiteral("the town typed"), nullptr, [] { Type(QStringLiteral("ROMA")); }},
            {QStringLiteral("ROMA in the field"),
             [&] { return w.LOCAL->text() == QLatin1String("ROMA"); },
             [] { Key(QStringLiteral("ctrl+i")); }},
            {QStringLiteral("MODIFICA wrote it"),
             [&] { return Stored(record(2), "LOCAL") == "ROMA" && !w.ModificaBtn->isVisible(); },
             [] { Key(QStringLiteral("ctrl+m")); }},
            {QStringLiteral("listed again"), [&] { return w.ListModel->rowCount() == 3; }, nullptr},
            tabTo(w.ListBox1),
            {QStringLiteral("the first slip loaded"),
             [&] {
                 // Slip 1 has 2222 in CCNR and does not stop the search. Stopping on the right one
                 // matters, because Ctrl+L comes next and asks to delete the slip loaded.
                 if (w.Cancellabtn->isVisible() && w.CCNR->text() == QLatin1String("1111"))
                     return true;
                 Key(QStringLiteral("Up"));
                 return false;
             },
             [] { Key(QStringLiteral("ctrl+l")); }},
            {QStringLiteral("CANCELLA names the slip"),
             [&] {
                 // Number and name are checked before Return confirms. The deleted slip keeps its
                 // place in the file: record(0) can still be read, now with an asterisk as its
                 // second byte.
                 return DialogUp() && !Dialogs::history().isEmpty() &&
                        Dialogs::history().back().text.contains(QStringLiteral("N. 0 - ACEA"));
             },
             [] { Key(QStringLiteral("Return")); }},
            {QStringLiteral("deleted"), [&] { return record(0).at(1) == '*'; },
             [] { Key(QStringLiteral("ctrl+p")); }},
            answer("STAMPA asks before a blank form"),
            {QStringLiteral("STAMPA printed"), [&] { return jobs_ == 1; },
             [] { Key(QStringLiteral("ctrl+f")); }},
            {QStringLiteral("the register window has the keyboard"),
             [&] { return w.RegistroFM && FocusOn(Named<QLineEdit>(*w.RegistroFM, "FiltroEdit")); },
             nullptr},
        };
        QString failed;
        // QVERIFY2 returns on failure, so past this line the last step has held and RegistroFM is
        // not null.
        QVERIFY2(Drive(road, failed), qPrintable(failed));

        // The register window is made when first opened.
        RegisterWindow& r = *w.RegistroFM;
        QHeaderView* header = r.table()->horizontalHeader();
        // The number in the top row as the table shows it, or -1 when there are no rows, which is
        // no slip's number.
        const auto firstShown = [&] {
            QAbstractItemModel* shown = r.table()->model();
            return shown->rowCount() ? shown->data(shown->index(0, 0)).toString().toInt() : -1;
        };
        // A list of its own, because tabTo(r.table()) takes the widget while the list is being
        // built, and the window is there only once the first list has run.
        QList<Step> registerRoad{
            tabTo(r.table()),
            {QStringLiteral("one Tab leaves the table"), nullptr,
             [] { Key(QStringLiteral("Tab")); }},
            {QStringLiteral("the keyboard on a button"),
             [&] { return qobject_cast<QPushButton*>(QApplication::focusWidget()); },
             [] { Key(QStringLiteral("shift+Tab")); }},
            {QStringLiteral("back on the table"), [&] { return FocusOn(r.table()); },
             [] { Key(QStringLiteral("Menu")); }},
            {QStringLiteral("the table's menu"), [&] { return menuUp("RegistroMenu"); },
             [] { Key(QStringLiteral("o")); }},
            {QStringLiteral("Ordina per"), [&] { return menuUp("OrdinaMenu"); },
             [] { Key(QStringLiteral("Return")); }},
            {QStringLiteral("sorted by number"),
             [&] {
                 // The menus must be gone as well, or the next Menu key would go to a popup still
                 // open instead of the table.
                 return !QApplication::activePopupWidget() && header->sortIndicatorSection() == 0 &&
                        header->sortIndicatorOrder() == Qt::AscendingOrder;
             },
             [] { Key(QStringLiteral("Menu")); }},
            {QStringLiteral("the table's menu again"), [&] { return menuUp("RegistroMenu"); },
             [] { Key(QStringLiteral("o")); }},
            {QStringLiteral("Ordina per again"), [&] { return menuUp("OrdinaMenu"); },
             [] { Key(QStringLiteral("Return")); }},
            {QStringLiteral("the order turned round"),
             [&] {
                 // Choosing the same entry again turns the order. Slips 1 and 2 are left, so the
                 // top row must now show 2; the same two make up the selection and the two pages
                 // that follow.
                 return header->sortIndicatorOrder() == Qt::DescendingOrder && firstShown() == 2;
             },
             [] { Key(QStringLiteral("alt+t")); }},
            {QStringLiteral("every slip chosen"), [&] { return r.selectedRecords().size() == 2; },
             [] { Key(QStringLiteral("alt+s")); }},
            answer("the batch asks for the forms"),
            {QStringLiteral("two pages printed"), [&] { return pages_ == 2; }},
            {QStringLiteral("the register window has the keyboard back"),
             [&] { return FocusedIn(&r); }, [] { Key(QStringLiteral("Escape")); }},
            {QStringLiteral("the register window closed"),
             [&] { return !r.isVisible() && FocusedIn(w_); },
             [] { Key(QStringLiteral("ctrl+q")); }},
            answer("CHIUDI asks"),
            {QStringLiteral("the program ends"), [&] { return app().endRequests == 1; }, nullptr},
        };
        // The end of the program is read as a count of requests in app(), so the test itself goes
        // on after CHIUDI has been confirmed.
        QVERIFY2(Drive(registerRoad, failed), qPrintable(failed));
    }
};

QTEST_MAIN(TestKeyboardOnly)
#include "tst_keyboard_only.moc"
