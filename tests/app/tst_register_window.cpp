#include "support/RecordBytes.h"

#include "app/RegisterNotices.h"
#include "app/RegisterTableModel.h"
#include "app/RegisterWindow.h"
#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "search/SlipMatcher.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"
#include "support/NamedChild.h"
#include "support/RegisterWindowTestCase.h"
#include "support/SlipPattern.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace RecordBytes;

// The register window on a real register file: what it shows, how it
// searches and sorts, and how it follows the file while another writer works.
class TestRegisterWindow : public RegisterWindowTestCase
{
    Q_OBJECT

    void clickHeader(int section)
    {
        QHeaderView* header = w_->table()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void init()
    {
        freshRegister({Live("0", {{"INTEST1", "COMUNE DI TORINO"},
                                  {"CCNR", "1111"},
                                  {"IMPORTO", "1180"},
                                  {"CENTES", "50"},
                                  {"ESEG1", "Rossi Mario"},
                                  {"LOCAL", "CITT\xC0"}}),
                       Live("1", {{"INTEST1", "Acea"}, {"IMPORTO", "90"}, {"CENTES", "00"}}),
                       Deleted("2", {{"INTEST1", "Enel"}, {"IMPORTO", "7"}}),
                       Live("3", {{"INTEST1", "Comune di Ivrea"}, {"IMPORTO", "9"}})});
        open();
    }
    void cleanup() { finish(); }

    void showsTheLiveSlips()
    {
        QCOMPARE(w_->windowTitle(), QStringLiteral("Registro"));
        QCOMPARE(column(0), (QStringList{"0", "1", "3"}));
        QCOMPARE(cell(0, 2), QStringLiteral("1.180,50"));
        QCOMPARE(cell(0, 8), QStringLiteral("CITTÀ"));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("3 bollettini, totale \u20ac 1.279,50"));
    }

