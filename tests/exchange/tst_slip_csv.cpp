/*
 * Runs slips through the CSV export and the CSV import and compares texts, bytes and marked
 * problems with what is expected. A body that has a twin ending in _data runs once for each row
 * named there, and the twin's columns reach it through QFETCH or QTEST. The helpers build the
 * awkward registers, the rows formatted one by one that serve as reference, and a device that
 * fills up. The registers lie in one temporary folder, where the two long export tests share a
 * register that the first to need it writes. Time zone, export window and smallest part are
 * process-wide settings that a test changes and puts back.
 */
#include "amount/WordsField.h"
#include "exchange/CsvText.h"
#include "exchange/DateText.h"
#include "exchange/ImportPlan.h"
#include "exchange/SlipCsvWriter.h"
#include "exchange/SlipExport.h"
#include "exchange/SlipImport.h"
#include "history/SlipDatesIndex.h"
#include "history/SlipHistory.h"
#include "register/Cp1252.h"
#include "register/RegisterReader.h"
#include "register/SlipFile.h"
#include "search/RegisterParts.h"

#include <QBuffer>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <random>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

#include "support/SavedSlip.h"
#include "support/TestFiles.h"

namespace {

// ESEG1 ESEG2 INTEST1 INTEST2 VIA CAP LOCAL CCNR IMPORTO CENTES CAUSAL1 CAUSAL2
const QList<QStringList> Slips = {
    {"ROSSI MARIO", "", "COMUNE DI CITTÀ", "UFFICIO TRIBUTI", "VIA ROMA; 1", "00100", "ROMA",
     "12345678", "54454", "99", "TARI \"RATA\" 1", "ANNO 2026"},
    {" BLANK AHEAD", "TRAILING ", "ASSOCIAZIONE €URO", "", "P.ZZA DUOMO", "20121", "MILANO", "1",
     "0", "50", "riga; due", "Œuvre ‰ “virgolette”"},
    {"", "", "", "", "", "", "", "", "", "", "", ""},
    {"X", "Y", QString(34, 'I'), QString(34, 'J'), QString(23, 'V'), "99999", QString(17, 'L'),
     "9999999999", "999999", "00", QString(45, 'C'), QString(45, 'D')},
};

// A spreadsheet's "Unicode text": UTF-16, little-endian, with its mark.
QByteArray Utf16Le(const QString& text)
{
    // An encoder made without flags writes no byte order mark, so the mark FF FE is put in front
    // by hand. "A" becomes FF FE 41 00.
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
}

// Reads the record the plan would store, not the cell of the file: a text cut to its field or a
// character replaced by "?" shows here as it would end up in the register.
QString fieldText(const ImportRow& row, SlipField field)
{
    return row.record.text(field);
}

// A register of odd slips for the export: separators, quotes and accents,
// old bytes past the texts, lengths above a field's capacity, deleted
// slips; the history dates the first two thirds, prints some of them, and
// one was changed since by a program that keeps no history.
void WriteOddRegister(const QString& path, qint64 records)
{
    {
        // The inner block ends this SlipFile's life before the history and the reader below take
        // up the same path.
        SlipFile file(path);
        file.OpenSlipFile();
        for (qint64 i = 0; i < records; ++i) {
            // Record i takes sample i % 4. The steps 5, 7 and 11 below share no factor with 4 or
            // with each other, so each combination of sample and oddities turns up once in 1540
            // records, and the 3000 the callers ask for hold them all.
            SlipRecord slip = SavedSlip(i, Slips[i % Slips.size()]);
            if (i % 5 == 1) {
                // A field is a length byte followed by its text, so the first byte past the text
                // is offset + 1 + length: offset + 5 for a text of four letters.
                const int after = InfoOf(SlipField::INTEST1).offset + 1 +
                                  slip.bytes[InfoOf(SlipField::INTEST1).offset];
                // Two rounds of the four marks. The index k % 4 stays off the literal's closing
                // NUL.
                for (int k = 0; k < 8; ++k)
                    slip.bytes[std::size_t(after + k)] = std::uint8_t(";\"\xE0\n"[k % 4]);
            }
            // The length byte alone becomes 255, far above the 45 characters the longest sample
            // puts in this field. An export that trusted it would run on into the bytes that
            // follow.
            if (i % 7 == 3)
                slip.bytes[std::size_t(InfoOf(SlipField::CAUSAL2).offset)] = 0xFF;
            // An asterisk in STATO is what makes a slip read as deleted.
            if (i % 11 == 4)
                slip.setText(SlipField::STATO, QStringLiteral("*"));
            // WriteSlip takes its record from CurrentSlip, so the slip is put there first. Going
            // up from 0, each write lands just past the one before.
            file.CurrentSlip = slip;
            file.WriteSlip(i);
        }
    }
    // The history is written only now that the register is complete, because it records the slips
    // as they are read back from the file.
    SlipHistory history(path);
    RegisterReader reader(path);
    // Kept in register order from record 0, so dated[i] is record i. Both calls on the history
    // below count on that.
    QList<SlipRecord> dated;
    SlipRecord slip;
    // Multiplied before it is divided: 3000 records give 2000 dated slips, and the last 1000 stay
    // without a date.
    for (qint64 i = 0; i < records * 2 / 3; ++i) {
        // A failed QVERIFY leaves this function, not the test that called it. It needs a void
        // function, which is why nothing is returned here.
        QVERIFY(reader.read(i, slip));
        dated.append(slip);
    }
    QVERIFY(history.recordImport(0, dated, QStringLiteral("prova.csv")));
    // With 3000 records this prints slips 0, 97 and so on up to 1455, sixteen in all. Half the
    // records is less than the two thirds dated, so dated[i] exists for each of them.
    for (qint64 i = 0; i < records / 2; i += 97)
        QVERIFY(history.recordPrint(i, &dated[i], QStringLiteral("Ufficio"), 1, PrintKind::Stampa));
    // Slip 7 held sample 3 (7 % 4) when the history recorded it, and now takes sample 1 without
    // the history being told. It lies among the dated slips, so the index meets a record that
    // differs from the one it has a date for.
    SlipFile file(path);
    file.OpenSlipFile();
    file.CurrentSlip = SavedSlip(7, Slips[1]);
    file.WriteSlip(7);
}

// The rows of the slips at `records`, each formatted alone with the dates
// as the register window shows them.
QList<QByteArray> RowsOneByOne(const QString& path, const std::vector<qint64>& records,
                               const SlipDatesIndex& dates)
{
    // The slow and plain way to the same rows, used as the reference for the threaded export: one
    // reader, one slip at a time, in the order of `records`.
    RegisterReader reader(path);
    QList<QByteArray> rows;
    SlipRecord slip;
    for (qint64 index : records) {
        // An index past the register's end gives no row, so the result can be shorter than
        // `records`. The order of the rest is kept.
        if (!reader.read(index, slip))
            continue;
        // Declared anew for each slip, so that no date can be carried over from the slip before.
        QString saved;
        QString printed;
        dates.cells(index, slip, &saved, &printed);
        QByteArray row;
        SlipCsvWriter::appendRow(row, slip, saved, printed);
        rows.append(row);
    }
    return rows;
}

// A device that takes so many bytes, then fails as a full disk does.
class FillingDevice : public QIODevice
{
public:
    // Opened at once, since QIODevice refuses writes while it is closed. An export can take it as
    // it is.
    explicit FillingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    // QIODevice leaves this pure virtual, so a device that is only written to must still define
    // it. -1 is its sign for an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A write that does not fit is refused whole and uses up no room. With 100 bytes left, a
        // write of 60 leaves 40, then one of 50 fails and the 40 stay.
        if (size > room_) {
            // The text is set before the failure is returned, because the export's exception is
            // expected to carry it.
            setErrorString(QStringLiteral("Spazio esaurito sul disco"));
            return -1;
        }
        room_ -= size;
        return size;
    }

private:
    // Bytes the device will still take; it shrinks with each write accepted.
    qint64 room_;
};

} // namespace

