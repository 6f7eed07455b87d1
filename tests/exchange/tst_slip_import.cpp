#include "amount/WordsField.h"
#include "exchange/CsvText.h"
#include "exchange/ImportPlan.h"
#include "exchange/LostZeros.h"
#include "exchange/SlipCsvWriter.h"
#include "exchange/SlipImport.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "support/SlipPattern.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/TestFiles.h"

namespace {

QByteArray csvOf(int rows)
{
    QByteArray csv = "Intestato a 1;Causale 1;Importo\r\n";
    for (int i = 0; i < rows; ++i)
        csv += "PAYEE " + QByteArray::number(i) + ";RATA " + QByteArray::number(i) + ";" +
               QByteArray::number(10 + i) + ",50\r\n";
    return csv;
}

QList<qint32> unmarked(const ImportPlan& plan)
{
    QList<qint32> rows;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        if (!plan.rows.hasProblems(i))
            rows.append(i);
    }
    return rows;
}

SlipRecord recordAt(const QByteArray& file, qint64 index)
{
    SlipRecord record;
    std::copy_n(file.constData() + index * SlipRecordSize, SlipRecordSize, record.bytes.data());
    return record;
}

} // namespace

class TestSlipImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        QFile::remove(path_);
    }

    void rowsAreNumberedAsSaveNumbersThem()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        for (qint64 i = 0; i < 2; ++i) {
            file.CurrentSlip = patternSlip(i);
            file.WriteSlip(i);
        }
        const ImportPlan plan = PlanImport(csvOf(5));
        QList<qint64> batches;
        const ImportOutcome outcome = AppendImportedSlips(
            file, plan.rows, unmarked(plan),
            [&](qint64 first, const QList<SlipRecord>& batch) { batches << first << batch.size(); },
            {}, 2, 2);
        file.CloseSlipFile();
        QCOMPARE(outcome.added, 5);
        QCOMPARE(outcome.firstIndex, 2);
        QCOMPARE(outcome.nextLine, 0);
        QCOMPARE(batches, (QList<qint64>{2, 2, 4, 2, 6, 1}));

        const QByteArray bytes = BytesOf(path_);
        QCOMPARE(bytes.size(), 7 * SlipRecordSize);
        for (qint64 i = 2; i < 7; ++i) {
            const SlipRecord slip = recordAt(bytes, i);
            QCOMPARE(slip.text(SlipField::STATO), QStringLiteral(" "));
            QCOMPARE(slip.text(SlipField::NUMERO), QString::number(i));
            QCOMPARE(slip.text(SlipField::INTEST1), QStringLiteral("PAYEE %1").arg(i - 2));
            QCOMPARE(slip.text(SlipField::IMPORTO), QString::number(10 + i - 2));
            QCOMPARE(slip.text(SlipField::IMPLETT),
                     WordsFieldTextOrEmpty(QString::number(10 + i - 2), QStringLiteral("50")));
        }
    }

    // The history is told the records as they went to the disk, a slip
    // marked deleted in the sheet included.
    void recordsHandedOnAreThoseWritten()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        file.CurrentSlip = patternSlip(0);
        file.WriteSlip(0);
        const SlipRecord inHand = file.CurrentSlip;
        const ImportPlan plan =
            PlanImport("Intestato a 1;Importo;Cancellato\r\nVIVO;1,00;no\r\nANNULLATO;2,00;sì\r\n");
        QList<SlipRecord> told;
        const ImportOutcome outcome = AppendImportedSlips(
            file, plan.rows, unmarked(plan), [&](qint64 first, const QList<SlipRecord>& written) {
                QCOMPARE(first, 1);
                told += written;
            });
        QCOMPARE(outcome.added, 2);
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(inHand)); // the slip in hand stays
        file.CloseSlipFile();
        const QByteArray bytes = BytesOf(path_);
        QCOMPARE(told.size(), 2);
        for (qint64 k = 0; k < 2; ++k)
            QCOMPARE(bytesOf(told[k]), bytesOf(recordAt(bytes, 1 + k)));
        QVERIFY(!told[0].isDeleted());
        QVERIFY(told[1].isDeleted());
    }

