// The spreadsheet road as an office takes it: an export opened and saved
// again by LibreOffice, an Excel workbook read back by Gnumeric, LibreOffice
// and openpyxl. Each part skips where its program is not installed;
// LibreOffice starts twice, on a profile of its own.
#include "amount/WordsField.h"
#include "exchange/CsvText.h"
#include "exchange/ImportPlan.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipCsvWriter.h"
#include "exchange/SlipExport.h"
#include "exchange/SlipXlsx.h"
#include "history/SlipDatesIndex.h"
#include "history/SlipHistory.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "support/OpenpyxlPython.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/SavedSlip.h"
#include "support/TestFiles.h"

namespace {

// ESEG1 ESEG2 INTEST1 INTEST2 VIA CAP LOCAL CCNR IMPORTO CENTES CAUSAL1 CAUSAL2:
// leading zeros a spreadsheet drops, texts it would run as formulas, a comma.
const QList<QStringList> Slips = {
    {"@SOMMA(1)", "-5 PERSONE", "COMUNE DI CITTÀ", "", "Via Po, 12", "00100", "ROMA", "00123456",
     "25", "05", "=1+1", "+39 06 123"},
    {"ROSSI, MARIO", "", "'=GIÀ", "ENTE", "P.ZZA DUOMO 1", "20121", "MILANO", "1234", "1234", "50",
     "TARI 2026", ""},
    {"BIANCHI", "", "ASSOCIAZIONE", "", "", "07100", "SASSARI", "000012", "0", "07", "QUOTA", ""},
    {"VERDI", "", "CONSORZIO", "", "", "00010", "ROMA", "0012345678", "999999", "99", "", ""},
    {"NERI", "", "CONDOMINIO", "", "", "39100", "BOLZANO", "9876543210", "100", "00", "", ""},
};

bool Run(const QString& program, const QStringList& arguments, int timeout = 60000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        qWarning() << program << "did not finish";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << process.readAll();
        return false;
    }
    return true;
}

} // namespace

