#pragma once

#include "support/DialogsShown.h"
#include "support/TestFiles.h"

#include "app/RegisterWindow.h"
#include "register/SlipFile.h"
#include "shell/FailureGuard.h"
#include "shell/MessageDialogs.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <memory>

// The base of a test class over the register window alone, on a register
// file in a fresh folder. freshRegister() writes the register (in init() or
// the case), open() opens it and shows the window with its table under
// QAbstractItemModelTester; finish() in cleanup() fails the case on a
// failure the window's guard caught or an answer queued and never asked for.
class RegisterWindowTestCase : public QObject
{
protected:
    void freshRegister(const QList<QByteArray>& records)
    {
        closeWindow();
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = in(QStringLiteral("salvatox1.dati"));
        WriteRecords(path_, records);
        InstallFailureHandler(nullptr);
        failures_ = 0;
        InstallFailureHandler([this](QObject*, const std::exception&) { ++failures_; });
        Dialogs::clearQueue();
        Dialogs::clearHistory();
    }
    // The register opened and the window shown; its column widths are kept
    // in the folder's Registro.ini.
    void open()
    {
        openUnshown();
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }
    // The window made, and not shown yet: what it holds before the event
    // loop runs.
    void openUnshown()
    {
        closeWindow();
        file_ = std::make_unique<SlipFile>(path_);
        file_->OpenSlipFile();
        w_ = std::make_unique<RegisterWindow>(*file_, in(QStringLiteral("Registro.ini")));
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void finish()
    {
        closeWindow();
        InstallFailureHandler(nullptr);
        QCOMPARE(failures_, 0);
        QCOMPARE(Dialogs::queuedAnswers(), 0);
    }

    QString folder() const { return dir_->path(); }
    QString in(const QString& name) const { return dir_->filePath(name); }
    QAbstractItemModel* model() const { return w_->table()->model(); }
    QString cell(int row, int column) const
    {
        return model()->data(model()->index(row, column)).toString();
    }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < model()->rowCount(); ++row)
            texts << cell(row, column);
        return texts;
    }
    // A click on a row, as the user chooses a slip.
    void selectRow(int row)
    {
        QTableView* view = w_->table();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(model()->index(row, 1)).center());
    }

    QString path_; // the register
    std::unique_ptr<SlipFile> file_;
    std::unique_ptr<RegisterWindow> w_;
    int failures_ = 0;

private:
    void closeWindow()
    {
        tester_.reset();
        w_.reset();
        file_.reset();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};
