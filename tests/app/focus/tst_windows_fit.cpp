#include "support/AppTestCase.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

#include "app/ImportPreviewDialog.h"
#include "app/RegisterWindow.h"
#include "printing/QREPU.h"
#include "printing/SlipPreviewWindow.h"
#include "shell/ApplicationTitle.h"
#include "support/NamedChild.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QWindow>

// Every window of the program inside the screen, frame and all, at the scale
// the test runs with (QT_SCALE_FACTOR), on a 1600x1000 X screen (and one of
// 1024x768) with and without a window manager: the main window, the register
// window, the import preview, the slip preview and the printer setup with its
// options open. Headers show their whole titles. CH8BIS_SCREENSHOTS names a
// folder for pictures of the screen with each window.
class TestWindowsFit : public AppTestCase
{
    Q_OBJECT

    // Once the window manager has framed it and the program has placed it.
    static void expectInside(QWidget* window)
    {
        const QRect room = window->screen()->availableGeometry();
        QTest::qWait(400);
        // A loaded machine may take longer than the settling time to map it,
        // and a window manager framing it anew reads as 0x0 for a moment.
        // QWidget's frame rectangle is cached and can read so for seconds: the
        // window's handle asks the window system afresh.
        const auto frame = [window] { return window->windowHandle()->frameGeometry(); };
        QTRY_VERIFY_WITH_TIMEOUT(!frame().isEmpty(), 5000);
        // At a scale above 1 Qt rounds a frame's half pixels outwards (a
        // caption of 23 device pixels is 12 of its own): one pixel more.
        const int rounding = qApp->devicePixelRatio() > 1 ? 1 : 0;
        // The whole screen as it shows, for a look by eye, where asked for.
        const QString shots = qEnvironmentVariable("CH8BIS_SCREENSHOTS");
        if (!shots.isEmpty())
            window->screen()->grabWindow(0).save(QStringLiteral("%1/%2-x%3.png")
                                                     .arg(shots, window->objectName())
                                                     .arg(qApp->devicePixelRatio()));
        QVERIFY2(room.adjusted(0, 0, rounding, rounding).contains(frame()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                .arg(window->objectName())
                                .arg(frame().x())
                                .arg(frame().y())
                                .arg(frame().width())
                                .arg(frame().height())
                                .arg(room.width())
                                .arg(room.height())));
    }
    static void expectWholeTitles(QTableView* view)
    {
        QHeaderView* header = view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column)
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(view->model()->headerData(column, Qt::Horizontal).toString()));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        qInfo("scale %g, screen %dx%d", qApp->devicePixelRatio(),
              QGuiApplication::primaryScreen()->availableGeometry().width(),
              QGuiApplication::primaryScreen()->availableGeometry().height());
        QApplication::setApplicationDisplayName(ApplicationTitle());
        watchdog_.stop(); // the printer setup is opened and closed by the test
        create(Printing::ToJobFile);
        QVERIFY(start());
    }
    void cleanupTestCase() { finish(); }

    void mainWindow() { expectInside(w_); }

    void registerWindow()
    {
        w_->RegistroBtnClick();
        expectInside(w_->RegistroFM);
        expectWholeTitles(w_->RegistroFM->table());
    }

    void importPreview()
    {
        const QString sheet = app().path(QStringLiteral("soci.csv"));
        WriteBytes(sheet,
                   "Intestato a 1;Causale 1;Importo;Eseguito da 1;Via;CAP;Localit\xc3\xa0\r\n"
                   "ASSOCIAZIONE AMICI DEL PARCO;QUOTA SOCIALE 2027;25,00;ROSSI MARIO;"
                   "VIA ROMA 1;0010A;ROMA\r\n");
        RegisterWindow* registro = w_->RegistroFM;
        registro->ChooseFile = [sheet](QWidget*, bool, const QString&) { return sheet; };
        bool checked = false;
        WhenModal<ImportPreviewDialog>(
            [&](ImportPreviewDialog* preview) {
                const auto closed = qScopeGuard([preview] { preview->reject(); });
                expectInside(preview);
                expectWholeTitles(Named<QTableView>(*preview, "RigheView"));
                checked = true;
            },
            100);
        Named<QPushButton>(*registro, "ImportaBtn")->click();
        QVERIFY(checked);
        registro->close();
    }

    void previewAndPrinterSetup()
    {
        bool checked = false;
        QTimer::singleShot(300, this, [&] {
            SlipPreviewWindow* preview = report_->previewWindow();
            QVERIFY(preview);
            const auto closed = qScopeGuard([preview] { preview->close(); });
            expectInside(preview);
            WhenModal<QPrintDialog>(
                [&](QPrintDialog* setup) {
                    const auto answered = qScopeGuard([setup] { setup->reject(); });
                    expectInside(setup);
                    // The options opened grow the dialog.
                    for (QPushButton* button : setup->findChildren<QPushButton*>())
                        if (button->text().contains(QLatin1String(">>")))
                            button->click();
                    expectInside(setup);
                    checked = true;
                },
                200);
            preview->setupAction->trigger();
        });
        w_->PreviewBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(checked, 10000);
    }
};

QTEST_MAIN(TestWindowsFit)
#include "tst_windows_fit.moc"