#ifndef _WIN32
    // A full disk halfway: the slips added are whole and counted, the message
    // says where to go on, and importing the same file again adds each row once.
    void failureHalfwayThenTheSameFileAgain()
    {
        const QByteArray csv = csvOf(10);
        {
            SlipFile file(path_);
            file.OpenSlipFile();
            const ImportPlan plan = PlanImport(csv);
            ImportOutcome outcome;
            {
                LoweredLimit limit(RLIMIT_FSIZE, 5 * SlipRecordSize + 100);
                QVERIFY(limit.ok());
                outcome = AppendImportedSlips(file, plan.rows, unmarked(plan), {}, {}, 3);
            }
            QVERIFY(outcome.failed);
            QCOMPARE(outcome.added, 5);
            QCOMPARE(outcome.nextLine, 7); // the sixth row, after the header
            const QString message = ImportFailureMessage(outcome);
            QVERIFY2(message.contains(QStringLiteral("5 bollettini, dal N. 0 al N. 4")),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("riga 7")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("il disco è pieno; liberate spazio")),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("(Disk full)")), qPrintable(message));
            file.CloseSlipFile();
        }
        // the torn sixth record is past the last whole one: five slips count
        QCOMPARE(BytesOf(path_).size() / SlipRecordSize, 5);

        SlipFile file(path_);
        file.OpenSlipFile();
        ImportPlan again = PlanImport(csv);
        RegisterReader reader(path_);
        MarkSlipsInRegister(again, reader);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(again.rows[i].sameAs, i < 5 ? qint64(i) : qint64(-1));
        const ImportOutcome rest = AppendImportedSlips(file, again.rows, unmarked(again));
        QVERIFY(!rest.failed);
        QCOMPARE(rest.added, 5);
        QCOMPARE(rest.firstIndex, 5);
        file.CloseSlipFile();

        const QByteArray bytes = BytesOf(path_);
        QCOMPARE(bytes.size(), 10 * SlipRecordSize);
        for (qint64 i = 0; i < 10; ++i) {
            QCOMPARE(recordAt(bytes, i).text(SlipField::NUMERO), QString::number(i));
            QCOMPARE(recordAt(bytes, i).text(SlipField::INTEST1),
                     QStringLiteral("PAYEE %1").arg(i));
        }
    }
