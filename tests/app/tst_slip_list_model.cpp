/*
 * Checks the text that ListLine builds from one record and the way SlipListModel serves such lines
 * for a chosen list of record numbers. The model cases write raw records to a register in a
 * temporary folder, open it through SlipFile and give the open file to a local model. Rows are
 * positions in the list passed to setRecords, and the text of a row is read from the file when it
 * is asked for. A view asking through data() gets an empty value on failure, while a caller of
 * lineText() gets an exception.
 */
#include "support/RecordBytes.h"

#include "app/SlipListModel.h"
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace RecordBytes;

// The list's model: lines built on demand from the records MOSTRA found,
// under QAbstractItemModelTester in every case that makes one.
class TestSlipListModel : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<SlipFile> file_;

    // The position of a record in the list is the number that setRecords and ReadSlip take. The
    // earlier SlipFile is dropped first, so that none is held on the path while WriteRecords
    // replaces its content.
    void openWith(const QList<QByteArray>& records)
    {
        file_.reset();
        WriteRecords(path_, records);
        file_ = std::make_unique<SlipFile>(path_);
        file_->OpenSlipFile();
    }

private slots:
    void init() { path_ = dir_.filePath(QStringLiteral("salvatox1.dati")); }
    // Runs after the case function has returned, so the model built on *file_ is already gone when
    // the file goes.
    void cleanup() { file_.reset(); }

    // The pieces in their order, each field at its stored length.
    void listLine_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("line");

        // The 20 blanks are the separators alone. A full line has 21 separator characters, and the
        // comma between IMPORTO and CENTES is left out when both are empty.
        QTest::newRow("empty fields")
            << Live("0") << QStringLiteral("0") + QString(20, ' '); // no bare comma
        QTest::newRow("some fields")
            << Live("12", {{"CCNR", "123"},
                           {"INTEST1", "Rossi"},
                           {"IMPORTO", "5"},
                           {"CENTES", "5"},
                           {"CAP", "00100"},
                           {"IMPLETT", "#CINQUE/5#"}})
            << QStringLiteral("12 123  Rossi") + QString(7, ' ') + QStringLiteral("5,50") +
                   QString(6, ' ') + QStringLiteral("00100") + QString(4, ' ') +
                   QStringLiteral("#CINQUE/50#"); // one stored cent digit is the tens
        // Byte 0xE0 is à and 0x80 is € in Windows-1252; read as Latin-1, the second would come out
        // as a control character. ESEG1 precedes LOCAL in the line, whatever the order given here.
        QTest::newRow("Windows-1252")
            << Live("3", {{"LOCAL", "Citt\xe0"}, {"ESEG1", "\x80 5"}})
            << QStringLiteral("3   ") + QString(7, ' ') + QStringLiteral("  € 5    ") +
                   QStringLiteral("  Città  ");
        QByteArray full = Live("999999");
        // Fields below offset 9 stay as Live wrote them, so the line still starts with 999999.
        // Each other field is filled to its capacity with the first letter of its name, which
        // makes a shifted or cut field visible.
        for (const Place& place : Layout())
            if (place.offset >= 9)
                Put(full, place.name, QByteArray(place.capacity, place.name[0]));
        const QString longest = QStringLiteral("999999 ") + QString(10, 'C') + "  " +
                                QString(34, 'I') + "  " + QString(34, 'I') + "  " +
                                QString(45, 'C') + "  " + QString(45, 'C') + ' ' + QString(6, 'I') +
                                ',' + QString(2, 'C') + "  " + QString(23, 'E') + ' ' +
                                QString(23, 'E') + ' ' + QString(23, 'V') + "  " + QString(5, 'C') +
                                "  " + QString(17, 'L') + "  " + QString(45, 'I');
        QTest::newRow("every field full, 339 characters") << full << longest;
    }
    void listLine()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, line);
        SlipRecord slip;
        // std::copy does not check the destination, so a record must not be longer than
        // slip.bytes.
        std::copy(record.begin(), record.end(), slip.bytes.begin());
        QCOMPARE(ListLine(slip), line);
        // 339 is the 6 digits of the number, 312 characters of fields and 21 separators, comma
        // included.
        if (QByteArray(QTest::currentDataTag()).contains("339"))
            QCOMPARE(ListLine(slip).size(), 339);
    }

    void linesOnDemand()
    {
        openWith({Live("0", {{"CCNR", "A"}}), Deleted("1"), Live("2", {{"CCNR", "C"}})});
        SlipListModel model(*file_);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({0, 2});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1).data().toString().left(3), QStringLiteral("2 C"));
        QCOMPARE(model.index(0).data(Qt::SizeHintRole).toSize(), QSize(3000, 13));
        QVERIFY(!model.index(0).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.recordAt(1), qint64(2));
        QCOMPARE(model.lineText(0).left(3), QStringLiteral("0 A"));

        // Record 2 appears twice and gives two rows. Row 1 showed record 2 just before, so a line
        // remembered by row across setRecords would fail here.
        model.setRecords({2, 0, 2});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.lineText(1).left(3), QStringLiteral("0 A"));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void lineTextOfNoLineFails()
    {
        openWith({Live("0")});
        SlipListModel model(*file_);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({0});
        // With one record the valid rows are 0 to 0, so both neighbours are tried. Going through
        // index() instead gives an invalid QVariant and no exception.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.lineText(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.lineText(1));
        QVERIFY(!model.index(1).data().isValid());
    }

    // Showing a line leaves the record buffer as the handlers left it.
    void showingKeepsCurrentSlip()
    {
        openWith({Live("0", {{"CCNR", "A"}}), Live("1", {{"CCNR", "B"}})});
        SlipListModel model(*file_);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({0, 1});
        // The slip held is record 1 and the row shown is record 0, so a model that read through
        // CurrentSlip would change the bytes compared below.
        file_->ReadSlip(1);
        const SlipRecord held = file_->CurrentSlip;
        QVERIFY(model.index(0).data().toString().startsWith(QStringLiteral("0 A")));
        QCOMPARE(file_->CurrentSlip.bytes, held.bytes);
    }

    // A record gone from the file shows an empty line and never throws into
    // the view; the handlers asking for its text get the register's error.
    void unreadableRecord()
    {
        openWith({Live("0", {{"CCNR", "A"}}), Live("1", {{"CCNR", "B"}})});
        SlipListModel model(*file_);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({0, 1});
        QVERIFY(model.index(0).data().toString().startsWith(QStringLiteral("0 A")));
        // Cuts the file so that record 0 remains and record 1 is gone. Row 0 was shown before the
        // cut and row 1 was not, which is why only row 1 fails.
        QVERIFY(QFile::resize(path_, Size));
        QCOMPARE(model.index(1).data().toString(), QString());
        QVERIFY_THROWS_EXCEPTION(IoError, model.lineText(1));
        // A line already shown stays as it was read, as the list showed it.
        QVERIFY(model.lineText(0).startsWith(QStringLiteral("0 A")));
        file_->CloseSlipFile();
        QCOMPARE(model.index(1).data().toString(), QString());
    }
};

QTEST_MAIN(TestSlipListModel)
#include "tst_slip_list_model.moc"