    void typedWordsAndAmountRange()
    {
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("citta"));
        QCOMPARE(column(0), (QStringList{"0"}));
        Named<QLineEdit>(*w_, "FiltroEdit")->clear();
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comune"));
        QCOMPARE(column(0), (QStringList{"0", "3"}));
        QTest::keyClicks(Named<QLineEdit>(*w_, "ImportoA"), QStringLiteral("100"));
        QCOMPARE(column(0), (QStringList{"3"}));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("1 bollettino, totale \u20ac 9,00"));
        // A bound that is no amount is left out, and shown so.
        QTest::keyClicks(Named<QLineEdit>(*w_, "ImportoA"), QStringLiteral("x"));
        QCOMPARE(column(0), (QStringList{"0", "3"}));
        QVERIFY(Named<QLineEdit>(*w_, "ImportoA")
                    ->toolTip()
                    .startsWith(
                        QStringLiteral("Importo a «100x» contiene caratteri che non sono cifre")));
        QVERIFY(Named<QLabel>(*w_, "RiepilogoLabel")
                    ->text()
                    .endsWith(QStringLiteral("il filtro non ne tiene conto")));
    }

    // Bounds copied from a spreadsheet, which writes a point before the
    // cents, find what the Italian figures find; a bound that reads two ways
    // is left out and says so.
    void boundsAsASpreadsheetWritesThem_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("tip"); // the start of the lower bound's tip
        QTest::newRow("point before cents") << "1180.5"
                                            << "1,180.50" << QStringList{"0"} << "Importo in euro";
        QTest::newRow("just above") << "1180.51"
                                    << "" << QStringList{} << "Importo in euro";
        QTest::newRow("two readings")
            << "1,180"
            << "100" << QStringList{"1", "3"} << "Importo da «1,180» si legge in due modi";
    }
    void boundsAsASpreadsheetWritesThem()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTest::keyClicks(Named<QLineEdit>(*w_, "ImportoDa"), from);
        QTest::keyClicks(Named<QLineEdit>(*w_, "ImportoA"), to);
        QTEST(column(0), "found");
        QFETCH(QString, tip);
        QVERIFY2(Named<QLineEdit>(*w_, "ImportoDa")->toolTip().startsWith(tip),
                 qPrintable(Named<QLineEdit>(*w_, "ImportoDa")->toolTip()));
    }

    // A page pasted into Cerca is searched up to the first hundred
    // characters, and the summary says so: the words after them are left out.
    void longPasteIsCut()
    {
        QString pasted = QStringLiteral("comune");
        pasted += QString(SlipMatcher::MostCharacters, QLatin1Char(' '));
        for (int i = 0; i < 17000; ++i)
            pasted += QStringLiteral("nessuno%1 ").arg(i);
        Named<QLineEdit>(*w_, "FiltroEdit")->setText(pasted);
        QCOMPARE(column(0), (QStringList{"0", "3"}));
        QVERIFY2(Named<QLabel>(*w_, "RiepilogoLabel")
                     ->text()
                     .endsWith(QStringLiteral(
                         "Cerca tiene conto solo dei primi 100 caratteri del testo")),
                 qPrintable(Named<QLabel>(*w_, "RiepilogoLabel")->text()));
        Named<QLineEdit>(*w_, "FiltroEdit")->setText(QStringLiteral("comune"));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("2 bollettini, totale \u20ac 1.189,50"));
    }

    // A long search runs off the window's thread (here every search is
    // long): the rows come once it ends, letters typed meanwhile are searched
    // together, and a change of the register outdates a search still running.
    void longSearchRunsAside()
    {
        const qint64 usual = RegisterSearchRunner::longSearch();
        RegisterWindow::setLongSearch(0);
        RegisterWindow::setSearchInMemory(false);
        const auto restore = qScopeGuard([usual] {
            RegisterWindow::setLongSearch(usual);
            RegisterWindow::setSearchInMemory(true);
        });
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comunex"));
        QTest::keyClick(Named<QLineEdit>(*w_, "FiltroEdit"), Qt::Key_Backspace);
        QTRY_COMPARE(column(0), (QStringList{"0", "3"}));
        QTRY_COMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                     QStringLiteral("2 bollettini, totale \u20ac 1.189,50"));
        Named<QLineEdit>(*w_, "FiltroEdit")->setText(QStringLiteral("citta"));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(), QStringLiteral("Ricerca in corso…"));
        QCOMPARE(column(0), (QStringList{"0", "3"})); // the rows stay until it ends
        QTRY_COMPARE(column(0), (QStringList{"0"}));

        Named<QLineEdit>(*w_, "FiltroEdit")->setText(QStringLiteral("comune"));
        QByteArray file = BytesOf(path_);
        file += Live("4", {{"INTEST1", "Comune di Asti"}});
        WriteRecords(path_, {file});
        w_->follow();
        QTRY_COMPARE(column(0), (QStringList{"0", "3", "4"}));
    }

    // A long register read the first time shows its first live slips at
    // once, the very rows that lead the whole list, and their dates with the
    // rest; a word typed meanwhile is searched once the whole register is read.
    void longRegisterShowsItsFirstSlipsAtOnce()
    {
        QList<QByteArray> records;
        std::vector<qint64> live;
        for (int i = 0; i < 1500; ++i) {
            const QByteArray number = QByteArray::number(i);
            const bool deleted = i % 5 == 2;
            const Fields fields = {{"INTEST1", i % 100 == 7 ? "Comune di Bra" : "Acea"},
                                   {"IMPORTO", "1"}};
            records.append(deleted ? Deleted(number, fields) : Live(number, fields));
            if (!deleted)
                live.push_back(i);
        }
        WriteRecords(path_, records);
        {
            SlipHistory history(path_);
            QVERIFY(history.recordChange(HistoryKind::Salva, 0, 0, slipOf(records[0])));
        }
        const qint64 usual = RegisterSearchRunner::longSearch();
        RegisterWindow::setLongSearch(1000);
        const auto restore = qScopeGuard([usual] { RegisterWindow::setLongSearch(usual); });
        for (bool typed : {false, true}) {
            openUnshown();
            QVERIFY(w_->searching());
            const std::vector<qint64> head = w_->shownRecords();
            QVERIFY(!head.empty() && head.size() < live.size());
            QVERIFY(std::equal(head.begin(), head.end(), live.begin()));
            QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                     QStringLiteral("Lettura del registro in corso…"));
            if (typed)
                Named<QLineEdit>(*w_, "FiltroEdit")->setText(QStringLiteral("bra"));
            w_->show();
            QTRY_VERIFY(!w_->searching());
            if (!typed) {
                QVERIFY(w_->shownRecords() == live);
                // The dates, read with the register, come with the whole list.
                QVERIFY(!cell(0, 9).isEmpty());
                QCOMPARE(cell(1, 9), QString());
                QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                         QStringLiteral("1200 bollettini, totale \u20ac 1.200,00"));
                continue;
            }
            std::vector<qint64> found;
            for (qint64 i : live)
                if (i % 100 == 7)
                    found.push_back(i);
            QVERIFY(w_->shownRecords() == found);
        }
    }

    // Letters taken back show again what they showed, also after the
    // register changed in between.
    void lettersTakenBack()
    {
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comunex"));
        QCOMPARE(column(0), QStringList());
        QTest::keyClick(Named<QLineEdit>(*w_, "FiltroEdit"), Qt::Key_Backspace);
        QCOMPARE(column(0), (QStringList{"0", "3"}));
        QByteArray file = BytesOf(path_);
        file += Live("4", {{"INTEST1", "Comune di Asti"}});
        WriteRecords(path_, {file});
        QTRY_COMPARE_WITH_TIMEOUT(column(0), (QStringList{"0", "3", "4"}), 5000);
        QTest::keyClick(Named<QLineEdit>(*w_, "FiltroEdit"), Qt::Key_Backspace);
        QCOMPARE(column(0), (QStringList{"0", "3", "4"}));
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("e asti"));
        QCOMPARE(column(0), (QStringList{"4"}));
    }

    void headersSortAsNumbersAndTexts()
    {
        clickHeader(2);
        QCOMPARE(column(2), (QStringList{"9,00", "90,00", "1.180,50"}));
        clickHeader(2);
        QCOMPARE(column(2), (QStringList{"1.180,50", "90,00", "9,00"}));
        clickHeader(3);
        QCOMPARE(column(3), (QStringList{"Acea", "Comune di Ivrea", "COMUNE DI TORINO"}));
        // The order holds for what a later search finds.
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comune"));
        QCOMPARE(column(3), (QStringList{"Comune di Ivrea", "COMUNE DI TORINO"}));
    }

    // A long sort runs off the window's thread (here every sort is long):
    // clicks in quick succession end in the order last asked for, the header
    // showing it at once, and the rows shown meanwhile are never half sorted.
    void longSortsEndInTheLastOrder()
    {
        RegisterTableModel::setLongSort(0);
        const auto restore =
            qScopeGuard([] { RegisterTableModel::setLongSort(RegisterTableModel::UsualLongSort); });
        const QStringList byAmountDown{"0", "1", "3"};
        const QStringList byAmount{"3", "1", "0"};
        const QStringList byPayee{"1", "3", "0"};
        const QStringList byPayeeDown{"0", "3", "1"};
        QList<QStringList> seen;
        QObject::connect(model(), &QAbstractItemModel::layoutChanged, this,
                         [&] { seen << column(0); });
        QObject::connect(model(), &QAbstractItemModel::modelReset, this,
                         [&] { seen << column(0); });
        clickHeader(2);
        clickHeader(2);
        clickHeader(3);
        QCOMPARE(w_->table()->horizontalHeader()->sortIndicatorSection(), 3);
        QTRY_VERIFY(!w_->searching());
        QCOMPARE(column(0), byPayee);
        QVERIFY(!seen.isEmpty());
        for (const QStringList& rows : seen)
            QVERIFY2(rows == byAmount || rows == byAmountDown || rows == byPayee,
                     qPrintable(rows.join(u',')));
        // A current slip stays current, in sight, once sorted.
        selectRow(0);
        clickHeader(3);
        QTRY_VERIFY(!w_->searching());
        QCOMPARE(column(0), byPayeeDown);
        QCOMPARE(w_->currentRecord(), qint64(1));
        QCOMPARE(w_->table()->currentIndex().row(), 2);
        // What a search finds later, sorted aside, keeps the order.
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comune"));
        QTRY_VERIFY(!w_->searching());
        QCOMPARE(column(3), (QStringList{"COMUNE DI TORINO", "Comune di Ivrea"}));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("2 bollettini, totale € 1.189,50"));
    }

    // Letters typed fast while long searches and sorts run aside end with the
    // rows of the last text, in the order asked for.
    void fastTypingEndsWithTheLastText()
    {
        const qint64 usual = RegisterSearchRunner::longSearch();
        RegisterWindow::setLongSearch(0);
        RegisterWindow::setSearchInMemory(false);
        RegisterTableModel::setLongSort(0);
        const auto restore = qScopeGuard([usual] {
            RegisterWindow::setLongSearch(usual);
            RegisterWindow::setSearchInMemory(true);
            RegisterTableModel::setLongSort(RegisterTableModel::UsualLongSort);
        });
        clickHeader(2);
        clickHeader(2); // the amounts downwards
        auto* filter = Named<QLineEdit>(*w_, "FiltroEdit");
        for (const QString& text : {QStringLiteral("comune di"), QStringLiteral("ace"),
                                    QStringLiteral("c"), QStringLiteral("comune")}) {
            filter->clear();
            QTest::keyClicks(filter, text);
        }
        QTRY_VERIFY(!w_->searching());
        QCOMPARE(column(0), (QStringList{"0", "3"}));
        QCOMPARE(column(2), (QStringList{"1.180,50", "9,00"}));
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("2 bollettini, totale € 1.189,50"));
        filter->clear();
        QTRY_VERIFY(!w_->searching());
        QCOMPARE(column(0), (QStringList{"0", "1", "3"}));
    }

    // "Ordina per" sorts as the column titles do, the same column again
    // turning the order round.
    void sortMenuSortsAsTheHeaders()
    {
        auto choose = [this](const char* name) {
            w_->sortMenu()->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        };
        choose("OrdinaColonna2");
        QCOMPARE(column(2), (QStringList{"9,00", "90,00", "1.180,50"}));
        choose("OrdinaColonna2");
        QCOMPARE(column(2), (QStringList{"1.180,50", "90,00", "9,00"}));
        choose("OrdinaColonna3");
        choose("OrdinaDecrescente");
        QCOMPARE(column(3), (QStringList{"COMUNE DI TORINO", "Comune di Ivrea", "Acea"}));
        QCOMPARE(w_->table()->horizontalHeader()->sortIndicatorSection(), 3);
    }

    // Ripristina shown beside the main window's three batch buttons makes
    // the window no wider: the summary takes two lines instead.
    void ripristinaLeavesTheWidth()
    {
        for (const char* caption : {"Seleziona &tutti", "&Stampa selezionati", "A&nteprima"})
            w_->addActionButton("", QString::fromUtf8(caption), {});
        w_->resize(900, 520);
        QTest::qWait(20);
        QCOMPARE(w_->width(), 900);
        Named<QCheckBox>(*w_, "CancellatiBox")->click();
        QVERIFY(Named<QPushButton>(*w_, "RipristinaBtn")->isVisible());
        QTest::qWait(20);
        QCOMPARE(w_->width(), 900);
        QVERIFY(w_->minimumSizeHint().width() <= 900);
    }

    void deletedShownGreyedAndRestored()
    {
        QVERIFY(!Named<QPushButton>(*w_, "RipristinaBtn")->isVisible());
        Named<QCheckBox>(*w_, "CancellatiBox")->click();
        QCOMPARE(column(0), (QStringList{"0", "1", "2", "3"}));
        // The total is the live slips'; the deleted one's 7,00 is said apart.
        QCOMPARE(Named<QLabel>(*w_, "RiepilogoLabel")->text(),
                 QStringLiteral("4 bollettini (1 cancellato), totale \u20ac 1.279,50, nei "
                                "cancellati \u20ac 7,00"));
        QCOMPARE(model()->data(model()->index(2, 0), Qt::ForegroundRole).isValid(), true);
        QCOMPARE(model()->data(model()->index(1, 0), Qt::ForegroundRole).isValid(), false);
        selectRow(2);
        QVERIFY(Named<QPushButton>(*w_, "RipristinaBtn")->isEnabled());
        QVERIFY(!Named<QPushButton>(*w_, "ApriBtn")->isEnabled());

        const QByteArray before = BytesOf(path_);
        Dialogs::queueAnswer(DialogAnswer::Cancel);
        Named<QPushButton>(*w_, "RipristinaBtn")->click();
        QCOMPARE(BytesOf(path_), before);

        Dialogs::queueAnswer(DialogAnswer::Ok);
        Named<QPushButton>(*w_, "RipristinaBtn")->click();
        QCOMPARE(Dialogs::history().back().text,
                 QStringLiteral("Volete ripristinare il bollettino N. 2 ?"));
        QByteArray expected = before;
        expected[2 * Size + 1] = ' '; // STATO blank again, every other byte as it was
        QCOMPARE(BytesOf(path_), expected);
        QList<HistoryEntry> entries;
        QVERIFY(w_->history().history().entriesOf(2, entries));
        QCOMPARE(entries.back().kind, HistoryKind::Ripristina);
        QCOMPARE(entries.back().hashAfter, RecordHash(slipOf(RecordAt(expected, 2))));
        QVERIFY(!Named<QPushButton>(*w_, "RipristinaBtn")->isEnabled());
        QCOMPARE(w_->currentRecord(), qint64(2)); // the row stays current
    }

    // Another program brought the slip back and changed it after the window
    // showed it deleted: nothing is written over its work.
    void restoreChecksTheDisk()
    {
        Named<QCheckBox>(*w_, "CancellatiBox")->click();
        selectRow(2);
        QByteArray file = BytesOf(path_);
        file.replace(2 * Size, Size, Live("2", {{"INTEST1", "Enel Energia"}}));
        WriteRecords(path_, {file});
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        Named<QPushButton>(*w_, "RipristinaBtn")->click();
        QCOMPARE(BytesOf(path_), file);
        QCOMPARE(Dialogs::history().back().kind, DialogKind::Notice);
        QCOMPARE(cell(2, 3), QStringLiteral("Enel Energia")); // and the window has followed
    }

