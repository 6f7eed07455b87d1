#pragma once

#include "support/AppFixture.h"
#include "support/DialogsShown.h"
#include "support/ModalDialogs.h"
#include "support/TestFiles.h"

#include "app/SlipListModel.h"
#include "printing/QREPU.h"
#include "shell/MessageDialogs.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

// The base of a test class over the main window, one window at a time, each
// in a fresh folder (AppFixture). A case starts one with startWith() in
// init() or in the case itself, or one for the whole class in initTestCase();
// finish() in cleanup() (or cleanupTestCase()) ends it and fails the case
// when an answer queued for a dialog was never asked for, or a dialog nobody
// scripted came up (the watchdog closed it). The list's model runs under
// QAbstractItemModelTester all the while.
class AppTestCase : public QObject
{
protected:
    enum class Printing
    {
        Nowhere,   // no report form: STAMPA and the preview are not reached
        ToJobFile, // a report form whose prints go to jobFile(), as a PDF
    };

    // A fresh folder, with no window yet; any window before it ends.
    AppFixture& freshFolder()
    {
        finishQuietly();
        app_ = std::make_unique<AppFixture>();
        return *app_;
    }
    // The window created in the folder (a fresh one unless there is one),
    // FormCreate run, not shown. Printing goes to `job`, jobFile() unless named.
    TMainFM& create(Printing printing = Printing::Nowhere, const QString& job = {})
    {
        if (!app_)
            freshFolder();
        endWindow();
        if (printing == Printing::ToJobFile) {
            report_ = std::make_unique<TQRFM>();
            app_->create({job.isEmpty() ? jobFile() : job, {}}).setReportForm(report_.get());
        } else {
            app_->create();
        }
        w_ = &app_->window();
        listTester_ = std::make_unique<QAbstractItemModelTester>(
            w_->ListModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        return *w_;
    }
    // A fresh folder holding a register of `records` (an empty file for
    // none), the window created there.
    TMainFM& createWith(const QList<QByteArray>& records, Printing printing = Printing::Nowhere)
    {
        freshFolder();
        WriteRecords(registerPath(), records);
        return create(printing);
    }
    // The window created (unless it is) and shown, its first activation run
    // and its drop-downs filled.
    bool start()
    {
        if (!w_)
            create();
        return app_->start();
    }
    bool startWith(const QList<QByteArray>& records, Printing printing = Printing::Nowhere)
    {
        createWith(records, printing);
        return start();
    }

    // Ends the window as the program ends, its folder kept for the next one.
    void endWindow()
    {
        listTester_.reset();
        w_ = nullptr;
        if (app_)
            app_->destroy();
        report_.reset();
    }
    // Ends the window and its folder; fails when a dialog was left unasked
    // or unscripted.
    void finish()
    {
        const int unscripted = std::exchange(watchdog_.closed, 0);
        const int unasked = Dialogs::queuedAnswers();
        finishQuietly();
        QCOMPARE(unscripted, 0);
        QCOMPARE(unasked, 0);
    }
    // The same check, the window left open for the next case.
    void expectDialogsSettled()
    {
        const int unscripted = std::exchange(watchdog_.closed, 0);
        const int unasked = Dialogs::queuedAnswers();
        Dialogs::clearQueue();
        QCOMPARE(unscripted, 0);
        QCOMPARE(unasked, 0);
    }

    TMainFM& w() { return *w_; }
    AppFixture& app() { return *app_; }
    const AppFixture& app() const { return *app_; }
    QString registerPath() const { return app_->registerPath(); }
    QString jobFile() const { return app_->path(QStringLiteral("job.pdf")); }
    QByteArray file() const { return BytesOf(registerPath()); } // the register's bytes

    // A window's list: its lines as shown, and the one selected (-1: none).
    static QStringList linesOf(TMainFM& window)
    {
        QStringList all;
        for (int row = 0; row < window.ListModel->rowCount(); ++row)
            all << window.ListModel->index(row).data().toString();
        return all;
    }
    static int selectedRowOf(TMainFM& window)
    {
        const QModelIndexList rows = window.ListBox1->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    // A line chosen as the keyboard or the mouse chooses it: the load runs.
    static void choose(TMainFM& window, int row)
    {
        window.ListBox1->selectionModel()->setCurrentIndex(window.ListModel->index(row),
                                                           QItemSelectionModel::ClearAndSelect);
    }
    QStringList lines() { return linesOf(*w_); }
    int selectedRow() { return selectedRowOf(*w_); }
    void choose(int row) { choose(*w_, row); }
    // A click on a line, near its start, as the user makes it.
    void clickLine(int row)
    {
        QListView* list = w_->ListBox1;
        list->scrollTo(w_->ListModel->index(row));
        const QRect place = list->visualRect(w_->ListModel->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, place.center().y()));
    }

    DialogWatchdog watchdog_;
    std::unique_ptr<TQRFM> report_; // with Printing::ToJobFile
    TMainFM* w_ = nullptr;          // the window, as w()

private:
    void finishQuietly()
    {
        endWindow();
        app_.reset();
    }

    std::unique_ptr<AppFixture> app_; // the folder and its window
    std::unique_ptr<QAbstractItemModelTester> listTester_;
};
