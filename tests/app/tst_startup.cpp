#include "support/AppFixture.h"

#include "controls/SlipEdit.h"
#include "shell/ApplicationTitle.h"
#include "support/MessageTexts.h"
#include "support/TestFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

#include <optional>

// Stands in for the desktop's "open" of a document.
class OpenedDocuments : public QObject
{
    Q_OBJECT
public:
    OpenedDocuments() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedDocuments() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Start-up and shutdown of the main window, with the dialogs scripted.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesAnEmptyRegisterSilently()
    {
        AppFixture app;
        QVERIFY(app.start());
        const QFileInfo file(app.path("salvatox1.dati"));
        QVERIFY(file.exists());
        QCOMPARE(file.size(), 0);
        QVERIFY(Dialogs::history().isEmpty());
        QVERIFY(app.window().Register.IsOpen());
        QVERIFY(app.window().ModificaBtn->isHidden());
        QVERIFY(app.window().Cancellabtn->isHidden());
        QCOMPARE(QApplication::focusWidget(), app.window().CCNR);
    }

    void chiudiAsksAndGoesOnUnlessOk_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<int>("ends");
        QTest::newRow("OK") << DialogAnswer::Ok << 1;
        QTest::newRow("Cancel") << DialogAnswer::Cancel << 0;
    }

    void chiudiAsksAndGoesOnUnlessOk()
    {
        QFETCH(DialogAnswer, answer);
        QFETCH(int, ends);
        AppFixture app;
        QVERIFY(app.start());
        TMainFM& w = app.window();
        w.INTEST2->setFocus();
        Dialogs::queueAnswer(answer);
        QTest::mouseClick(w.ChiudiBtn, Qt::LeftButton);
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Confirmation);
        QCOMPARE(Dialogs::history().last().text, MessageTexts::EndQuestion);
        QCOMPARE(app.endRequests, ends);
        // OK ends the loop without closing the window, so the register stays open.
        QVERIFY(w.Register.IsOpen());
        if (!ends)
            QCOMPARE(QApplication::focusWidget(), w.CCNR);
    }

    void closeBoxClosesTheRegisterWithoutAsking()
    {
        AppFixture app;
        QVERIFY(app.start());
        QVERIFY(app.window().close());
        QVERIFY(!app.window().Register.IsOpen());
        QCOMPARE(app.endRequests, 1);
        QVERIFY(Dialogs::history().isEmpty());
    }

    // INFO opens the guide found in the current directory at the time of
    // the click; a guide missing, or no program to open it, is said, with
    // the places where the guide is looked for.
    void infoOpensTheGuideOrSaysWhyNot_data()
    {
        QTest::addColumn<bool>("guide");
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<QString>("said");
        QTest::newRow("guide and viewer") << true << true << QString();
        QTest::newRow("no guide") << false << true << QStringLiteral("non si trova");
        QTest::newRow("no viewer") << true << false << QStringLiteral("non si è potuta aprire");
    }
    void infoOpensTheGuideOrSaysWhyNot()
    {
        QFETCH(bool, guide);
        QFETCH(bool, viewer);
        QFETCH(QString, said);
        AppFixture app;
        QVERIFY(app.start());
        const QString pdf = app.path(QStringLiteral("leggimiprima_CH8_BIS.pdf"));
        if (guide)
            WriteBytes(pdf, QByteArray("%PDF-1.4\n"));
        std::optional<OpenedDocuments> desktop;
        if (viewer)
            desktop.emplace();
        if (!said.isEmpty())
            Dialogs::queueAnswer(DialogAnswer::Ok);
        QTest::mouseClick(app.window().INFOBTN, Qt::LeftButton);
        if (said.isEmpty()) {
            QCOMPARE(desktop->urls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
            QVERIFY(Dialogs::history().isEmpty());
            return;
        }
        if (desktop)
            QVERIFY(desktop->urls.isEmpty());
        QCOMPARE(Dialogs::history().size(), 1);
        const QString text = Dialogs::history().first().text;
        QVERIFY2(text.contains(said), qPrintable(text));
        // Where it is looked for, or where it is.
        QVERIFY2(text.contains(QDir::toNativeSeparators(pdf)), qPrintable(text));
    }

    void failuresAfterStartShowTheOneErrorMessage()
    {
        AppFixture app;
        QVERIFY(app.start());
        Dialogs::queueAnswer(DialogAnswer::Ok);
        ReportFailure(app.window().MostraBtn, std::runtime_error("whatever"));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Error);
        QCOMPARE(Dialogs::history().last().text, MessageTexts::Failure);
    }

    // A directory where the register should be: the open fails both ways,
    // and the report says so in Italian, the runtime's text in brackets.
    void registerThatCannotBeOpened()
    {
        AppFixture app;
        QVERIFY(QDir(app.path(".")).mkdir("salvatox1.dati"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        TMainFM& w = app.create();
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::DefaultReport);
        const QString report = Dialogs::history().first().text;
        QVERIFY2(report.contains(QStringLiteral("non si è potuto aprire: al posto del registro "
                                                "salvatox1.dati c'è una cartella")),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("(File access denied)")), qPrintable(report));
        QVERIFY(w.ModificaBtn->isHidden());

        // Later failures are the program's own messages, not the default report.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        ReportFailure(w.MostraBtn, std::runtime_error("whatever"));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Error);
        QCOMPARE(Dialogs::history().last().text, MessageTexts::Failure);
        Dialogs::queueAnswer(DialogAnswer::Ok); // the activation's MOSTRA fails again
        QVERIFY(app.start());
        QCOMPARE(Dialogs::history().last().kind, DialogKind::Error);

        // Closing a register that never opened is no failure: the window closes.
        Dialogs::clearQueue();
        QVERIFY(w.close());
        QCOMPARE(app.endRequests, 1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