#ifdef __linux__
    // Last year's register on a read-only medium: Ripristina says at once that
    // it can only be read, and writes nothing.
    void restoreOnReadOnlyRegister()
    {
        w_.reset();
        const QByteArray before = BytesOf(path_);
        ReadOnlyFile readOnly(path_);
        QVERIFY(readOnly.ok());
        open();
        QVERIFY(file_->IsReadOnly());
        Named<QCheckBox>(*w_, "CancellatiBox")->click();
        selectRow(2);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice, in place of the question
        Named<QPushButton>(*w_, "RipristinaBtn")->click();
        QCOMPARE(BytesOf(path_), before);
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().back().text,
                 RegisterNotices::ReadOnly(QStringLiteral("salvatox1.dati"),
                                           RegisterNotices::Operation::Restore));
    }
#endif

    void followsTheFileKeepingSearchAndSelection()
    {
        QTest::keyClicks(Named<QLineEdit>(*w_, "FiltroEdit"), QStringLiteral("comune"));
        clickHeader(0);
        clickHeader(0); // N. descending: 3, 0
        selectRow(0);
        QCOMPARE(w_->selectedRecords(), std::vector<qint64>{3});
        QByteArray file = BytesOf(path_);
        file += Live("4", {{"INTEST1", "Comune di Asti"}});
        file += Live("5", {{"INTEST1", "Comune di Bra"}});
        file.replace(0, Size, Deleted("0", {{"INTEST1", "COMUNE DI TORINO"}}));
        WriteRecords(path_, {file});
        QTRY_COMPARE_WITH_TIMEOUT(column(0), (QStringList{"5", "4", "3"}), 5000);
        QCOMPARE(w_->selectedRecords(), std::vector<qint64>{3});
        QCOMPARE(Named<QLineEdit>(*w_, "FiltroEdit")->text(), QStringLiteral("comune"));
    }

    void openAndDuplicateAskTheMainWindow()
    {
        QSignalSpy opened(w_.get(), &RegisterWindow::openRequested);
        QSignalSpy duplicated(w_.get(), &RegisterWindow::duplicateRequested);
        clickHeader(0);
        clickHeader(0); // 3, 1, 0
        selectRow(1);
        QTest::keyClick(w_->table(), Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toLongLong(), qint64(1));
        const QPoint first = w_->table()->visualRect(model()->index(0, 1)).center();
        QTest::mouseClick(w_->table()->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(w_->table()->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(1).at(0).toLongLong(), qint64(3));
        Named<QPushButton>(*w_, "DuplicaBtn")->click();
        QCOMPARE(duplicated.size(), 1);
        QCOMPARE(duplicated.at(0).at(0).toLongLong(), qint64(3));
    }

    void remembersItsSize()
    {
        w_->resize(640, 410);
        w_->hide();
        w_ = std::make_unique<RegisterWindow>(*file_, in(QStringLiteral("Registro.ini")));
        QCOMPARE(w_->size(), QSize(640, 410));
    }

    // A size kept on a larger screen (or before the screen's scale grew)
    // comes back within this one: the buttons under the table stay on it.
    void sizeFromALargerScreenFitsThisOne()
    {
        const QRect desk = w_->screen()->availableGeometry();
        w_->resize(desk.size() + QSize(700, 500));
        w_->hide();
        w_ = std::make_unique<RegisterWindow>(*file_, in(QStringLiteral("Registro.ini")));
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        QVERIFY2(w_->width() <= desk.width() && w_->height() <= desk.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(w_->width())
                                .arg(w_->height())
                                .arg(desk.width())
                                .arg(desk.height())));
        w_->move(desk.topLeft());
        const QRect apri(Named<QPushButton>(*w_, "ApriBtn")->mapToGlobal(QPoint(0, 0)),
                         Named<QPushButton>(*w_, "ApriBtn")->size());
        QVERIFY(desk.contains(apri));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end.
QTEST_MAIN(TestRegisterWindow)
#include "tst_register_window.moc"
