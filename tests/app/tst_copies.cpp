#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "app/RestoreCopyDialog.h"
#include "app/SlipListModel.h"
#include "backup/BackupArchive.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace RecordBytes;

// "Copia di sicurezza..." and "Ripristina da copia..." as the user takes them
// from the slip list's menu, and the copy kept at exit.
class TestCopies : public AppTestCase
{
    Q_OBJECT

    QString chosen_;
    void trigger(const char* action)
    {
        QAction* item = w().ListMenu->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY(item);
        item->trigger();
    }

private slots:
    void init()
    {
        QVERIFY(startWith(
            {Live("0", {{"INTEST1", "ENEL ENERGIA"}, {"IMPORTO", "25"}, {"CENTES", "50"}}),
             Live("1", {{"INTEST1", "COMUNE"}, {"IMPORTO", "100"}})}));
        w().ChooseCopyFile = [this](QWidget*, bool, const QString&) { return chosen_; };
    }
    void cleanup() { finish(); }

    // The copy is made, checked, and said with its count and sum; put back
    // after a later save, the list shows the slips of the copy again.
    void copyAndRestore()
    {
        const QByteArray then = BytesOf(registerPath());
        // A date still waiting for a busy history goes into the copy too.
        WriteBytes(app().path(QStringLiteral("salvatox1.storico-attesa")),
                   "{\"kind\":\"SALVA\",\"at\":1}\n");
        chosen_ = app().path(QStringLiteral("marzo")); // ".zip" is added
        Dialogs::queueAnswer(DialogAnswer::Ok);
        trigger("CopiaAction");
        const QString zip = app().path(QStringLiteral("marzo.zip"));
        QVERIFY2(LastMessage().contains(QStringLiteral("2 bollettini, somma € 125,50")),
                 qPrintable(LastMessage()));
        QCOMPARE(BackupArchive::verify(zip).live, qint64(2));
        QCOMPARE(BackupArchive::verify(zip).files.count(QStringLiteral("salvatox1.storico-attesa")),
                 std::size_t(1));

        QByteArray later = then + Live("2", {{"INTEST1", "ACQUA"}});
        WriteBytes(registerPath(), later);
        w().MostraBtnClick();
        QCOMPARE(w().ListModel->rowCount(), 3);

        chosen_ = zip;
        QString shown;
        WhenModal<RestoreCopyDialog>([&](RestoreCopyDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("AltroFileBtn"))->click();
            shown = dialog->findChild<QLabel*>(QStringLiteral("DifferenzaLabel"))->text();
            Dialogs::queueAnswer(DialogAnswer::Ok); // the question
            Dialogs::queueAnswer(DialogAnswer::Ok); // the notice after
            dialog->findChild<QPushButton*>(QStringLiteral("RipristinaCopiaBtn"))->click();
        });
        trigger("RipristinoCopiaAction");
        QVERIFY2(
            shown.contains(QStringLiteral("1 bollettino salvato dopo la copia andrebbe perso")),
            qPrintable(shown));
        QVERIFY2(LastMessage().contains(QStringLiteral("ripristinata")), qPrintable(LastMessage()));
        QCOMPARE(BytesOf(registerPath()), then);
        QCOMPARE(w().ListModel->rowCount(), 2);
        // The register it replaced is kept as a copy in "copie".
        const QStringList kept =
            QDir(app().path(QStringLiteral("copie"))).entryList({"copia-*.zip"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(BackupArchive::verify(app().path(QStringLiteral("copie/")) + kept[0]).records,
                 qint64(3));
    }

    // Cancelled at the question, nothing changes.
    void restoreCancelledTouchesNothing()
    {
        chosen_ = app().path(QStringLiteral("copia.zip"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        trigger("CopiaAction");
        const QByteArray later = BytesOf(registerPath()) + Live("2");
        WriteBytes(registerPath(), later);
        WhenModal<RestoreCopyDialog>([&](RestoreCopyDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("AltroFileBtn"))->click();
            Dialogs::queueAnswer(DialogAnswer::Cancel);
            dialog->findChild<QPushButton*>(QStringLiteral("RipristinaCopiaBtn"))->click();
            dialog->reject();
        });
        trigger("RipristinoCopiaAction");
        QCOMPARE(BytesOf(registerPath()), later);
    }

    // At exit a copy goes into "copie", and none when nothing changed.
    void copyKeptAtExit()
    {
        w().KeepAutomaticCopy();
        QCOMPARE(QDir(app().path(QStringLiteral("copie"))).entryList({"copia-*.zip"}).size(), 1);
        QTest::qWait(1100); // another second, another name
        w().KeepAutomaticCopy();
        QCOMPARE(QDir(app().path(QStringLiteral("copie"))).entryList({"copia-*.zip"}).size(), 1);
    }

    // A folder "copie" that cannot be made is told, and the exit goes on.
    void copyFolderThatCannotBeMade()
    {
        WriteBytes(app().path(QStringLiteral("copie")), "a file where the folder would be");
        Dialogs::queueAnswer(DialogAnswer::Ok);
        w().KeepAutomaticCopy();
        QVERIFY2(LastMessage().contains(QStringLiteral("non si può creare")),
                 qPrintable(LastMessage()));
    }
};

QTEST_MAIN(TestCopies)
#include "tst_copies.moc"
