// One amount text on every road a slip's amount takes, in one program under
// one X server: typed with real keys, pasted, imported from a CSV file
// through the preview, found by the register window's filter, printed in a
// batch and alone (the PDF read back), exported to CSV and to Excel (read
// back by Gnumeric where installed). Every road shows the same cents.
#include "support/AppTestCase.h"
#include "support/KeyRoad.h"
#include "support/ModalDialogs.h"
#include "support/PdfWords.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include "amount/CentsRule.h"
#include "amount/ItalianAmount.h"
#include "app/ImportPreviewDialog.h"
#include "app/ImportPreviewModel.h"
#include "app/RegisterWindow.h"
#include "printing/QREPU.h"
#include "support/NamedChild.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>

using namespace RecordBytes;

namespace {

// The register's first slip, stored by an older program with one cent digit.
const QByteArray StoredEuro = "25";
const QByteArray StoredCents = "5";

// The characters of the words field that a register record keeps.
constexpr int WordsKept = 45;

// "25,50" -> "/50#": how the words field ends for an amount.
QString WordsEnd(qint64 cents)
{
    return QLatin1Char('/') + CentsText(cents) + QLatin1Char('#');
}

// The fields of a line of a CSV file written with `separator`, quotes taken
// off (Gnumeric quotes texts with blanks).
QStringList CsvFields(const QString& line, QChar separator)
{
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == separator && !quoted)
            fields.append(QString());
        else
            fields.back().append(c);
    }
    return fields;
}