#endif

    // The register holds a million slips, as many as six-digit numbers
    // count: the message says so, and sends nobody to import the same file
    // again, which would stop at the same place.
    void registerFullHalfway()
    {
        {
            QFile sparse(path_);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize((SlipFile::MaxRecords - 2) * SlipRecordSize));
        }
        SlipFile file(path_);
        file.OpenSlipFile();
        const ImportPlan plan = PlanImport(csvOf(5));
        const ImportOutcome outcome = AppendImportedSlips(file, plan.rows, unmarked(plan));
        file.CloseSlipFile();
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.added, 2);
        QCOMPARE(outcome.lastIndex, SlipFile::MaxRecords - 1);
        QCOMPARE(outcome.nextLine, 4);
        const QString message = ImportFailureMessage(outcome);
        QVERIFY2(message.contains(QStringLiteral("Il registro è pieno")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("dalla riga 4")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("importate di nuovo")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Disk full")), qPrintable(message));
        QFile::remove(path_);
    }

    void stopAfterABatch()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        const ImportPlan plan = PlanImport(csvOf(7));
        const ImportOutcome outcome = AppendImportedSlips(
            file, plan.rows, unmarked(plan), {}, [](qint64) { return false; }, 3);
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.added, 3);
        QCOMPARE(outcome.nextLine, 5);
        QCOMPARE(file.SlipCount(), 3);
    }

    // Two members paying the same from one account give two equal rows: after a
    // failure that added one, the same file again adds the other.
    void equalRowsAreAddedOnceEach()
    {
        QByteArray csv = "Intestato a 1;Importo\r\n";
        for (int i = 0; i < 3; ++i)
            csv += "CIRCOLO;10,00\r\n";
        SlipFile file(path_);
        file.OpenSlipFile();
        const ImportPlan plan = PlanImport(csv);
        AppendImportedSlips(file, plan.rows, unmarked(plan).first(1));
        ImportPlan again = PlanImport(csv);
        RegisterReader reader(path_);
        MarkSlipsInRegister(again, reader);
        QCOMPARE(again.rows[0].sameAs, 0);
        QCOMPARE(again.rows[1].sameAs, -1);
        QCOMPARE(again.rows[2].sameAs, -1);
        QCOMPARE(AppendImportedSlips(file, again.rows, unmarked(again)).added, 2);
        QCOMPARE(file.SlipCount(), 3);
    }

    void deletedSlipsAreNotTheSame()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        const ImportPlan plan = PlanImport(csvOf(2));
        AppendImportedSlips(file, plan.rows, unmarked(plan));
        file.ReadSlip(0);
        file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        file.WriteSlip(0);
        ImportPlan again = PlanImport(csvOf(2));
        RegisterReader reader(path_);
        MarkSlipsInRegister(again, reader);
        QCOMPARE(again.rows[0].sameAs, -1);
        QCOMPARE(again.rows[1].sameAs, 1);
    }

    // A spreadsheet drops the zeros in front of an account and of cents: an
    // account the register holds with zeros gets them back (not one that two
    // accounts could give), and cents that make the row a slip of the
    // register as 0 and the digit are read so; each is marked.
    void zerosPutBackFromTheRegister()
    {
        {
            const ImportPlan slips =
                PlanImport("Intestato a 1;Conto;Euro;Centesimi\r\n"
                           "ENTE;00123456;25;05\r\nA;0777;1;00\r\nB;00777;1;00\r\nC;5555;1;00\r\n");
            SlipFile file(path_);
            file.OpenSlipFile();
            QCOMPARE(AppendImportedSlips(file, slips.rows, unmarked(slips)).added, 4);
        }
        ImportPlan plan = PlanImport("Intestato a 1;Conto;Euro;Centesimi\r\n"
                                     "ENTE;123456;25;5\r\n"  // the first slip, as saved again
                                     "ALTRO;123456;25;5\r\n" // the account, other cents
                                     "D;777;1;00\r\n"        // two accounts could be it
                                     "C;5555;1;00\r\n");     // as it stands
        RegisterReader reader(path_);
        RestoreLostZeros(plan, reader);
        MarkSlipsInRegister(plan, reader);
        const auto text = [&](int row, SlipField field) {
            return plan.rows[row].record.text(field);
        };
        QCOMPARE(text(0, SlipField::CCNR), QStringLiteral("00123456"));
        QCOMPARE(text(0, SlipField::CENTES), QStringLiteral("05"));
        QCOMPARE(plan.rows[0].sameAs, 0);
        QVERIFY(plan.rows[0].problemFields.contains(SlipField::CCNR));
        QVERIFY(plan.rows[0].problems.join(' ').contains(QStringLiteral("N. 0 del registro")));
        QCOMPARE(text(1, SlipField::CCNR), QStringLiteral("00123456"));
        QCOMPARE(text(1, SlipField::CENTES), QStringLiteral("50"));
        QCOMPARE(plan.rows[1].sameAs, -1);
        QCOMPARE(text(2, SlipField::CCNR), QStringLiteral("777"));
        QVERIFY(!plan.rows[2].hasProblems());
        QCOMPARE(plan.rows[3].sameAs, 3);
        QCOMPARE(plan.rows[3].problems, QStringList());
    }

    // A preview keeps of each row only where it lies: read again from the
    // file, every row is what its bytes say, across the blocks the file is
    // read in, with the marks the first reading gave it.
    void rowsReadAgainFromTheFile()
    {
        QByteArray csv = "Conto;Intestato a 1;Causale 1;Euro;Centesimi;CAP\n";
        int line = 2;     // of the next row
        int lastLine = 0; // of the last
        for (int i = 0; csv.size() < 3 * 1024 * 1024; ++i) {
            lastLine = line;
            QByteArray row = QByteArray::number(1000 + i) + ";PAYEE " + QByteArray::number(i);
            if (i % 997 == 0)
                row += ";\"DUE\nRIGHE\"", ++line; // a line break inside a field
            else if (i % 1009 == 0)
                row += ";" + QByteArray(70000, 'x'); // longer than a reading step
            else if (i % 1013 == 0)
                row += ";CITT\xC0"; // Windows-1252 among UTF-8 rows
            else
                row += ";CITT\xC3\x80";
            row += ";" + QByteArray::number(i % 90) + ";" + (i % 7 == 0 ? "5" : "50") + ";" +
                   (i % 11 == 0 ? "100" : "10100");
            // two rows on one line, parted by a carriage return alone
            csv += row + (i % 1500 == 0 ? "\r" : "\n");
            line += i % 1500 != 0;
        }
        const QString name = dir_.filePath(QStringLiteral("righe.csv"));
        WriteBytes(name, csv);
        const ImportPlan plan = PlanImportFile(name);
        const ImportPlan inMemory = PlanImport(csv);
        const CsvRows table = ParseCsv(csv, ';');
        QCOMPARE(plan.rows.size(), table.rows.size() - 1);
        QCOMPARE(plan.encoding, QStringLiteral("UTF-8 e Windows-1252 (righe miste)"));
        int marked = 0;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            const ImportRow row = plan.rows[i];
            QCOMPARE(row.line, table.lines[i + 1]);
            QCOMPARE(plan.rows.line(i), row.line);
            QCOMPARE(plan.rows.hasProblems(i), row.hasProblems());
            QCOMPARE(row.record.text(SlipField::INTEST1),
                     QStringLiteral("PAYEE %1").arg(i).left(InfoOf(SlipField::INTEST1).capacity));
            const ImportRow same = inMemory.rows[i];
            QCOMPARE(same.record.bytes, row.record.bytes);
            QCOMPARE(same.problems, row.problems);
            marked += row.hasProblems();
        }
        QVERIFY(marked > 0 && marked < plan.rows.size());
        QCOMPARE(plan.rows.last().line, lastLine);
    }

    // A large file is read in parts at once, each from a line end outside
    // quotes: whatever falls at a part's start, the rows, their lines,
    // marks and problems, the encoding and any error are those of a reading
    // from the start to the end.
    void partsReadAsOneFile_data()
    {
        QTest::addColumn<QByteArray>("csv");
        const QByteArray header = "Conto;Intestato a 1;Causale 1;Euro;Centesimi;CAP\n";
        QByteArray quoted = header;
        QByteArray endings = header;
        QByteArray blanks = header;
        QByteArray mixed = header;
        for (int i = 0; i < 60; ++i) {
            const QByteArray n = QByteArray::number(i);
            quoted += "10" + n + ";\"PAY\nEE \"\"" + n + "\"\"\";\"RATA;\n\n" + n + "\";" + n +
                      ";50;10100\n";
            endings += "10" + n + ";PAYEE " + n + ";RATA" + (i % 5 == 0 ? "\r" : "") + ";" + n +
                       ";5;100\n";
            blanks += (i % 4 == 0 ? "\n;;;;;\n\n" : "") + n + ";P;R;" + n + ";50;10100\n";
            mixed += n + ";CITT" + (i % 3 == 0 ? "\xC0" : "\xC3\x80") + ";R;" + n + ";50;10100\n";
        }
        QByteArray crlf = quoted;
        crlf.replace("\n", "\r\n");
        QByteArray cr = endings;
        cr.replace("\r", "").replace("\n", "\r");
        QTest::newRow("quotes and line breaks in fields") << quoted;
        QTest::newRow("two rows on a line, by a carriage return") << endings;
        QTest::newRow("carriage returns and line feeds") << crlf;
        QTest::newRow("carriage returns alone") << cr;
        QTest::newRow("blank lines and empty rows") << blanks;
        QTest::newRow("encodings mixed") << mixed;
        QTest::newRow("with a byte-order mark, no last line end")
            << "\xEF\xBB\xBF" + quoted.chopped(1);
        QTest::newRow("a quote out of place near the end")
            << quoted + "1;PAY\"EE;R;1;50;10100\n" + quoted.mid(header.size());
        QTest::newRow("a quote left open") << quoted + "1;\"PAYEE;R;1;50;10100\n";
        QTest::newRow("quotes that pair across the whole file")
            << header + "1;\"" + quoted.mid(header.size()) + "\";R;1;50;10100\n";
    }
    void partsReadAsOneFile()
    {
        QFETCH(QByteArray, csv);
        const auto planned = [&](qint64 smallest, int parts, QString* error) {
            SetSmallestImportPart(smallest, parts);
            try {
                return PlanImport(csv);
            } catch (const CsvError& e) {
                *error = e.message();
                return ImportPlan();
            }
        };
        QString wholeError;
        const ImportPlan whole = planned(qint64(1) << 40, 1, &wholeError);
        for (qint64 smallest = 7; smallest < csv.size() / 2; smallest += 29) {
            QString error;
            const ImportPlan parts = planned(smallest, 5, &error);
            QCOMPARE(error, wholeError);
            QCOMPARE(parts.rows.size(), whole.rows.size());
            QCOMPARE(parts.encoding, whole.encoding);
            QCOMPARE(parts.ignoredColumns, whole.ignoredColumns);
            for (qsizetype i = 0; i < whole.rows.size(); ++i) {
                QCOMPARE(parts.rows.line(i), whole.rows.line(i));
                QCOMPARE(parts.rows.key(i), whole.rows.key(i));
                QCOMPARE(parts.rows.hasProblems(i), whole.rows.hasProblems(i));
                QCOMPARE(parts.rows.accountMayLackZeros(i), whole.rows.accountMayLackZeros(i));
                QCOMPARE(parts.rows.centsMayLackZero(i), whole.rows.centsMayLackZero(i));
                const ImportRow a = parts.rows[i];
                const ImportRow b = whole.rows[i];
                QCOMPARE(a.record.bytes, b.record.bytes);
                QCOMPARE(a.problems, b.problems);
            }
        }
        SetSmallestImportPart(qint64(2) << 20);
        QVERIFY(whole.rows.size() > 0 || !wholeError.isEmpty());
    }

    // The file is read again as its rows are added: one written by another
    // program after the preview adds nothing, and the user is told why.
    void fileChangedAfterThePreviewAddsNothing()
    {
        const QString name = dir_.filePath(QStringLiteral("cambiato.csv"));
        WriteBytes(name, csvOf(5));
        const ImportPlan plan = PlanImportFile(name);
        QCOMPARE(plan.rows.size(), 5);
        QByteArray other = csvOf(5);
        other.replace("PAYEE 3", "ALTRO 3");
        QTest::qWait(20); // a time of its own for the file
        WriteBytes(name, other + "ALTRO;X;1,00\r\n");
        SlipFile file(path_);
        file.OpenSlipFile();
        const ImportOutcome outcome = AppendImportedSlips(file, plan.rows, unmarked(plan));
        QCOMPARE(file.SlipCount(), 0);
        file.CloseSlipFile();
        QVERIFY(outcome.failed);
        QVERIFY(outcome.fileChanged);
        QCOMPARE(outcome.added, 0);
        const QString message = ImportFailureMessage(outcome);
        QVERIFY2(message.contains(QStringLiteral("cambiato da un altro programma")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Nessun bollettino")), qPrintable(message));
    }

    // The rows another program added while the preview was open are named in
    // the message; a long list is cut, so the message stays on the screen.
    void rowsAddedMeanwhileNamed_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("named");
        QTest::newRow("one") << 1 << "1 di questi bollettini (riga 2)";
        QTest::newRow("three") << 3 << "3 di questi bollettini (righe 2, 3 e 4)";
        QTest::newRow("a whole file") << 500
                                      << "500 di questi bollettini (righe 2, 3, 4, 5, 6, 7, 8, "
                                         "9, 10, 11 e altre 490)";
    }
    void rowsAddedMeanwhileNamed()
    {
        QFETCH(int, rows);
        QFETCH(QString, named);
        QList<int> lines;
        for (int line = 2; line < rows + 2; ++line)
            lines << line;
        const QString told = AddedMeanwhileMessage(lines);
        QVERIFY2(told.contains(named), qPrintable(told));
    }
};

QTEST_GUILESS_MAIN(TestSlipImport)
#include "tst_slip_import.moc"
