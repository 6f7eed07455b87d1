#include "support/AppFixture.h"

#include "controls/SlipEdit.h"
#include "shell/ApplicationTitle.h"
#include "support/MessageTexts.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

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
        QVERIFY(app.window().Register.isOpen());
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
        QVERIFY(w.Register.isOpen());
        if (!ends)
            QCOMPARE(QApplication::focusWidget(), w.CCNR);
    }

    void closeBoxClosesTheRegisterWithoutAsking()
    {
        AppFixture app;
        QVERIFY(app.start());
        QVERIFY(app.window().close());
        QVERIFY(!app.window().Register.isOpen());
        QCOMPARE(app.endRequests, 1);
        QVERIFY(Dialogs::history().isEmpty());
    }

    // INFO opens the guide by its name in the current directory at the time
    // of the click, and says nothing whether or not it is there.
    void infoOpensTheGuideOfTheCurrentDirectory()
    {
        AppFixture app;
        QVERIFY(app.start());
        OpenedDocuments desktop;
        QTest::mouseClick(app.window().INFOBTN, Qt::LeftButton);
        QCOMPARE(desktop.urls.size(), 1);
        QCOMPARE(desktop.urls.first(),
                 QUrl::fromLocalFile(app.path(QStringLiteral("leggimiprima_CH8_BIS.pdf"))));
        QVERIFY(Dialogs::history().isEmpty());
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

    // A directory where the register should be: the open fails both ways.
    void registerThatCannotBeOpened()
    {
        AppFixture app;
        QVERIFY(QDir(app.path(".")).mkdir("salvatox1.dati"));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        TMainFM& w = app.create();
        QCOMPARE(Dialogs::history().size(), 1);
        QCOMPARE(Dialogs::history().first().kind, DialogKind::DefaultReport);
        QCOMPARE(Dialogs::history().first().text, QStringLiteral("File access denied."));
        QVERIFY(!w.ModificaBtn->isHidden());
        QVERIFY(!w.Cancellabtn->isHidden());

        // Every later failure gets the same default report, with its own text.
        Dialogs::queueAnswer(DialogAnswer::Ok);
        ReportFailure(w.MostraBtn, std::runtime_error("Disk full"));
        QCOMPARE(Dialogs::history().last().kind, DialogKind::DefaultReport);
        QCOMPARE(Dialogs::history().last().text, QStringLiteral("Disk full."));
        Dialogs::queueAnswer(DialogAnswer::Ok);
        Dialogs::queueAnswer(DialogAnswer::Ok);
        QVERIFY(app.start());
        QCOMPARE(Dialogs::history().last().kind, DialogKind::DefaultReport);

        // Closing a register that never opened is no failure: the window closes.
        Dialogs::clearQueue();
        QVERIFY(w.close());
        QCOMPARE(app.endRequests, 1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