class TestSpreadsheetClients : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString register_;
    SlipDatesIndex dates_;
    std::vector<qint64> records_;

    // LibreOffice converts the files at `inputs`, read through `filter` when
    // given, into `outdir`, on a profile of its own.
    bool libreOffice(const QStringList& inputs, const QString& filter, const QString& to,
                     const QString& outdir)
    {
        QStringList arguments{QStringLiteral("-env:UserInstallation=file://%1")
                                  .arg(dir_.filePath(QStringLiteral("profile"))),
                              "--headless", "--norestore"};
        if (!filter.isEmpty())
            arguments << QStringLiteral("--infilter=%1").arg(filter);
        arguments << "--convert-to" << to << "--outdir" << outdir << inputs;
        return Run(QStringLiteral("soffice"), arguments, 120000);
    }

    QString exportXlsx()
    {
        const QString path = dir_.filePath(QStringLiteral("bollettini.xlsx"));
        if (QFile::exists(path))
            return path;
        RegisterReader reader(register_);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        ExportSlipsXlsx(reader, records_, &dates_, out);
        return path;
    }

    // The local minute of a date of the history, as a spreadsheet shows it.
    static QString minute(qint64 seconds)
    {
        return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        register_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        QList<SlipRecord> saved;
        {
            SlipFile file(register_);
            file.OpenSlipFile();
            for (qsizetype i = 0; i < Slips.size(); ++i) {
                file.CurrentSlip = SavedSlip(i, Slips[i]);
                file.WriteSlip(i);
                saved.append(file.CurrentSlip);
                records_.push_back(i);
            }
        }
        SlipHistory history(register_);
        QVERIFY(history.recordImport(0, saved, QStringLiteral("prova.csv")));
        QVERIFY(history.recordPrint(1, &saved[1], QStringLiteral("Ufficio"), 1, PrintKind::Stampa));
        QVERIFY(dates_.load(history));
    }

    // Saved again by LibreOffice with semicolons, the export loses the
    // zeros of accounts, CAPs and cents; the import puts them back, finds
    // every slip already in the register, and gives each text back as it
    // was, the ones that begin like a formula too.
    void csvSavedAgainByLibreOfficeAddsNone()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice is not installed");
        const QString csv = dir_.filePath(QStringLiteral("bollettini.csv"));
        {
            RegisterReader reader(register_);
            QFile out(csv);
            QVERIFY(out.open(QIODevice::WriteOnly));
            ExportSlips(reader, records_, &dates_, out);
        }
        const QString saved = dir_.filePath(QStringLiteral("libreoffice"));
        // Split on semicolons and on commas, as the first import offers;
        // saved again with semicolons, in UTF-8.
        QVERIFY(libreOffice({csv}, QStringLiteral("CSV:59/44,34,76,1"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), saved));
        const QByteArray bytes = BytesOf(saved + QStringLiteral("/bollettini.csv"));
        QVERIFY2(!bytes.contains("00123456") && !bytes.contains(";00100;"),
                 "LibreOffice kept the leading zeros: the file shows nothing");
        QVERIFY2(!bytes.contains(";2;"), "a formula ran");

        ImportPlan plan = PlanImport(bytes);
        QCOMPARE(plan.rows.size(), Slips.size());
        RegisterReader reader(register_);
        RestoreLostZeros(plan, reader);
        MarkSlipsInRegister(plan, reader);
        SlipRecord slip;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            const ImportRow& row = plan.rows[i];
            QVERIFY(reader.read(i, slip));
            for (SlipField field : SlipFieldsInCopyOrder())
                QCOMPARE(row.record.text(field), slip.text(field));
            QCOMPARE(row.sameAs, qint64(i));
        }
    }

    // The workbook read back by openpyxl: texts as text cells with every
    // zero, the dates as dates, the amount as a number in euro, the header
    // bold, kept in view and filtering, the columns wide enough.
    void workbookCellsAsOpenpyxlReadsThem()
    {
        const QString python = OpenpyxlPython();
        if (python.isEmpty())
            QSKIP("python3-openpyxl is not installed");
        const QString xlsx = exportXlsx();
        QVERIFY(!xlsx.isEmpty());
        const char* script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = [[{"v": c.value.strftime("%d/%m/%Y %H:%M") if hasattr(c.value, "strftime") else c.value,
           "t": c.data_type, "date": c.is_date, "f": c.number_format} for c in row]
         for row in ws.iter_rows()]
widths = {k: d.width for k, d in ws.column_dimensions.items()}
print(json.dumps({"cells": cells, "freeze": ws.freeze_panes, "filter": ws.auto_filter.ref,
                  "bold": all(c.font.b for c in ws[1]), "widths": widths}))
)";
        QProcess process;
        process.start(python, {"-c", QString::fromLatin1(script), xlsx});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonObject book = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const QJsonArray rows = book.value("cells").toArray();
        QCOMPARE(rows.size(), Slips.size() + 1);
        QCOMPARE(book.value("freeze").toString(), QStringLiteral("A2"));
        QCOMPARE(book.value("filter").toString(), QStringLiteral("A1:Q%1").arg(Slips.size() + 1));
        QVERIFY(book.value("bold").toBool());
        const QJsonArray header = rows[0].toArray();
        QCOMPARE(header[1].toObject().value("v").toString(), QStringLiteral("Conto"));
        QCOMPARE(header[16].toObject().value("v").toString(), QStringLiteral("Importo"));

        RegisterReader reader(register_);
        SlipRecord slip;
        for (qsizetype i = 0; i < Slips.size(); ++i) {
            const QJsonArray row = rows[i + 1].toArray();
            QVERIFY(reader.read(i, slip));
            const auto texts = ExportedTexts(slip);
            for (int c = 1; c < int(texts.size()); ++c) {
                const QJsonObject cell = row[c].toObject();
                if (texts[std::size_t(c)].isEmpty())
                    continue;
                QCOMPARE(cell.value("t").toString(), QStringLiteral("s"));
                QCOMPARE(cell.value("v").toString(), texts[std::size_t(c)]);
            }
            const QJsonObject savedAt = row[int(SlipColumn::SalvatoIl)].toObject();
            QVERIFY(savedAt.value("date").toBool());
            QCOMPARE(savedAt.value("v").toString(), minute(dates_.savedAt(i)));
            const QJsonObject printed = row[int(SlipColumn::UltimaStampa)].toObject();
            if (i == 1) {
                QVERIFY(printed.value("date").toBool());
                QCOMPARE(printed.value("v").toString(), minute(dates_.printedAt(i)));
            } else {
                QVERIFY(printed.value("v").isNull());
            }
            const QJsonObject amount = row[ExportedColumnCount].toObject();
            QCOMPARE(amount.value("t").toString(), QStringLiteral("n"));
            QCOMPARE(amount.value("v").toDouble(),
                     Slips[i][8].toDouble() + Slips[i][9].toDouble() / 100);
            QVERIFY2(amount.value("f").toString().contains(QChar(0x20AC)),
                     qPrintable(amount.value("f").toString()));
        }
        const QJsonObject widths = book.value("widths").toObject();
        QVERIFY(widths.value("F").toDouble() >= 34); // Intestato a 1
        QVERIFY(widths.value("O").toDouble() >= 16); // Salvato il
    }

    // A workbook that holds deleted slips marks them in a last column
    // Cancellato; a slip stored with one cent digit shows the tens.
    void workbookMarksDeletedSlips()
    {
        const QString python = OpenpyxlPython();
        if (python.isEmpty())
            QSKIP("python3-openpyxl is not installed");
        const QString path = dir_.filePath(QStringLiteral("cancellati.dati"));
        {
            SlipFile file(path);
            file.OpenSlipFile();
            file.CurrentSlip = SavedSlip(0, {"ROSSI", "", "ENTE", "", "", "", "", "1", "25", "5"});
            file.WriteSlip(0);
            file.CurrentSlip =
                SavedSlip(1, {"BIANCHI", "", "ENTE", "", "", "", "", "2", "7", "00"});
            file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
            file.WriteSlip(1);
        }
        const QString xlsx = dir_.filePath(QStringLiteral("cancellati.xlsx"));
        {
            RegisterReader reader(path);
            QFile out(xlsx);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(ExportSlipsXlsx(reader, {0, 1}, nullptr, out, {}, true), 2);
        }
        const char* script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({"rows": [[c.value for c in row] for row in ws.iter_rows()],
                  "filter": ws.auto_filter.ref}))
)";
        QProcess process;
        process.start(python, {"-c", QString::fromLatin1(script), xlsx});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonObject book = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const QJsonArray rows = book.value("rows").toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(book.value("filter").toString(), QStringLiteral("A1:R3"));
        QCOMPARE(rows[0].toArray()[17].toString(), QStringLiteral("Cancellato"));
        QVERIFY(rows[1].toArray()[17].isNull());
        QCOMPARE(rows[2].toArray()[17].toString(), QStringLiteral("sì"));
        QCOMPARE(rows[1].toArray()[int(SlipColumn::Centesimi)].toString(), QStringLiteral("50"));
        QCOMPARE(rows[1].toArray()[int(SlipColumn::ImportoInLettere)].toString(),
                 QStringLiteral("#VENTICINQUE/50#"));
    }

    // Gnumeric and LibreOffice open the workbook with every leading zero and
    // date as written: their CSV of it holds the same texts.
    void workbookOpensInGnumericAndLibreOffice_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("ssconvert") << QStringLiteral("ssconvert");
        QTest::newRow("LibreOffice") << QStringLiteral("soffice");
    }
    void workbookOpensInGnumericAndLibreOffice()
    {
        QFETCH(QString, program);
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP("not installed");
        const QString xlsx = exportXlsx();
        QVERIFY(!xlsx.isEmpty());
        QString csv;
        if (program == QLatin1String("ssconvert")) {
            csv = dir_.filePath(QStringLiteral("gnumeric.csv"));
            QVERIFY(Run(program, {xlsx, csv}));
        } else {
            const QString outdir = dir_.filePath(QStringLiteral("xlsx-libreoffice"));
            QVERIFY(libreOffice({xlsx}, QString(),
                                QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
                                outdir));
            csv = outdir + QStringLiteral("/bollettini.csv");
        }
        // The CSV of either is read back by the import: the same slips, no
        // zero to put back. Their CSV guards no formula, so a text that
        // began with an apostrophe before one loses it, as one typed so
        // into a cell would.
        const ImportPlan plan = PlanImport(BytesOf(csv));
        QCOMPARE(plan.rows.size(), Slips.size());
        RegisterReader reader(register_);
        SlipRecord slip;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            QVERIFY(reader.read(i, slip));
            for (SlipField field : SlipFieldsInCopyOrder())
                QCOMPARE(plan.rows[i].record.text(field), WithoutFormulaGuard(slip.text(field)));
            // The Importo the program wrote agrees with Euro and Centesimi.
            QVERIFY2(!plan.rows[i].hasProblems(),
                     qPrintable(plan.rows[i].problems.join(QLatin1Char('\n'))));
        }
        // A date cell, in the program's own way of writing one.
        const QString text = QString::fromUtf8(BytesOf(csv));
        const QDateTime saved = QDateTime::fromSecsSinceEpoch(dates_.savedAt(0));
        QVERIFY2(text.contains(minute(dates_.savedAt(0))) ||
                     text.contains(saved.toString(QStringLiteral("yyyy/MM/dd HH:mm"))),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetClients)
#include "tst_spreadsheet_clients.moc"