// Qt Test calls the private slots in the order they are declared, all on one object, so files in
// dir_ outlive the test that made them. The tests keep to file names of their own, save for
// odd.dati, which two of them share on purpose, and a body run for several rows meets the files of
// its earlier runs.
class TestSlipCsv : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // The sample slips, saved one after the other from the register's start.
    static void writeSlips(SlipFile& file)
    {
        // Sample i becomes record i, which lets the tests name a slip by its place in Slips. The
        // caller must have opened the file.
        for (qsizetype i = 0; i < Slips.size(); ++i) {
            file.CurrentSlip = SavedSlip(i, Slips[i]);
            file.WriteSlip(i);
        }
    }

private slots:
    // The written form for each kind of text. Quotes come only where the text holds a separator, a
    // comma, a quote or a line break, and this step adds no apostrophe, which is the row writer's
    // work.
    void fieldQuoting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("ROSSI") << QByteArray("ROSSI");
        QTest::newRow("blanks kept") << QByteArray(" A ") << QByteArray(" A ");
        QTest::newRow("comma, which a spreadsheet's first import splits on")
            << QByteArray("A,B") << QByteArray("\"A,B\"");
        QTest::newRow("separator") << QByteArray("A;B") << QByteArray("\"A;B\"");
        // A quote inside the text is doubled and the whole is put in quotes, so the three
        // characters A"B are written as six more careful ones: quote, A, quote, quote, B, quote.
        QTest::newRow("quote") << QByteArray("A\"B") << QByteArray("\"A\"\"B\"");
        QTest::newRow("line feed") << QByteArray("A\nB") << QByteArray("\"A\nB\"");
        QTest::newRow("carriage return") << QByteArray("A\rB") << QByteArray("\"A\rB\"");
        // An empty text writes nothing at all, not a pair of quotes.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void fieldQuoting()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        QByteArray out;
        // The size is passed beside the pointer, so the text need not end in NUL.
        AppendCsvField(out, text.constData(), text.size(), ';');
        QCOMPARE(out, written);
        // and the reader gives the text back
        if (!text.isEmpty()) {
            // The line end is added here because the field writer adds none. The empty text is
            // left out: alone on its line it would be a blank line, which the import does not
            // count as a row.
            const CsvRows rows = ParseCsv(out + "\r\n", ';');
            QCOMPARE(rows.rows.size(), 1);
            QCOMPARE(rows.rows[0].value(0), text);
        }
    }

    // A text that would run as a formula is written after an apostrophe,
    // which a spreadsheet takes as the mark of a text; the import takes it
    // away again, and a text that began with apostrophes keeps them.
    void formulaTextsStayTexts_data()
    {
        // `written` is the whole cell as it stands between two separators, in UTF-8, with guard
        // and quotes where both are needed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("equals") << "=1+1" << QByteArray("'=1+1");
        QTest::newRow("plus") << "+39 06 123" << QByteArray("'+39 06 123");
        QTest::newRow("minus") << "-5" << QByteArray("'-5");
        QTest::newRow("at") << "@SOMMA(A1)" << QByteArray("'@SOMMA(A1)");
        QTest::newRow("tab") << "\tX" << QByteArray("'\tX");
        // Both protections at once: the apostrophe is put on first and the quotes go round it, so
        // that it is the first character a spreadsheet finds in the cell.
        QTest::newRow("carriage return") << "\rX" << QByteArray("\"'\rX\"");
        QTest::newRow("formula with the separator") << "=A1;B1" << QByteArray("\"'=A1;B1\"");
        // This one needs a second apostrophe. Written as it is, '=X would look like a guarded
        // formula and come back from the import as =X.
        QTest::newRow("an apostrophe before a formula") << "'=X" << QByteArray("''=X");
        // No formula sign follows the apostrophe, so the import has nothing to take away and the
        // text goes out unchanged.
        QTest::newRow("an apostrophe alone") << "'TIS" << QByteArray("'TIS");
        QTest::newRow("inside, not in front") << "A=B-C" << QByteArray("A=B-C");
        QTest::newRow("a comma") << "Via Po, 12" << QByteArray("\"Via Po, 12\"");
        // The expected bytes C3 80 are the À in UTF-8: the guard goes before the text without
        // disturbing its encoding.
        QTest::newRow("accent and formula")
            << QString::fromUtf8("=CITTÀ") << QByteArray("'=CITT\xC3\x80");
    }
    void formulaTextsStayTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        SlipRecord slip;
        slip.setText(SlipField::CAUSAL1, text);
        slip.setText(SlipField::INTEST1, QStringLiteral("ENTE"));
        QByteArray out = SlipCsvWriter::header();
        SlipCsvWriter::appendRow(out, slip, QString(), QString());
        // Two rows, the header and the slip: a carriage return inside a quoted cell must not open
        // a third.
        const CsvRows table = ParseCsv(out, ';');
        QCOMPARE(table.rows.size(), 2);
        // Causale 1 is the eighth column
        const qsizetype at = out.indexOf("\r\n") + 2;
        // The separators on both sides make this a match of the whole cell. A text guarded twice,
        // or quoted without need, would fail.
        QVERIFY2(out.mid(at).contains(";" + written + ";"), out.mid(at).constData());
        // The import reads the very bytes just written, so guard and quotes have to come off again
        // to give the first text back.
        const ImportPlan plan = PlanImport(out);
        QCOMPARE(plan.rows.size(), 1);
        QCOMPARE(fieldText(plan.rows[0], SlipField::CAUSAL1), text);
    }

    // The amount from the columns of a row: the Importo read beside Euro
    // and Centesimi, a lone cents digit as tens unless the row says 0 and
    // the digit, and what had to be chosen marked.
    void amountColumns_data()
    {
        // The cells follow the order Euro, Centesimi, Importo, words. `problem` is a piece of the
        // message expected, not all of it.
        QTest::addColumn<QByteArray>("cells"); // Euro;Centesimi;Importo;Importo in lettere
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("problem"); // empty: none
        QTest::newRow("Euro and Centesimi") << QByteArray("10;50;;") << "10"
                                            << "50"
                                            << "";
        QTest::newRow("all three agree") << QByteArray("10;50;10,50;") << "10"
                                         << "50"
                                         << "";
        // Centesimi alone say 0,50 at best and the Importo says 10,50. The Importo is stored, and
        // the row is marked because the columns differ.
        QTest::newRow("empty Euro, cents and an Importo") << QByteArray(";50;10,50;") << "10"
                                                          << "50"
                                                          << "diverso";
        // With no Importo to go by, the cents are kept and Euro stays empty; no zero is made up
        // for it.
        QTest::newRow("empty Euro with cents") << QByteArray(";50;;") << ""
                                               << "50"
                                               << "Euro vuoto";
        // 12,00 against 10,50: the Importo in the Italian form prevails over the two columns, with
        // a mark.
        QTest::newRow("they disagree") << QByteArray("12;00;10,50;") << "10"
                                       << "50"
                                       << "diverso";
        // A lone 5 is read as five tens, so 25 and 5 make 25,50, and the mark tells that a choice
        // was made.
        QTest::newRow("one digit is the tens") << QByteArray("25;5;;") << "25"
                                               << "50"
                                               << "decine";
        // Here the words hold the cents as 05, which settles the lone digit the other way: 25,05
        // and not 25,50. It is marked all the same.
        QTest::newRow("one digit, the words say 05") << QByteArray("25;5;;#VENTICINQUE/05#") << "25"
                                                     << "05"
                                                     << "in lettere";
        QTest::newRow("one digit, the Importo says 05") << QByteArray("25;5;25,05;") << "25"
                                                        << "05"
                                                        << "nell'Importo";
        // An amount of zero is stored as written, yet marked.
        QTest::newRow("zero") << QByteArray("0;00;;") << "0"
                              << "00"
                              << "0,00";
        QTest::newRow("zero as Importo") << QByteArray(";;0,00;") << "0"
                                         << "00"
                                         << "0,00";
        QTest::newRow("Importo no number") << QByteArray(";;dieci;") << ""
                                           << ""
                                           << "«dieci»";
        // A decimal point with a long tail of digits, as a binary fraction prints. Rounded to
        // cents it is 0,07, which agrees with the columns, so nothing is marked.
        QTest::newRow("a spreadsheet's number that agrees")
            << QByteArray("0;07;0.070000000000000010002;") << "0"
            << "07"
            << "";
        // Point for the decimals and comma for the thousands, the reverse of the Italian form. It
        // is accepted without a mark because Euro and Centesimi say the same 1234,50.
        QTest::newRow("a spreadsheet's number with a euro sign")
            << QByteArray("1234;50;\"1,234.50 \xE2\x82\xAC\";") << "1234"
            << "50"
            << "";
        QTest::newRow("a spreadsheet's number, one cents digit")
            << QByteArray("25;5;25.05;") << "25"
            << "05"
            << "nell'Importo";
        // The opposite of the Italian 10,50 above: when a number with a decimal point disagrees,
        // the two columns are kept and the number is only quoted in the message.
        QTest::newRow("a spreadsheet's number that disagrees") << QByteArray("25;06;25.05;") << "25"
                                                               << "06"
                                                               << "«25.05»";
        // With no columns to confirm it, a number with a decimal point is not taken as an amount:
        // both fields stay empty and the cell is quoted in the message.
        QTest::newRow("a spreadsheet's number alone") << QByteArray(";;25.05;") << ""
                                                      << ""
                                                      << "«25.05»";
        // The second character is a letter O. The cell is stored as found, so that it can be seen
        // and corrected.
        QTest::newRow("Euro no number") << QByteArray("1O;00;;") << "1O"
                                        << "00"
                                        << "Euro «1O»";
        // A row with a payee and no amount is accepted as it is, without a mark.
        QTest::newRow("no amount at all") << QByteArray(";;;") << ""
                                          << ""
                                          << "";
    }
    void amountColumns()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QString, problem);
        // The payee ENTE keeps the row from being marked as an amount that belongs to nobody, so a
        // mark can come only from the amount's own columns.
        const ImportPlan plan = PlanImport(
            "Intestato a 1;Euro;Centesimi;Importo;Importo in lettere\r\nENTE;" + cells + "\r\n");
        QCOMPARE(plan.rows.size(), 1);
        const ImportRow& row = plan.rows[0];
        QTEST(fieldText(row, SlipField::IMPORTO), "euro");
        QTEST(fieldText(row, SlipField::CENTES), "cents");
        const QString problems = row.problems.join(QLatin1Char('\n'));
        // The empty case needs its own branch: every text contains the empty one, so `contains`
        // would pass whatever the row was marked with.
        if (problem.isEmpty())
            QVERIFY2(!row.hasProblems(), qPrintable(problems));
        else
            QVERIFY2(problems.contains(problem), qPrintable(problems));
    }

    // A spreadsheet reads the CAP 00100 as the number 100.
    void capCompletedToFiveDigits_data()
    {
        // `marked` is true where zeros were added: the completed CAP is a guess about the file and
        // is shown as one.
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("marked");
        QTest::newRow("lost two zeros") << "100"
                                        << "00100" << true;
        QTest::newRow("one digit") << "7"
                                   << "00007" << true;
        QTest::newRow("four digits") << "7100"
                                     << "07100" << true;
        QTest::newRow("whole") << "00100"
                               << "00100" << false;
        // An empty CAP stays empty. Filling it up to five digits would invent 00000.
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void capCompletedToFiveDigits()
    {
        QFETCH(QString, cap);
        QFETCH(bool, marked);
        // Payee and amount are sound, so the CAP is the one cell that can mark the row.
        const ImportPlan plan =
            PlanImport("Intestato a 1;Euro;Centesimi;CAP\r\nENTE;1;00;" + cap.toUtf8() + "\r\n");
        QCOMPARE(plan.rows.size(), 1);
        QTEST(fieldText(plan.rows[0], SlipField::CAP), "stored");
        QCOMPARE(plan.rows[0].hasProblems(), marked);
        // The mark must name the CAP field itself, beyond saying that the row has some problem.
        QCOMPARE(plan.rows[0].problemFields.contains(SlipField::CAP), marked);
    }

    // Each row is read in its own encoding: one stray byte changes the
    // letters of no other row, and the rows that differ are marked.
    void encodingJudgedRowByRow_data()
    {
        // `payees` and `marked` run side by side, one entry for each row of the file after the
        // header.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QStringList>("payees");
        QTest::addColumn<QList<bool>>("marked");
        const QByteArray header = "Intestato a 1;Euro;Centesimi\r\n";
        // E8 followed by a blank is no UTF-8 sequence, so that row is read as Windows-1252, where
        // E8 is è. The two rows around it are UTF-8 and stay unmarked.
        QTest::newRow("UTF-8 with one stray byte")
            << header + "CITT\xC3\x80;1;00\r\nCAF\xE8 BAR;2;00\r\nPERCH\xC3\x89;3;00\r\n"
            << "UTF-8 e Windows-1252 (righe miste)"
            << QStringList{QString::fromUtf8("CITTÀ"), QString::fromUtf8("CAFè BAR"),
                           QString::fromUtf8("PERCHÉ")}
            << QList<bool>{false, true, false};
        // PLAIN is the same in both encodings, so it does not turn the file into a mixed one.
        QTest::newRow("Windows-1252 throughout")
            << header + "CITT\xC0;1;00\r\nPERCH\xC9;3;00\r\nPLAIN;3;00\r\n"
            << "Windows-1252"
            << QStringList{QString::fromUtf8("CITTÀ"), QString::fromUtf8("PERCHÉ"), "PLAIN"}
            << QList<bool>{false, false, false};
        // Two rows against one: the encoding of the majority counts as the file's, and the UTF-8
        // row is the one marked, though it is read correctly.
        QTest::newRow("mostly Windows-1252, one row UTF-8")
            << header + "CITT\xC0;1;00\r\nPERCH\xC9;3;00\r\nFORL\xC3\x8C;3;00\r\n"
            << "UTF-8 e Windows-1252 (righe miste)"
            << QStringList{QString::fromUtf8("CITTÀ"), QString::fromUtf8("PERCHÉ"),
                           QString::fromUtf8("FORLÌ")}
            << QList<bool>{false, false, true};
        // C3 with no continuation byte after it rules out UTF-8, and Windows-1252 has no character
        // at 81. That byte becomes "?", while C3 reads as Ã.
        QTest::newRow("a row neither UTF-8 nor Windows-1252")
            << header + "CITT\xC3\x80;1;00\r\nA\x81\xC3;2;00\r\n"
            << "UTF-8 e Windows-1252 (righe miste)"
            << QStringList{QString::fromUtf8("CITTÀ"), QString::fromUtf8("A?Ã")}
            << QList<bool>{false, true};
        // The mark at the start promises UTF-8, so a Windows-1252 row is marked even where it is
        // the only row.
        QTest::newRow("marked UTF-8 with a Windows-1252 row")
            << "\xEF\xBB\xBF" + header + "CITT\xC0;1;00\r\n"
            << "UTF-8 e Windows-1252 (righe miste)" << QStringList{QString::fromUtf8("CITTÀ")}
            << QList<bool>{true};
    }
    void encodingJudgedRowByRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, payees);
        QFETCH(QList<bool>, marked);
        const ImportPlan plan = PlanImport(file);
        QTEST(plan.encoding, "encoding");
        // Checked before the loop, which indexes the plan's rows by the payees expected.
        QCOMPARE(plan.rows.size(), payees.size());
        for (qsizetype i = 0; i < payees.size(); ++i) {
            QCOMPARE(fieldText(plan.rows[i], SlipField::INTEST1), payees[i]);
            QCOMPARE(plan.rows[i].hasProblems(), marked[i]);
            if (marked[i])
                QVERIFY(plan.rows[i].problemFields.contains(SlipField::INTEST1));
        }
    }

    void exportRowsAsASpreadsheetReadsThem()
    {
        QByteArray out = SlipCsvWriter::header();
        // Numero 7 comes from the SavedSlip and the date is passed in as text. The empty print
        // date still gets its separator, hence the line's closing semicolon.
        SlipCsvWriter::appendRow(out, SavedSlip(7, Slips[0]), QStringLiteral("01/03/2026 10:15"),
                                 QString());
        // The words of 54454 stop at QUA because the field holds 45 characters, # included, so the
        // end with the cents is lost. The rest of the slip shows quotes doubled and an address
        // quoted for its semicolon.
        const QByteArray expected =
            "\xEF\xBB\xBFNumero;Conto;Euro;Centesimi;Importo in lettere;Intestato a 1;"
            "Intestato a 2;Causale 1;Causale 2;Eseguito da 1;Eseguito da 2;Via;CAP;"
            "Localit\xC3\xA0;Salvato il;Ultima stampa\r\n"
            "7;12345678;54454;99;#CINQUANTAQUATTROMILAQUATTROCENTOCINQUANTAQUA;"
            "COMUNE DI CITT\xC3\x80;UFFICIO TRIBUTI;\"TARI \"\"RATA\"\" 1\";ANNO 2026;"
            "ROSSI MARIO;;\"VIA ROMA; 1\";00100;ROMA;01/03/2026 10:15;\r\n";
        QCOMPARE(out, expected);
    }

    // A record shortened by another program keeps old bytes past each text:
    // they are no part of the field, whatever they hold.
    void bytesPastATextAreNoPartOfIt()
    {
        // INTEST1 takes a text shorter than the sample's. The loop then puts marks just past both
        // texts, for INTEST1 at offset + 4, right behind ABC.
        SlipRecord slip = SavedSlip(1, Slips[0]);
        slip.setText(SlipField::INTEST1, QStringLiteral("ABC"));
        slip.setText(SlipField::IMPLETT, QStringLiteral("#UNO/00#"));
        for (SlipField field : {SlipField::INTEST1, SlipField::IMPLETT}) {
            const int after = InfoOf(field).offset + 1 + slip.bytes[InfoOf(field).offset];
            for (int k = 0; k < 8; ++k) // ";\"\xE0\n" again and again
                slip.bytes[std::size_t(after + k)] = std::uint8_t(";\"\xE0\n"[k % 4]);
        }
        QByteArray out;
        SlipCsvWriter::appendRow(out, slip, QString(), QString());
        // Splitting at each semicolon without regard to quotes will do here, since the cells up to
        // the sixth hold none. The address further on would split in two. A byte leaked from the
        // words would shift cell 5.
        const QList<QByteArray> cells = out.split(';');
        QCOMPARE(cells.value(4), QByteArray("#UNO/00#"));
        QCOMPARE(cells.value(5), QByteArray("ABC"));
    }

    // Rows written straight from the record's bytes read as its texts would,
    // written field by field: any byte in any field, lengths above a field's
    // capacity, quotes, formulas and accents, old bytes past the texts.
    void rowsAreTheTextsFieldByField()
    {
        // A fixed seed, so that a failure comes back on the next run with the same n.
        std::mt19937 random(20270102);
        // The characters that decide about quoting and guarding, with bytes above 7F that become
        // several bytes in UTF-8 or have no character in Windows-1252.
        const QByteArray marks("\";,\n\r'=+-@\t\x80\x81\xE0\xFF ");
        for (int n = 0; n < 3000; ++n) {
            SlipRecord slip;
            // Three kinds of record by n: odd ones take any byte, multiples of six take only the
            // marks above, the other even ones plain capitals. The capitals reach the path where
            // nothing needs changing, the marks the one where nearly everything does.
            for (std::uint8_t& b : slip.bytes)
                b = n % 2 ? std::uint8_t(random())
                          : std::uint8_t(n % 3 ? 'A' + random() % 26
                                               : marks[random() % marks.size()]);
            // After the fill, which wrote over the length bytes too. For even n the lengths run
            // from 0 to capacity + 2, 0 to 36 for a field of 34, so they fall on both sides of the
            // limit. Odd records keep a random length byte.
            for (SlipField field : SlipFieldsInCopyOrder()) {
                const SlipFieldInfo& info = InfoOf(field);
                if (n % 2 == 0)
                    slip.bytes[std::size_t(info.offset)] =
                        std::uint8_t(random() % (info.capacity + 3));
            }
            // Each fifth record goes without a date, so the empty cell is tried as well.
            const QByteArray saved = n % 5 ? QByteArray("02/01/2027 08:15") : QByteArray();
            QByteArray expected;
            // The reference goes the long way: each field as a text, then UTF-8, then the guard,
            // then the quotes. appendRow works on the record's bytes and must come to the same
            // row.
            const auto texts = ExportedTexts(slip);
            for (const QString& text : texts) {
                QByteArray utf8 = text.toUtf8();
                // Guard before quotes, as the apostrophe belongs inside them. The test for a
                // formula looks at the UTF-8 text, not at the quoted cell.
                if (RunsAsFormula(utf8.constData(), utf8.size()))
                    utf8.prepend(FormulaGuard);
                AppendCsvField(expected, utf8.constData(), utf8.size(), ';');
                expected.append(';');
            }
            // The loop left a separator after the last text, so the date follows directly. One
            // more separator opens the empty print date, which ends the row.
            expected.append(saved + ";\r\n");
            // The buffer starts with a byte of its own to show that a row is added behind what is
            // there. mid(1) takes the byte off for the comparison.
            QByteArray out("x");
            SlipCsvWriter::appendRow(out, slip, QByteArrayView(saved), QByteArrayView());
            QCOMPARE(out.mid(1), expected);
        }
    }

    // A table sorted by another column exports in the order it shows; a slip
    // gone from the register meanwhile is left out.
    void exportKeepsTheOrderShown()
    {
        const QString path = dir_.filePath(QStringLiteral("order.dati"));
        {
            SlipFile file(path);
            file.OpenSlipFile();
            writeSlips(file);
        }
        RegisterReader reader(path);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The register holds slips 0 to 3, so index 9 finds none: five asked for, four written,
        // and the return value counts the four. The null pointer stands where the dates would be.
        QCOMPARE(ExportSlips(reader, {2, 0, 3, 1, 9}, nullptr, out), 4);
        QList<QByteArray> numbers;
        // Line feeds mark the rows here because no sample holds one. mid(1) drops the header, and
        // the piece behind the last line end is empty.
        for (const QByteArray& line : out.data().split('\n').mid(1))
            if (!line.isEmpty())
                numbers.append(line.left(line.indexOf(';')));
        QCOMPARE(numbers, (QList<QByteArray>{"2", "0", "3", "1"}));
    }

    // A slip stored with one cent digit goes out as the two it means, words
    // too; deleted slips shown with the live ones are marked in Cancellato,
    // and the import gives them back deleted, adding none that the register
    // holds already, the old one-digit slip included.
    void deletedAndOneDigitSlipsGoOutAndComeBack()
    {
        const QString path = dir_.filePath(QStringLiteral("deleted.dati"));
        {
            SlipFile file(path);
            file.OpenSlipFile();
            file.CurrentSlip =
                SavedSlip(0, {"ROSSI", "", "ENTE", "", "", "", "", "1111", "25", "5"});
            // Words in the old form with a single cents digit, set over those the saved slip came
            // with, so both the cents and the words have to be put right on the way out.
            file.CurrentSlip.setText(SlipField::IMPLETT, QStringLiteral("#VENTICINQUE/5#"));
            file.WriteSlip(0);
            file.CurrentSlip =
                SavedSlip(1, {"BIANCHI", "", "ENTE", "", "", "", "", "2222", "7", "00"});
            file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
            file.WriteSlip(1);
        }
        // Taken after the block has let go of the file, to show later that the export changes what
        // it writes and not the register.
        const QByteArray before = BytesOf(path);
        RegisterReader reader(path);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The last argument asks for the Cancellato column. The {} before it is the progress
        // callback, here left empty.
        QCOMPARE(ExportSlips(reader, {0, 1}, nullptr, out, {}, true), 2);
        const QList<QByteArray> lines = out.data().split('\n');
        QVERIFY2(lines[0].trimmed().endsWith(";Cancellato"), lines[0].constData());
        // The stored 5 means five tens, so 25 and 5 go out as 25;50, and the words end in /50# to
        // match.
        QVERIFY2(lines[1].startsWith("0;1111;25;50;#VENTICINQUE/50#;"), lines[1].constData());
        // A live slip leaves Cancellato empty, so the trimmed line ends in the separator; the
        // deleted one says "sì".
        QVERIFY2(lines[1].trimmed().endsWith(";"), lines[1].constData());
        QVERIFY2(lines[2].trimmed().endsWith(";s\xC3\xAC"), lines[2].constData());
        QCOMPARE(BytesOf(path), before); // the register keeps its bytes

        // Not const: MarkSlipsInRegister writes into the rows which slip of the register each one
        // equals.
        ImportPlan plan = PlanImport(out.data());
        QCOMPARE(plan.rows.size(), 2);
        QVERIFY(!plan.rows[0].deleted);
        QVERIFY(plan.rows[1].deleted);
        QCOMPARE(fieldText(plan.rows[0], SlipField::CENTES), QStringLiteral("50"));
        MarkSlipsInRegister(plan, reader);
        // Row 0 now says 50 while the register still holds 5, yet they count as the same slip.
        // Compared byte for byte, a second import would add it again.
        QCOMPARE(plan.rows[0].sameAs, qint64(0));
        QCOMPARE(plan.rows[1].sameAs, qint64(1));

        const QString copy = dir_.filePath(QStringLiteral("deleted-copy.dati"));
        SlipFile target(copy);
        target.OpenSlipFile();
        // Both rows carry a sameAs from the first register and are added even so: the list of row
        // numbers decides what is appended, and leaving out slips already held is up to whoever
        // makes that list.
        QCOMPARE(AppendImportedSlips(target, plan.rows, {0, 1}).added, 2);
        target.ReadSlip(1);
        QVERIFY(target.CurrentSlip.isDeleted());
        target.ReadSlip(0);
        QVERIFY(!target.CurrentSlip.isDeleted());

        // Files without the column stay valid; a mark that is neither is told.
        QVERIFY(!PlanImport("Conto;Euro\r\n1;2\r\n").rows[0].hasProblems());
        // A word that is neither yes nor no leaves the slip live, and the message opens with the
        // column and the cell.
        const ImportPlan odd = PlanImport("Conto;Euro;Cancellato\r\n1;2;forse\r\n");
        QVERIFY(!odd.rows[0].deleted);
        QVERIFY2(odd.rows[0].problems.value(0).startsWith(QStringLiteral("Cancellato «forse»")),
                 qPrintable(odd.rows[0].problems.join(u'|')));
    }

    // A long export formats its rows on several threads at once: the file
    // holds the same bytes, in the same order, as rows formatted one by one,
    // whether the table shows every slip, a selection, another column's
    // order or slips gone from the register; progress counts up to the end,
    // and a stop leaves exactly the rows counted.
    void exportInPartsWritesTheSameBytes_data()
    {
        // Twelve cases: four orders with one thread and in parts, then two of them again with a
        // small window.
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("window"); // slips out of order held at once; 0: as it comes
        for (const char* shown :
             {"every slip", "a selection", "sorted by another column", "slips gone meanwhile"}) {
            QTest::addRow("one thread, %s", shown) << 1 << QString::fromLatin1(shown) << 0;
            QTest::addRow("in parts, %s", shown) << 8 << QString::fromLatin1(shown) << 0;
        }
        // The other two orders go up through the register, while the window limits slips taken out
        // of order, so only these two have use for it. At 701 slips held at once, 3000 need at
        // least five rounds.
        for (const char* shown : {"sorted by another column", "slips gone meanwhile"}) {
            QTest::addRow("one thread, %s, in windows", shown)
                << 1 << QString::fromLatin1(shown) << 701;
            QTest::addRow("in parts, %s, in windows", shown)
                << 8 << QString::fromLatin1(shown) << 701;
        }
    }
    void exportInPartsWritesTheSameBytes()
    {
        QFETCH(int, parts);
        QFETCH(QString, shown);
        QFETCH(int, window);
        if (window)
            SetExportWindowRows(window);
        // Runs on each way out, a failed check included, since the window is a setting of the
        // whole process and a small one would stay for the tests that follow.
        const auto restoreWindow = qScopeGuard([] { SetExportWindowRows(98304); });
        constexpr qint64 Records = 3000;
        const QString path = dir_.filePath(QStringLiteral("odd.dati"));
        // Written by the first case that needs it and reused by the later ones and by the test
        // that exports to a file. Both tests must keep the same Records, or the second would read
        // a register of another size.
        if (!QFile::exists(path))
            WriteOddRegister(path, Records);
        std::vector<qint64> records;
        for (qint64 i = 0; i < Records; ++i) {
            if (shown == QLatin1String("a selection") && i % 3 != 0)
                continue;
            records.push_back(i);
        }
        // Gives 0, 41, 82 and so on, then 1, 42, 83: neighbours in the table lie far apart in the
        // register. The stable sort keeps equal keys in register order, as a table sorted by a
        // column would.
        if (shown == QLatin1String("sorted by another column"))
            std::stable_sort(records.begin(), records.end(),
                             [](qint64 a, qint64 b) { return a % 41 < b % 41; });
        // From the last slip to the first, with three indexes past the end put in at places 0, 5
        // and 0. The list then starts 7000, 3000, 2999, and 3005 is at place 6.
        if (shown == QLatin1String("slips gone meanwhile")) {
            std::reverse(records.begin(), records.end());
            for (qint64 gone : {Records, Records + 5, Records + 4000})
                records.insert(records.begin() + qsizetype(gone % 1000), gone);
        }
        SlipHistory history(path);
        SlipDatesIndex dates;
        QVERIFY(dates.load(history));
        const QList<QByteArray> rows = RowsOneByOne(path, records, dates);
        // Only the three indexes past the end may be missing from the reference. Without this
        // check, slips the reader failed on would be missing unnoticed from both sides.
        QCOMPARE(rows.size(), qsizetype(records.size()) - (shown.contains("gone") ? 3 : 0));

        // one part for the whole register, or as many as the machine gives
        RegisterParts::setSmallestPart(parts == 1 ? Records * 10 : Records / 8);
        // The smallest part is 30000 slips for one thread, more than the register holds, or 375,
        // which allows eight parts at most. The guard puts the usual size back even when a check
        // fails midway.
        const auto restore = qScopeGuard([] { RegisterParts::setSmallestPart(131072); });
        RegisterReader reader(path);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // Filled without a lock, so the export must not call back from two threads at a time.
        std::vector<qint64> counted;
        const qint64 written = ExportSlips(reader, records, &dates, out, [&](qint64 done) {
            counted.push_back(done);
            return true;
        });
        QCOMPARE(written, rows.size());
        // Compared as one run of bytes: a row doubled, lost or out of place where two parts or
        // windows meet would show here.
        QCOMPARE(out.data(), SlipCsvWriter::header() + QByteArrayList(rows).join());
        // More than one call, so progress is told along the way and not just at the end. It must
        // not step back, and its last count is the number of rows written.
        QVERIFY(counted.size() > 1);
        QVERIFY(std::is_sorted(counted.begin(), counted.end()));
        QCOMPARE(counted.back(), written);

        QBuffer stopped;
        stopped.open(QIODevice::WriteOnly);
        // The callback says stop once half the rows are counted. Progress comes in steps, so the
        // export may end somewhat past the half, but not at the end.
        const qint64 half = ExportSlips(reader, records, &dates, stopped,
                                        [&](qint64 done) { return done < written / 2; });
        QVERIFY(half >= written / 2 && half < written);
        // `half` counts rows written, with slips gone from the register left out. It can therefore
        // be used on `rows`, though not on `records`.
        QCOMPARE(stopped.data(),
                 SlipCsvWriter::header() + QByteArrayList(rows.mid(0, half)).join());

        // a device that fails halfway: its text, and no thread left behind
        FillingDevice full(out.data().size() / 2);
        // The device has room for half the file, so some write in the middle is refused. The
        // export must then throw, and what it throws must carry the device's own text for the
        // user.
        try {
            ExportSlips(reader, records, &dates, full);
            QFAIL("a full disk went unnoticed");
        } catch (const std::runtime_error& failure) {
            QCOMPARE(QString::fromStdString(failure.what()), full.errorString());
        }
    }

    // To a file the export keeps room on the disk ahead of its rows: the
    // file holds the same bytes as in memory, whole or stopped, and takes
    // no more of the disk than they need.
    void exportToAFileTakesNoRoomPastItsRows_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addRow("whole") << false;
        QTest::addRow("stopped halfway") << true;
    }
    void exportToAFileTakesNoRoomPastItsRows()
    {
        QFETCH(bool, stop);
        constexpr qint64 Records = 3000;
        const QString path = dir_.filePath(QStringLiteral("odd.dati"));
        // The same register as in the test above; it is written here when this test runs alone.
        if (!QFile::exists(path))
            WriteOddRegister(path, Records);
        std::vector<qint64> records(Records);
        std::iota(records.begin(), records.end(), qint64(0));
        SlipHistory history(path);
        SlipDatesIndex dates;
        QVERIFY(dates.load(history));
        // Parts of 375 slips, small enough for 3000 slips to be shared out among several threads.
        RegisterParts::setSmallestPart(Records / 8);
        const auto restore = qScopeGuard([] { RegisterParts::setSmallestPart(131072); });
        RegisterReader reader(path);
        // Used for both exports. The counts can only be equal if progress comes at the same rows
        // for a file as for memory, since that is where a stop takes hold.
        const auto goOn = [stop](qint64 done) { return !stop || done < Records / 2; };
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        const qint64 inMemory = ExportSlips(reader, records, &dates, memory, goOn);
        const QString csv = dir_.filePath(QStringLiteral("esportati.csv"));
        QSaveFile file(csv);
        // QSaveFile writes to a temporary file and puts it in place at commit, so the bytes can be
        // read under the final name only after that. The second case replaces the file of the
        // first.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(ExportSlips(reader, records, &dates, file, goOn), inMemory);
        QVERIFY(file.commit());
        QCOMPARE(BytesOf(csv), memory.data());
#ifdef Q_OS_LINUX
        struct stat written = {};
        QCOMPARE(::stat(QFile::encodeName(csv).constData(), &written), 0);
        // st_blocks counts units of 512 bytes whatever the file system's block size. Room kept
        // ahead and not given back would show there and not in st_size. The 65536 bytes allow for
        // rounding up to whole blocks.
        QCOMPARE_LT(qint64(written.st_blocks) * 512, qint64(written.st_size) + 65536);
#endif
    }

    // Export, then import into an empty register: the same bytes, record by record.
    void roundTripGivesTheSameRecords()
    {
        const QString original = dir_.filePath(QStringLiteral("original.dati"));
        const QString copy = dir_.filePath(QStringLiteral("copy.dati"));
        {
            SlipFile file(original);
            file.OpenSlipFile();
            writeSlips(file);
            QByteArray csv = SlipCsvWriter::header();
            file.ScanSlips([&](qint64) {
                // ScanSlips puts each slip in CurrentSlip before it calls back, so the number it
                // passes is not needed.
                SlipCsvWriter::appendRow(csv, file.CurrentSlip, QString(), QString());
            });
            file.CloseSlipFile();

            const ImportPlan plan = PlanImport(csv);
            QCOMPARE(plan.encoding, QStringLiteral("UTF-8"));
            QCOMPARE(plan.rows.size(), Slips.size());
            // Grows to 0, 1, 2, 3, the size before each append being the next number: all rows, in
            // file order.
            QList<qint32> rows;
            for (const ImportRow& row : plan.rows) {
                QVERIFY2(!row.hasProblems(), qPrintable(row.problems.join(QLatin1Char('\n'))));
                rows.append(rows.size());
            }
            // The copy starts empty, so row i lands on record i as in the original. Both SlipFiles
            // end with this block, before the bytes of the two files are compared.
            SlipFile target(copy);
            target.OpenSlipFile();
            const ImportOutcome outcome = AppendImportedSlips(target, plan.rows, rows);
            QCOMPARE(outcome.added, rows.size());
            QVERIFY(!outcome.failed);
        }
        // every slip, the one with all fields empty too, byte for byte
        QCOMPARE(BytesOf(copy), BytesOf(original));
    }

    void importReadsEveryUsualForm_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("town");
        // The header is matched in UTF-8 here and the last column is the town, whose Ì takes two
        // bytes.
        QTest::newRow("semicolons, BOM, CRLF")
            << QByteArray("\xEF\xBB\xBFIntestato a 1;Euro;Centesimi;Localit\xC3\xA0\r\n"
                          "CITT\xC3\x80 SRL;12;05;FORL\xC3\x8C\r\n")
            << "UTF-8" << QString::fromUtf8("CITTÀ SRL") << "12"
            << "05" << QString::fromUtf8("FORLÌ");
        // The comma is found as the separator, while the one inside the quotes stays part of the
        // payee. The header cells in small letters and in capitals match all the same.
        QTest::newRow("commas, UTF-8 without BOM, LF")
            << QByteArray("intestato a 1,euro,centesimi,LOCALITA\n\"ROSSI, MARIO\",7,00,BRA\n")
            << "UTF-8"
            << "ROSSI, MARIO"
            << "7"
            << "00"
            << "BRA";
        // The header has an accent in Windows-1252 too, and "IntestatoA1" without blanks still
        // finds its column.
        QTest::newRow("tabs, Windows-1252")
            << QByteArray("IntestatoA1\tEURO\tCENTESIMI\tLocalit\xE0\n"
                          "CITT\xC0\t1\t10\tFORL\xCC\n")
            << "Windows-1252" << QString::fromUtf8("CITTÀ") << "1"
            << "10" << QString::fromUtf8("FORLÌ");
        QTest::newRow("tabs, UTF-16 as a spreadsheet's Unicode text")
            << Utf16Le(QString::fromUtf8(
                   "Intestato a 1\tEuro\tCentesimi\tLocalità\r\nCITTÀ\t1\t10\tFORLÌ\r\n"))
            << "UTF-16" << QString::fromUtf8("CITTÀ") << "1"
            << "10" << QString::fromUtf8("FORLÌ");
        // The point groups the thousands and the comma starts the cents: 1.234,56 is stored as
        // 1234 and 56.
        QTest::newRow("one Importo column in the Italian form")
            << QByteArray("Intestato a 1;Importo\nA;1.234,56\n") << "UTF-8"
            << "A"
            << "1234"
            << "56"
            << "";
        // One decimal in an Importo is tenths, so 0,5 gives 50 cents. No mark here, unlike a lone
        // digit in a Centesimi column, which could mean either.
        QTest::newRow("Importo with one decimal and a euro sign")
            << QByteArray("Intestato a 1;Importo\nA;\xE2\x82\xAC 0,5\n") << "UTF-8"
            << "A"
            << "0"
            << "50"
            << "";
        QTest::newRow("Importo without cents")
            << QByteArray("Intestato a 1;Importo\nA;250\n") << "UTF-8"
            << "A"
            << "250"
            << "00"
            << "";
        // The unknown column Note is passed over without a mark, and with no amount columns both
        // amount fields stay empty.
        QTest::newRow("columns missing, in another order, unknown ones")
            << QByteArray("Note;Localit\xC3\xA0;Intestato a 1\nx;PISA;B\n") << "UTF-8"
            << "B"
            << ""
            << ""
            << "PISA";
    }
    void importReadsEveryUsualForm()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        const ImportPlan plan = PlanImport(file);
        QCOMPARE(plan.encoding, encoding);
        QCOMPARE(plan.rows.size(), 1);
        const ImportRow& row = plan.rows[0];
        QVERIFY2(!row.hasProblems(), qPrintable(row.problems.join(QLatin1Char('\n'))));
        QCOMPARE(row.line, 2);
        QTEST(fieldText(row, SlipField::INTEST1), "payee");
        QTEST(fieldText(row, SlipField::IMPORTO), "euro");
        QTEST(fieldText(row, SlipField::CENTES), "cents");
        QTEST(fieldText(row, SlipField::LOCAL), "town");
        QFETCH(QString, euro);
        QFETCH(QString, cents);
        // None of these files has a column for the words, so the import makes them from the amount
        // it read. Where there is no amount the helper decides what is expected.
        QCOMPARE(fieldText(row, SlipField::IMPLETT), WordsFieldTextOrEmpty(euro, cents));
    }

    void importMarksEachProblem_data()
    {
        // The cells are Intestato a 1, Euro, Centesimi, CAP and Importo. `field` is the first
        // field marked, and `stored` what it holds afterwards.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("stored");
        const QByteArray longPayee(40, 'P');
        QTest::newRow("payee too long, cut")
            << (longPayee + ";1;00;;") << int(SlipField::INTEST1) << QString(34, 'P');
        // A cell that is no number keeps its text, so the user sees in the preview what the file
        // said.
        QTest::newRow("euro no number")
            << QByteArray("A;12a;00;;") << int(SlipField::IMPORTO) << "12a";
        QTest::newRow("cents no number")
            << QByteArray("A;1;-5;;") << int(SlipField::CENTES) << "-5";
        QTest::newRow("CAP no number")
            << QByteArray("A;1;00;2O100;") << int(SlipField::CAP) << "2O100";
        // The decimal point form with no Euro and Centesimi to confirm it: the mark goes to
        // IMPORTO, which stays empty.
        QTest::newRow("Importo no number")
            << QByteArray("A;;;;1,234.56") << int(SlipField::IMPORTO) << "";
        // The three bytes are a check mark, for which Windows-1252 has no character.
        QTest::newRow("character outside the code page")
            << QByteArray("A \xE2\x9C\x93;1;00;;") << int(SlipField::INTEST1) << "A ?";
        // The length 10 has to be given, because a QByteArray made from the bare literal would end
        // at the NUL and hold just "A". The expected text has its length for the same reason.
        QTest::newRow("NUL byte") << QByteArray("A\0B;1;00;;", 10) << int(SlipField::INTEST1)
                                  << QString::fromUtf8("A\0B", 3);
        QTest::newRow("line break in a quoted field")
            << QByteArray("\"A\nB\";1;00;;") << int(SlipField::INTEST1) << "A\nB";
    }
    void importMarksEachProblem()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, field);
        const ImportPlan plan =
            PlanImport("Intestato a 1;Euro;Centesimi;CAP;Importo\r\n" + line + "\r\n");
        QCOMPARE(plan.rows.size(), 1);
        const ImportRow& row = plan.rows[0];
        QVERIFY(row.hasProblems());
        // value(0) gives a default instead of failing on an empty list. The field travels through
        // the table as an int and is turned back here.
        QCOMPARE(row.problemFields.value(0), SlipField(field));
        QTEST(fieldText(row, SlipField(field)), "stored");
    }

    // A text holding the separator but written without quotes splits into one
    // field more than the header names: every column after it would take its
    // neighbour's text, the amount among them, and the last would be lost.
    void rowWithMoreFieldsThanTheHeader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("marked");
        // Four fields under three names: the Importo would be 12, the person paying 50, and ROSSI
        // would have no column.
        QTest::newRow("cents after an unquoted comma")
            << QByteArray("Intestato a 1,Importo,Eseguito da 1\nENTE,12,50,ROSSI\n") << true;
        QTest::newRow("reason with an unquoted semicolon")
            << QByteArray("Intestato a 1;Causale 1;Eseguito da 1\r\nCOMUNE;TARI; RATA 1;ROSSI\r\n")
            << true;
        // Two fields too many, but empty ones: nothing moved and nothing is lost, so there is no
        // mark.
        QTest::newRow("empty fields past the header, as a spreadsheet leaves them")
            << QByteArray("Intestato a 1;Importo\r\nENTE;12,50;;\r\n") << false;
        // The missing last cell counts as empty.
        QTest::newRow("fewer fields than the header")
            << QByteArray("Intestato a 1;Importo;Eseguito da 1\r\nENTE;12,50\r\n") << false;
    }
    void rowWithMoreFieldsThanTheHeader()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, marked);
        const ImportPlan plan = PlanImport(file);
        QCOMPARE(plan.rows.size(), 1);
        const ImportRow& row = plan.rows[0];
        QCOMPARE(row.hasProblems(), marked);
        if (marked)
            QVERIFY2(row.problems.join(QLatin1Char(' ')).contains(QStringLiteral("virgolette")),
                     qPrintable(row.problems.join(QLatin1Char('\n'))));
    }

    // A column of formulas copied down past the list leaves rows with an
    // amount and nothing else: each would become a slip to nobody.
    void rowWithOnlyAnAmount_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("marked");
        // The one cell filled is the Importo, with 0. An amount of zero is marked on its own
        // account as well.
        QTest::newRow("a formula's zero") << QByteArray(";0;;") << true;
        // 12,50 is a sound amount, so this row can be marked only because nothing else is filled
        // in.
        QTest::newRow("euro and cents") << QByteArray(";;12;50") << true;
        QTest::newRow("a payee") << QByteArray("ENTE;12;;") << false;
        // A text without an amount is enough for a slip and is not marked.
        QTest::newRow("a reason alone") << QByteArray(";;;;QUOTA") << false;
    }
    void rowWithOnlyAnAmount()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, marked);
        const ImportPlan plan =
            PlanImport("Intestato a 1;Importo;Euro;Centesimi;Causale 1\r\n" + line + "\r\n");
        QCOMPARE(plan.rows.size(), 1);
        QCOMPARE(plan.rows[0].hasProblems(), marked);
    }

    // Files that are no slip table bring a message that says what to do.
    void hostileFilesBringAMessage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "vuoto";
        QTest::newRow("only a BOM and blank lines")
            << QByteArray("\xEF\xBB\xBF\r\n\r\n") << "vuoto";
        QTest::newRow("quote left open")
            << QByteArray("Intestato a 1;Euro\nA;1\n\"B;2\nC;3\n") << "Riga 3: virgolette aperte";
        // A quote in the middle of a cell that did not begin with one.
        QTest::newRow("quote out of place")
            << QByteArray("Intestato a 1;Euro\nA;1\nB\"x;2\n") << "Riga 3: virgolette fuori posto";
        // The first row must name at least some slip columns; here it is already data.
        QTest::newRow("no header of slip columns")
            << QByteArray("ROSSI;12;00\nBIANCHI;3;50\n") << "intestazione";
        // Length given, since the first byte is a NUL. FF FE stands in the middle, so it is no
        // mark of UTF-16.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF\xFE\x00", 6) << "intestazione";
    }
    void hostileFilesBringAMessage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            // Only the exception matters, so the plan is dropped. If none comes, the next line
            // fails the test.
            PlanImport(file);
            QFAIL("no message");
        } catch (const CsvError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void hostileFilesBringAPreview()
    {
        // a header only: nothing to add
        QCOMPARE(PlanImport("Intestato a 1;Euro;Centesimi\r\n").rows.size(), 0);

        // a line of 10 MB: one row, its text cut as it would be stored
        QByteArray huge = "Causale 1;Euro;Centesimi\n";
        // 10,485,760 characters in one cell come down to the 45 that Causale 1 holds, with a mark
        // for the cut.
        huge += QByteArray(10 * 1024 * 1024, 'x') + ";1;00\n";
        const ImportPlan big = PlanImport(huge);
        QCOMPARE(big.rows.size(), 1);
        QVERIFY(big.rows[0].hasProblems());
        QCOMPARE(fieldText(big.rows[0], SlipField::CAUSAL1), QString(45, 'x'));

        // 100,000 rows, each on its own line number
        QByteArray many = "Intestato a 1;Euro;Centesimi\r\n";
        for (int i = 0; i < 100000; ++i)
            many +=
                "SLIP " + QByteArray::number(i) + ";" + QByteArray::number(i % 1000) + ";00\r\n";
        const ImportPlan plan = PlanImport(many);
        QCOMPARE(plan.rows.size(), 100000);
        QCOMPARE(plan.rows.last().line, 100001);
        QCOMPARE(fieldText(plan.rows.last(), SlipField::INTEST1), QStringLiteral("SLIP 99999"));
    }

    void rowsLineNumbersFollowQuotedLineBreaks()
    {
        const ImportPlan plan = PlanImport("Causale 1;Euro\n\"due\nrighe\";1\n\nA;2\n");
        QCOMPARE(plan.rows.size(), 2);
        QCOMPARE(plan.rows[0].line, 2);
        QCOMPARE(plan.rows[1].line, 5);

        // Lines ended by a carriage return alone, as a Mac spreadsheet saves
        // them: the rows are counted by them too, and the separator is the
        // header's, not the whole file's.
        const ImportPlan mac =
            PlanImport("Causale 1;Importo\r\"due\rrighe\";1\r\rA, B, C, D;2,50\r");
        // The file holds three commas and three semicolons, and the header has only a semicolon.
        // Split at commas, the text A, B, C, D would have come apart.
        QCOMPARE(mac.separator, ';');
        QCOMPARE(mac.rows.size(), 2);
        QCOMPARE(mac.rows[0].line, 2);
        QCOMPARE(mac.rows[1].line, 5);
        QCOMPARE(fieldText(mac.rows[1], SlipField::CAUSAL1), QStringLiteral("A, B, C, D"));
    }

    // The export's own date text matches the window's, across both changes
    // of summer time and in another zone.
    void exportDatesReadAsTheWindowShowsThem_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        // Italian clocks go forward in the night before 29 March 2026, within the two days tried
        // from here; for the autumn case they go back on 25 October.
        QTest::newRow("summer time begins")
            << QByteArray("Europe/Rome") << QDateTime(QDate(2026, 3, 28), QTime(12, 0), Qt::UTC);
        QTest::newRow("summer time ends")
            << QByteArray("Europe/Rome") << QDateTime(QDate(2026, 10, 24), QTime(12, 0), Qt::UTC);
        // At five and a half hours ahead, the two days run from the evening of 28 February to that
        // of 1 March and take in the whole leap day.
        QTest::newRow("leap day, half-hour zone")
            << QByteArray("Asia/Kolkata") << QDateTime(QDate(2028, 2, 28), QTime(12, 0), Qt::UTC);
    }
    void exportDatesReadAsTheWindowShowsThem()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        const QByteArray old = qgetenv("TZ");
        qputenv("TZ", zone);
        // Made after TZ is set, so whatever it keeps between calls belongs to this zone. The one
        // object serves all the times, as in an export.
        DateText text;
        const qint64 first = from.toSecsSinceEpoch();
        // A step of 433 seconds gives 400 times in two days, falling on different minutes and
        // seconds each hour.
        for (qint64 s = first; s < first + 2 * 86400; s += 7 * 60 + 13)
            QCOMPARE(QString::fromUtf8(text.of(s)), SlipDatesIndex::format(s));
        qputenv("TZ", old);
    }

    // Slips saved over decades, met in the order of a sorted table: every
    // date, on a day of a change or not, reads as the window shows it.
    void exportDatesOverYearsInAnyOrder_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Rome") << QByteArray("Europe/Rome");
        // Lord Howe moves its clocks by half an hour, which catches arithmetic that takes for
        // granted a full hour.
        QTest::newRow("half-hour summer time") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("no summer time") << QByteArray("Asia/Kolkata");
    }
    void exportDatesOverYearsInAnyOrder()
    {
        QFETCH(QByteArray, zone);
        const QByteArray old = qgetenv("TZ");
        qputenv("TZ", zone);
        DateText text;
        // A fixed seed, so the same times come up in each run. They jump back and forth over
        // seventy years, so the object cannot lean on the day it met last.
        std::mt19937_64 random(20261222);
        const qint64 from = QDateTime(QDate(1975, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        const qint64 to = QDateTime(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        std::uniform_int_distribution<qint64> anyTime(from, to);
        for (int i = 0; i < 20000; ++i) {
            const qint64 s = anyTime(random);
            QCOMPARE(QString::fromUtf8(text.of(s)), SlipDatesIndex::format(s));
        }
        // Around each change of every year: the minutes either side.
        for (int year = 1980; year < 2040; ++year) {
            // The months in which Rome and Lord Howe change their clocks. The step of 1757 seconds
            // is just under half an hour, so no half hour of these months goes by untried.
            for (int month : {3, 4, 9, 10}) {
                const qint64 first =
                    QDateTime(QDate(year, month, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
                for (qint64 s = first; s < first + 31 * 86400; s += 29 * 60 + 17)
                    QCOMPARE(QString::fromUtf8(text.of(s)), SlipDatesIndex::format(s));
            }
        }
        qputenv("TZ", old);
    }

    void headerNamesIgnoreCaseAccentsAndBlanks_data()
    {
        QTest::addColumn<QString>("header");
        QTest::newRow("as exported") << QString::fromUtf8("Località");
        QTest::newRow("capitals, no accent") << QStringLiteral("LOCALITA");
        // Blanks go from inside the word too, not just from its ends.
        QTest::newRow("blanks") << QString::fromUtf8(" Loc alità ");
        // Here the accent is a character of its own after a plain a. It looks like à, but compares
        // as different until the name is normalized.
        QTest::newRow("decomposed accent") << QString::fromUtf8("Localita\u0300");
    }
    void headerNamesIgnoreCaseAccentsAndBlanks()
    {
        QFETCH(QString, header);
        // The form that headers are compared in: small letters, no accents, no blanks.
        QCOMPARE(NormalizedHeader(header), QStringLiteral("localita"));
    }
};

// Runs the tests without a window system. The moc file comes after the class because Q_OBJECT is
// used in a source file rather than a header.
QTEST_GUILESS_MAIN(TestSlipCsv)
#include "tst_slip_csv.moc"