// The header and the first row of a CSV file, as a map from column name.
QHash<QString, QString> FirstRow(const QString& path, QChar separator)
{
    QString text = QString::fromUtf8(BytesOf(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    QHash<QString, QString> row;
    if (lines.size() < 2)
        return row;
    const QStringList names = CsvFields(lines[0], separator);
    const QStringList values = CsvFields(lines[1], separator);
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        row.insert(names[i], values[i]);
    return row;
}

} // namespace

class TestOneAmount : public AppTestCase
{
    Q_OBJECT

    RegisterWindow* r_ = nullptr;
    QString chosen_;

    static void xdotool(const QStringList& arguments) { QVERIFY(KeyRoad::Xdotool(arguments)); }
    static void click(const QWidget* widget)
    {
        const QPoint global = widget->mapToGlobal(QPoint(10, widget->height() / 2));
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                 QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    static QStringList notices() { return TextsShown({DialogKind::Notice}); }

    // The main window in front, the register window out of the way of the
    // clicks.
    void mainInFront()
    {
        r_->hide();
        w_->raise();
        w_->activateWindow();
        QTRY_VERIFY(KeyRoad::FocusedIn(w_));
    }
    void registerInFront()
    {
        w_->RegistroBtn->click();
        QTRY_VERIFY(r_->isVisible());
    }

    // The figures the amount fields hold, with the words composed, as cents.
    void expectFields(qint64 cents)
    {
        QCOMPARE(w_->CENTES->text().size(), 2);
        QCOMPARE(SlipCents(w_->IMPORTO->text(), w_->CENTES->text()), cents);
        QVERIFY2(w_->IMPLETT->text().endsWith(WordsEnd(cents)), qPrintable(w_->IMPLETT->text()));
    }

    // A page of the job file shows the euro, the cents and the words' cents
    // on the receipt and on the slip.
    void expectPrinted(qint64 cents)
    {
        const QList<PdfPage> pages = ReadPdfWords(jobFile());
        QCOMPARE(pages.size(), 1);
        const PdfPage& page = pages.first();
        QCOMPARE(page.matching(EuroText(cents)).size(), 2);
        QCOMPARE(page.matching(CentsText(cents)).size(), 2);
        int words = 0;
        for (const PdfWord& word : page.words)
            words += word.text.endsWith(WordsEnd(cents)) ? 1 : 0;
        QCOMPARE(words, 2);
        QFile::remove(jobFile());
    }

    // The one row the filter shows, clicked.
    void chooseTheRowShown()
    {
        QTableView* view = r_->table();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 1)).center());
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 1);
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        QVERIFY(startWith({Live("0", {{"INTEST1", "REGISTRATO"},
                                      {"CCNR", "7654321"},
                                      {"IMPORTO", StoredEuro},
                                      {"CENTES", StoredCents},
                                      {"IMPLETT", "#VENTICINQUE/5#"}})},
                          Printing::ToJobFile));
        w_->RegistroBtn->click();
        r_ = w_->RegistroFM;
        QVERIFY(r_);
        r_->ChooseFile = [this](QWidget*, bool, const QString&) { return chosen_; };
    }
    void cleanupTestCase() { finish(); }
    void init() { Dialogs::clearHistory(); }
    void cleanup() { expectDialogsSettled(); }

    void everyRoadShowsTheSameCents_data()
    {
        QTest::addColumn<QString>("text");  // pasted, imported, searched
        QTest::addColumn<QString>("typed"); // keys into the euro; empty: none
        QTest::addColumn<QString>("payee");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("one cent digit") << "25,5"
                                        << "25,5"
                                        << "ALFA" << qint64(2550);
        QTest::newRow("two cent digits") << "25,05"
                                         << "25,05"
                                         << "BETA" << qint64(2505);
        QTest::newRow("a lone 5 in the cents") << "12,5"
                                               << "12\t5"
                                               << "GAMMA" << qint64(1250);
        QTest::newRow("euro only") << "100"
                                   << "100"
                                   << "DELTA" << qint64(10000);
        QTest::newRow("cents only") << "0,50"
                                    << "0,50"
                                    << "EPSILON" << qint64(50);
        // Typed with its thousands point, as it is written by hand.
        QTest::newRow("thousands") << "1.234,56"
                                   << "1.234,56"
                                   << "ZETA" << qint64(123456);
        QTest::newRow("euro sign") << "12 \u20ac"
                                   << "12"
                                   << "ETA" << qint64(1200);
        // Typed and pasted as it shows; imported as its Euro and Centesimi.
        QTest::newRow("one digit stored") << "25,5"
                                          << ""
                                          << "REGISTRATO" << qint64(2550);
        // Beyond what the euro field takes: pasting it is refused with the
        // reason, the register holds it from the file.
        QTest::newRow("the register's largest") << "999999,99"
                                                << ""
                                                << "THETA" << qint64(99999999);
    }
    void everyRoadShowsTheSameCents()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, payee);
        QFETCH(qint64, cents);
        const bool stored = payee == QLatin1String("REGISTRATO");
        const bool fitsTheField = EuroText(cents).size() <= w_->IMPORTO->typingLimit();

        // Typed with real keys, left for the payee.
        mainInFront();
        if (!typed.isEmpty()) {
            w_->IMPORTO->setText(QString());
            w_->CENTES->setText(QString());
            click(w_->IMPORTO);
            QTRY_COMPARE(QApplication::focusWidget(), w_->IMPORTO);
            KeyRoad::Type(typed);
            while (QApplication::focusWidget() != w_->INTEST1) {
                KeyRoad::Key(QStringLiteral("Tab"));
                QTest::qWait(100);
                QVERIFY(QApplication::focusWidget() == w_->INTEST1 ||
                        QApplication::focusWidget() == w_->CENTES);
            }
            expectFields(cents);
            QCOMPARE(notices(), QStringList());
        }

        // Pasted into the euro with Shift+Insert.
        w_->IMPORTO->setText(QStringLiteral("7"));
        w_->CENTES->setText(QStringLiteral("00"));
        click(w_->IMPORTO);
        QTRY_COMPARE(QApplication::focusWidget(), w_->IMPORTO);
        w_->IMPORTO->selectAll();
        QGuiApplication::clipboard()->setText(text);
        if (!fitsTheField)
            Dialogs::queueAnswer(DialogAnswer::Ok);
        KeyRoad::Key(QStringLiteral("shift+Insert"));
        if (fitsTheField) {
            QTRY_COMPARE(SlipCents(w_->IMPORTO->text(), w_->CENTES->text()), cents);
            expectFields(cents);
            QCOMPARE(notices(), QStringList());
        } else {
            QTRY_COMPARE(notices().size(), 1);
            QVERIFY2(notices().front().contains(QStringLiteral("supera i 99.999,99 euro")),
                     qPrintable(notices().front()));
            QCOMPARE(w_->IMPORTO->text(), QStringLiteral("7"));
        }

        // Imported from a file: the preview shows the cents, the register
        // stores them.
        chosen_ = app().path(QStringLiteral("soci.csv"));
        const QString importedPayee = stored ? QStringLiteral("IMPORTATO") : payee;
        const QByteArray amountColumns =
            stored ? StoredEuro + ";" + StoredCents + ";" : ";;" + text.toUtf8();
        WriteBytes(chosen_, "Intestato a 1;Euro;Centesimi;Importo\r\n" + importedPayee.toUtf8() +
                                ";" + amountColumns + "\r\n");
        registerInFront();
        WhenModal<ImportPreviewDialog>([&](ImportPreviewDialog* preview) {
            QAbstractItemModel* rows = Named<QTableView>(*preview, "RigheView")->model();
            QCOMPARE(rows->rowCount(), 1);
            QString euro;
            QString centsShown;
            for (int c = ImportPreviewModel::FirstField; c < rows->columnCount(); ++c) {
                const SlipField field = ImportPreviewModel::fieldOfColumn(c);
                if (field == SlipField::IMPORTO)
                    euro = rows->index(0, c).data().toString();
                if (field == SlipField::CENTES)
                    centsShown = rows->index(0, c).data().toString();
            }
            QCOMPARE(SlipCents(euro, centsShown), cents);
            const QString problems = rows->index(0, ImportPreviewModel::Problemi).data().toString();
            if (stored) // a spreadsheet may have dropped a zero: said, not hidden
                QVERIFY2(problems.contains(QStringLiteral("Centesimi «5» di una cifra")),
                         qPrintable(problems));
            Named<QPushButton>(*preview, "TutteBtn")->click();
            Named<QPushButton>(*preview, "ImportaBtn")->click();
        });
        Dialogs::queueAnswer(DialogAnswer::Ok); // add one slip?
        Dialogs::queueAnswer(DialogAnswer::Ok); // added
        Named<QPushButton>(*r_, "ImportaBtn")->click();
        const QByteArray bytes = BytesOf(registerPath());
        const qint64 imported = bytes.size() / Size - 1;
        QVERIFY(imported >= 1);
        const QByteArray slip = RecordAt(bytes, int(imported));
        QCOMPARE(Stored(slip, "INTEST1"), importedPayee.toLatin1());
        QCOMPARE(
            SlipCents(Stored(slip, "IMPORTO").toStdString(), Stored(slip, "CENTES").toStdString()),
            cents);
        QCOMPARE(Stored(slip, "CENTES").size(), 2);
        const qint64 record = stored ? 0 : imported;

        // Found by the filter with both bounds the text itself; its line and
        // the total show the same amount.
        Named<QLineEdit>(*r_, "FiltroEdit")->setText(payee);
        Named<QLineEdit>(*r_, "ImportoDa")->setText(text);
        Named<QLineEdit>(*r_, "ImportoA")->setText(text);
        QTRY_COMPARE(r_->shownRecords(), std::vector<qint64>{record});
        const QString line = r_->table()->model()->index(0, 2).data().toString();
        QCOMPARE(ReadItalianAmount(line).cents.value_or(-1), cents);
        const QString total = Named<QLabel>(*r_, "RiepilogoLabel")->text();
        QVERIFY2(total.endsWith(QStringLiteral("totale \u20ac ") + line), qPrintable(total));

        // Exported: the CSV file and the workbook, read back.
        chosen_ = app().path(QStringLiteral("riga.csv"));
        QFile::remove(chosen_);
        Dialogs::queueAnswer(DialogAnswer::Ok); // what was written
        Named<QPushButton>(*r_, "EsportaBtn")->click();
        QHash<QString, QString> row = FirstRow(chosen_, u';');
        QCOMPARE(
            SlipCents(row.value(QStringLiteral("Euro")), row.value(QStringLiteral("Centesimi"))),
            cents);
        QCOMPARE(row.value(QStringLiteral("Centesimi")).size(), 2);
        // The words as the register keeps them: their first 45 characters.
        const QString words = row.value(QStringLiteral("Importo in lettere"));
        QVERIFY2(words.endsWith(WordsEnd(cents)) || words.size() == WordsKept, qPrintable(words));
        if (!QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty()) {
            const QString book = app().path(QStringLiteral("riga.xlsx"));
            chosen_ = book;
            QFile::remove(book);
            Dialogs::queueAnswer(DialogAnswer::Ok);
            Named<QPushButton>(*r_, "EsportaExcelBtn")->click();
            const QString read = app().path(QStringLiteral("riletta.csv"));
            QFile::remove(read);
            QCOMPARE(QProcess::execute(QStringLiteral("ssconvert"), {book, read}), 0);
            row = FirstRow(read, u',');
            QCOMPARE(SlipCents(row.value(QStringLiteral("Euro")),
                               row.value(QStringLiteral("Centesimi"))),
                     cents);
            QCOMPARE(row.value(QStringLiteral("Centesimi")).size(), 2);
            // The number cell, as Gnumeric writes it: "1234.56".
            bool number = false;
            const double euro = row.value(QStringLiteral("Importo")).toDouble(&number);
            QVERIFY2(number, qPrintable(row.value(QStringLiteral("Importo"))));
            QCOMPARE(qRound64(euro * 100), cents);
        }

        // Printed in a batch from the register window.
        chooseTheRowShown();
        Dialogs::queueAnswer(DialogAnswer::Ok); // the forms in the printer
        QTest::mouseClick(w_->StampaSelBtn, Qt::LeftButton);
        expectPrinted(cents);

        // Opened in the main window and printed alone.
        Named<QPushButton>(*r_, "ApriBtn")->click();
        QTRY_COMPARE(w_->INTEST1->text(), payee);
        expectFields(cents);
        w_->StampaBtn->click();
        QTRY_VERIFY(QFile::exists(jobFile()));
        expectPrinted(cents);

        Named<QLineEdit>(*r_, "FiltroEdit")->clear();
        Named<QLineEdit>(*r_, "ImportoDa")->clear();
        Named<QLineEdit>(*r_, "ImportoA")->clear();
    }
};

QTEST_MAIN(TestOneAmount)
#include "tst_oneamount.moc"
