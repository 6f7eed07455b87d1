// The register shared with another window or program, replaced under the
// program, or readable only: through the real windows, on real files.
#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"

#include "app/RegisterNotices.h"
#include "app/SlipListModel.h"
#include "controls/SlipEdit.h"
#include "printing/QREPU.h"
#include "register/RegisterWatcher.h"
#include "register/SlipFile.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include "support/CutProbe.h"
#include "support/TestFiles.h"

#include <cstdio>
#include <unistd.h>

using namespace RecordBytes;
using RegisterNotices::Operation;

namespace {

QList<QByteArray> ThreeSlips()
{
    return {
        Live("0", {{"CCNR", "1111"}, {"INTEST1", "ROSSI"}}),
        Live("1", {{"CCNR", "2222"}, {"INTEST1", "BIANCHI"}}),
        Live("2", {{"CCNR", "3333"}, {"INTEST1", "VERDI"}}),
    };
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

class TestSharedRegister : public AppTestCase
{
    Q_OBJECT

    static QStringList noticesShown() { return TextsShown({DialogKind::Notice}); }
    static QStringList errorsShown()
    {
        return TextsShown({DialogKind::Error, DialogKind::DefaultReport});
    }

    // A second window of the program on the same register.
    std::unique_ptr<TMainFM> otherWindow()
    {
        WindowSeams seams;
        seams.endApplication = [] {};
        seams.settingsPath = app().path(QStringLiteral("Allinea.ini"));
        auto other = std::make_unique<TMainFM>(seams, registerPath());
        other->MostraBtnClick();
        return other;
    }

    bool buttonsShown() { return w().ModificaBtn->isVisible() && w().Cancellabtn->isVisible(); }

private slots:
    void cleanup() { finish(); }

    // Window A loads a slip, window B (or another copy of the program) changes
    // or deletes it, then A presses MODIFICA or CANCELLA: nothing is written, a
    // notice tells which slip and what to do, A's list is rebuilt and the
    // fields stay as the user left them.
    void otherWindowMeanwhile_data()
    {
        QTest::addColumn<bool>("otherDeletes");
        QTest::addColumn<bool>("weDelete");
        QTest::addColumn<bool>("otherProgram");
        QTest::addColumn<int>("outcome");
        const int deleted = int(SlipFile::Replaced::Deleted);
        const int changed = int(SlipFile::Replaced::Changed);
        QTest::newRow("B deletes, A changes") << true << false << false << deleted;
        QTest::newRow("B changes, A changes") << false << false << false << changed;
        QTest::newRow("B deletes, A deletes") << true << true << false << deleted;
        QTest::newRow("B changes, A deletes") << false << true << false << changed;
        QTest::newRow("another program deletes, A changes") << true << false << true << deleted;
        QTest::newRow("another program deletes, A deletes") << true << true << true << deleted;
    }
    void otherWindowMeanwhile()
    {
        QFETCH(bool, otherDeletes);
        QFETCH(bool, weDelete);
        QFETCH(bool, otherProgram);
        QFETCH(int, outcome);
        QVERIFY(startWith(ThreeSlips()));
        choose(1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("2222"));
        w().INTEST1->setText(QStringLiteral("EDITED IN A"));

        std::unique_ptr<TMainFM> b = otherProgram ? nullptr : otherWindow();
        if (b) {
            choose(*b, 1);
            QCOMPARE(b->CCNR->text(), QStringLiteral("2222"));
        }
        if (otherProgram) {
            QCOMPARE(QProcess::execute(
                         QStringLiteral(REGISTER_WRITER),
                         {registerPath(), QStringLiteral("--delete"), QStringLiteral("1")}),
                     0);
        } else if (otherDeletes) {
            Dialogs::queueAnswer(DialogAnswer::Yes);
            b->Cancellabtn->click();
        } else {
            b->CCNR->setText(QStringLiteral("4444"));
            b->ModificaBtn->click();
        }
        const QByteArray afterB = file();
        QVERIFY(afterB != ThreeSlips().join());
        Dialogs::clearHistory();

        if (weDelete)
            Dialogs::queueAnswer(DialogAnswer::Yes);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the notice
        if (weDelete)
            w().Cancellabtn->click();
        else
            w().ModificaBtn->click();
        QCOMPARE(file(), afterB);
        QCOMPARE(noticesShown(), QStringList{RegisterNotices::NotWritten(
                                     QStringLiteral("1"), SlipFile::Replaced(outcome),
                                     weDelete ? Operation::Delete : Operation::Change)});
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(w().INTEST1->text(), QStringLiteral("EDITED IN A"));
        QCOMPARE(w().ListModel->rowCount(), otherDeletes ? 2 : 3);
        QVERIFY(!buttonsShown());
    }

    // The list follows the register on disk within a second, without a
    // click: a slip saved by another program appears, a deleted one goes, a
    // changed one shows its new text. The selection stays on its line while
    // that slip is there unchanged, and the fields on screen are never touched.
    void listFollowsRegister()
    {
        QVERIFY(startWith(ThreeSlips()));
        choose(1);
        w().INTEST2->setText(QStringLiteral("typing"));

        QProcess writer;
        writer.start(QStringLiteral(REGISTER_WRITER), {registerPath(), QStringLiteral("1")});
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w().ListModel->rowCount(), 4, 5000);
        QCOMPARE(selectedRow(), 1);

        SlipFile other(registerPath());
        other.OpenSlipFile();
        other.ReadSlip(0);
        other.ReplaceSlip(0, other.CurrentSlip, [&] {
            other.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        });
        QTRY_COMPARE_WITH_TIMEOUT(w().ListModel->rowCount(), 3, 5000);
        QCOMPARE(selectedRow(), 0);
        QVERIFY(lines().front().startsWith(QStringLiteral("1 2222  BIANCHI")));

        other.ReadSlip(1);
        other.ReplaceSlip(1, other.CurrentSlip, [&] {
            other.CurrentSlip.setText(SlipField::CCNR, QStringLiteral("5555"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(lines().front().startsWith(QStringLiteral("1 5555  ")), 5000);
        QCOMPARE(selectedRow(), -1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("2222"));
        QCOMPARE(w().INTEST2->text(), QStringLiteral("typing"));
        QVERIFY(buttonsShown());
        QVERIFY(noticesShown().isEmpty());

        // The line shows what a click on it loads.
        choose(0);
        QCOMPARE(w().CCNR->text(), QStringLiteral("5555"));
    }

    // The list's menu is opened on a line, and while it is open another
    // program deletes the slip above it, so that the list follows and the
    // line moves up: "Duplica come nuovo bollettino" still brings the slip
    // that was clicked, not the one now in its row or none at all.
    void menuOpenWhileTheListFollows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("account");
        QTest::newRow("another slip in its row now") << 1 << "2222";
        QTest::newRow("its row gone") << 2 << "3333";
    }
    void menuOpenWhileTheListFollows()
    {
        QFETCH(int, row);
        QFETCH(QString, account);
        QVERIFY(startWith(ThreeSlips()));
        w().ListBox1ContextPopup(w().ListBox1->visualRect(w().ListModel->index(row)).center());
        QVERIFY(w().ListMenu->isVisible());
        QCOMPARE(
            QProcess::execute(QStringLiteral(REGISTER_WRITER),
                              {registerPath(), QStringLiteral("--delete"), QStringLiteral("0")}),
            0);
        QTRY_COMPARE_WITH_TIMEOUT(w().ListModel->rowCount(), 2, 5000);
        w().ListMenu->hide();
        w().ListMenu->findChild<QAction*>(QStringLiteral("DuplicaAction"))->trigger();
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(w().CCNR->text(), account);
    }

#ifdef __linux__
    // Another program saves a slip, and another cuts the register short just
    // as the list reads it again to follow (its records, or the loaded slip
    // it keeps chosen): no error (the user did nothing), the list shows the
    // register as it is now, and it goes on following.
    void registerCutShortWhileTheListFollows_data()
    {
        QTest::addColumn<int>("read");
        QTest::newRow("cut as the records are read") << 1;
        QTest::newRow("cut as the loaded slip is read") << 2;
    }
    void registerCutShortWhileTheListFollows()
    {
        QFETCH(int, read);
        QVERIFY(startWith(ThreeSlips()));
        choose(2);
        QCOMPARE(lines().size(), 3); // shown: drawing the list reads no more
        CutProbe::cutBeforeRead(registerPath(), Size + 100, read);
        QCOMPARE(QProcess::execute(QStringLiteral(REGISTER_WRITER), {registerPath(), "1"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(CutProbe::cut(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w().ListModel->rowCount(), 1, 5000);
        QCOMPARE(QProcess::execute(QStringLiteral(REGISTER_WRITER), {registerPath(), "1"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(w().ListModel->rowCount(), 2, 5000);
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333")); // the fields as they were
    }
#endif

    // Another program renames a file over the register, or removes it: the
    // list shows the register on disk now, and SALVA saves into it, numbered
    // from its count; the file that was open is left alone.
    void replacedRegister_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("renamed over") << false;
        QTest::newRow("removed") << true;
    }
    void replacedRegister()
    {
        QFETCH(bool, removed);
        QVERIFY(startWith(ThreeSlips()));
        const QString old = app().path(QStringLiteral("old.dati"));
        QCOMPARE(::link(QFile::encodeName(registerPath()).constData(),
                        QFile::encodeName(old).constData()),
                 0);
        const QList<QByteArray> restored = {Live("0", {{"CCNR", "7777"}}), Live("1")};
        if (removed) {
            QVERIFY(QFile::remove(registerPath()));
        } else {
            WriteRecords(app().path(QStringLiteral("restored.dati")), restored);
            QVERIFY(renameOver(app().path(QStringLiteral("restored.dati")), registerPath()));
        }
        w().MostraBtn->click();
        const int count = removed ? 0 : 2;
        QCOMPARE(w().ListModel->rowCount(), count);

        w().CCNR->setText(QStringLiteral("8888"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().SalvaBtn->click();
        const QByteArray now = file();
        QCOMPARE(now.size(), (count + 1) * Size);
        QCOMPARE(Stored(RecordAt(now, count), "NUMERO"), QByteArray::number(count));
        QCOMPARE(Stored(RecordAt(now, count), "CCNR"), QByteArray("8888"));
        QCOMPARE(BytesOf(old), ThreeSlips().join());
        QVERIFY(errorsShown().isEmpty());
    }

    // A line whose slip went since the list was made (another program deleted
    // it, or put another register in place, or removed it), clicked before the
    // list follows: nothing loads, a notice says so, and the list shows the
    // register on disk now; the fields stay as they were.
    void lineGoneMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("lines");
        QTest::newRow("slip deleted") << "delete" << 2;
        QTest::newRow("register renamed over") << "rename" << 1;
        QTest::newRow("register removed") << "remove" << 0;
    }
    void lineGoneMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, lines);
        QVERIFY(startWith(ThreeSlips()));
        w().INTEST2->setText(QStringLiteral("typing"));
        if (meanwhile == QLatin1String("delete")) {
            QCOMPARE(QProcess::execute(
                         QStringLiteral(REGISTER_WRITER),
                         {registerPath(), QStringLiteral("--delete"), QStringLiteral("2")}),
                     0);
        } else if (meanwhile == QLatin1String("rename")) {
            WriteRecords(app().path(QStringLiteral("restored.dati")),
                         {Live("0", {{"CCNR", "7777"}})});
            QVERIFY(renameOver(app().path(QStringLiteral("restored.dati")), registerPath()));
        } else {
            QVERIFY(QFile::remove(registerPath()));
        }
        Dialogs::queueAnswer(DialogAnswer::Ok);
        choose(2); // at once: the list has not followed yet
        QCOMPARE(noticesShown(), QStringList{RegisterNotices::LineGone(QStringLiteral("2"))});
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(w().ListModel->rowCount(), lines);
        QCOMPARE(w().CCNR->text(), QString());
        QCOMPARE(w().INTEST2->text(), QStringLiteral("typing"));
        QVERIFY(!buttonsShown());
    }

    // The register lives on a memory stick (or a network folder) that is
    // pulled out while the user types a slip, then put back: nothing is
    // shown for a listing nobody asked for, the fields stay as typed, and
    // the slip saves into the register once it is back.
    void registerFolderGoneAndBack()
    {
        freshFolder();
        const QString stick = app().path(QStringLiteral("CHIAVETTA"));
        QVERIFY(QDir().mkpath(stick));
        const QString onStick = QDir(stick).filePath(QStringLiteral("salvatox1.dati"));
        WriteRecords(onStick, ThreeSlips());
        TMainFM window(app().seams(), onStick);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(window.ListModel->rowCount(), 3);
        window.CCNR->setText(QStringLiteral("8888"));

        const QString pulled = app().path(QStringLiteral("elsewhere"));
        QVERIFY(renameOver(stick, pulled));
        // The list looks at the register's path within a second, as it
        // does when another program changes the register.
        QTest::qWait(2 * RegisterWatcher::PollMs + 200);
        QVERIFY2(errorsShown().isEmpty(), qPrintable(errorsShown().join(u'|')));
        QCOMPARE(window.ListModel->rowCount(), 3);
        QCOMPARE(window.CCNR->text(), QStringLiteral("8888"));

        QVERIFY(renameOver(pulled, stick));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        window.SalvaBtn->click();
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(BytesOf(onStick).size(), 4 * Size);
        QCOMPARE(Stored(RecordAt(BytesOf(onStick), 3), "CCNR"), QByteArray("8888"));
    }

#ifdef __linux__
    // A register the program may read but not write: the list and the load
    // work; SALVA, MODIFICA and CANCELLA say so and write nothing.
    void readOnlyRegister()
    {
        freshFolder();
        WriteRecords(registerPath(), ThreeSlips());
        ReadOnlyFile readOnly(registerPath());
        QVERIFY(readOnly.ok());
        QVERIFY(start());
        QCOMPARE(w().ListModel->rowCount(), 3);
        choose(2);
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333"));

        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok); // each notice
        w().SalvaBtn->click();
        QCOMPARE(w().CCNR->text(), QStringLiteral("3333")); // the slip stays on screen
        choose(1);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().ModificaBtn->click();
        choose(0);
        Dialogs::queueAnswer(DialogAnswer::Yes);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().Cancellabtn->click();

        const QString name = QStringLiteral("salvatox1.dati");
        QCOMPARE(noticesShown(), (QStringList{RegisterNotices::ReadOnly(name, Operation::Save),
                                              RegisterNotices::ReadOnly(name, Operation::Change),
                                              RegisterNotices::ReadOnly(name, Operation::Delete)}));
        QVERIFY(errorsShown().isEmpty());
        QCOMPARE(file(), ThreeSlips().join());
        QCOMPARE(w().ListModel->rowCount(), 3);
    }

    // Last year's slips on a read-only medium, folder and all: a loaded slip
    // prints as on any register, with no word about its history, which cannot
    // be kept there.
    void readOnlyMediumPrints()
    {
        freshFolder();
        WriteRecords(registerPath(), ThreeSlips());
        QTemporaryDir elsewhere;
        const QString job = elsewhere.filePath(QStringLiteral("job.pdf"));
        ReadOnlyFile folder(QFileInfo(registerPath()).absolutePath());
        ReadOnlyFile slips(registerPath());
        QVERIFY(folder.ok() && slips.ok());
        create(Printing::ToJobFile, job);
        QVERIFY(start());
        choose(1);
        QCOMPARE(w().CCNR->text(), QStringLiteral("2222"));

        w().StampaBtn->click();
        QTRY_VERIFY(QFileInfo(job).size() > 0);
        for (const Dialogs::Shown& shown : Dialogs::history())
            QFAIL(qPrintable(shown.text));
        QCOMPARE(file(), ThreeSlips().join());
        QVERIFY(!QFile::exists(app().path(QStringLiteral("salvatox1.storico"))));
    }
#endif
};

QTEST_MAIN(TestSharedRegister)
#include "tst_shared_register.moc"
