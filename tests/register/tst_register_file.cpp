/*
 * Exercises SlipFile against real files in a temporary directory: creating and opening a register,
 * appending, rereading, rewriting and scanning records, and the IoError codes that come out when a
 * call fails. Records pass through the file object's CurrentSlip buffer, which ReadSlip and
 * ScanSlips fill and WriteSlip puts on disk. Expected contents come from patternSlip(i) and are
 * compared byte for byte, often by reading the file behind the open register. Calls that may throw
 * are wrapped in ioCode, whose result is compared with the expected code, or with 0 where the call
 * must succeed.
 */
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/SlipFileCalls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestFiles.h"

#include <functional>

class TestRegisterFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    // Qt Test calls this before each test function and again before each data row, so neither
    // meets a register left at path_ by the one before. The directory itself lasts as long as the
    // test object.
    void init()
    {
        QVERIFY(dir_.isValid());
        // The default name is used so that defaultNameInCurrentDirectory can find, through path_,
        // the file that a SlipFile built without a path creates.
        path_ = dir_.filePath(QString::fromLatin1(SlipFile::DefaultName));
        QFile::remove(path_);
    }

    void ioErrorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("3") << 3 << "Invalid filename";
        QTest::newRow("4") << 4 << "Too many open files";
        QTest::newRow("5") << 5 << "File access denied";
        QTest::newRow("100") << 100 << "Read beyond end of file";
        QTest::newRow("101") << 101 << "Disk full";
        // 103 and 28 have no wording of their own, so the text falls back to "I/O error " and the
        // number.
        QTest::newRow("103") << 103 << "I/O error 103";
        QTest::newRow("other") << 28 << "I/O error 28";
    }
    void ioErrorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        const IoError error(code);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromStdString(error.what()), text);
        QCOMPARE(QString::fromStdString(IoError::textFor(code)), text);
    }

    void freshRegister()
    {
        SlipFile file(path_);
        QVERIFY(!file.IsOpen());
        file.OpenSlipFile();
        QVERIFY(file.IsOpen());
        QVERIFY(QFile::exists(path_));
        // There is no header: an empty register is a file of 0 bytes, and the first record starts
        // at offset 0.
        QCOMPARE(QFileInfo(path_).size(), 0);
        QCOMPARE(file.SlipCount(), 0);

        // save() returns the index the slip was given, and NUMERO holds that same number as text.
        QCOMPARE(save(file), 0);
        QCOMPARE(file.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("0"));
        QCOMPARE(file.SlipCount(), 1);
        // Read while the register is still open, so the record must have reached the file without
        // waiting for CloseSlipFile.
        QCOMPARE(BytesOf(path_), bytesOf(patternSlip(0)));
        file.CloseSlipFile();
        QVERIFY(!file.IsOpen());
    }

    void defaultNameInCurrentDirectory()
    {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
        {
            // The default path is relative, so the file lands in whatever directory is current at
            // opening. The current directory belongs to the whole process and is put back after
            // this block.
            SlipFile file;
            QCOMPARE(file.path(), QStringLiteral("salvatox1.dati"));
            file.OpenSlipFile();
            save(file);
        }
        QDir::setCurrent(before);
        QCOMPARE(QFileInfo(path_).size(), 334);
    }

    // Opening never empties a register: the records already there stay.
    void openKeepsRecords()
    {
        QByteArray existing = bytesOf(patternSlip(0)) + bytesOf(patternSlip(1));
        WriteBytes(path_, existing);
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(file.SlipCount(), 2);
        file.ReadSlip(1);
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(patternSlip(1)));
        file.CloseSlipFile();
        QCOMPARE(BytesOf(path_), existing);
    }

    // A 1,000-byte file holds two records and a fragment the next save covers.
    void trailingFragment()
    {
        QByteArray existing(1000, 'z');
        WriteBytes(path_, existing);
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(file.SlipCount(), 2);
        // Record 2 would take bytes 668 to 1001, but the file ends after byte 999. A partly
        // present record counts as beyond the end.
        QCOMPARE(ioCode([&] { file.ReadSlip(2); }), 100);
        QCOMPARE(save(file), 2);
        const QByteArray after = BytesOf(path_);
        // The save starts at 2 * 334 = 668, overwrites the 332 bytes of the fragment and adds two
        // more, giving 1002. Starting at the file's end instead would put every later record out
        // of step.
        QCOMPARE(after.size(), 1002);
        QCOMPARE(after.left(668), existing.left(668));
        QCOMPARE(after.mid(668), bytesOf(patternSlip(2)));
        QCOMPARE(file.SlipCount(), 3);
    }

    // A deleted record keeps its place and its number: the next save is "5".
    void numberingOverDeleted()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(save(file), i);
        }
        // Deleting is an ordinary rewrite in place: load the record, set STATO to "*", write it
        // back at the same index. The count stays 5.
        file.ReadSlip(2);
        file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        file.WriteSlip(2);
        QCOMPARE(file.SlipCount(), 5);

        // The next number comes from the count of records, deleted ones included. Counting only
        // the live ones would give 4 and repeat a number already used.
        QCOMPARE(save(file), 5);
        QCOMPARE(file.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("5"));
        file.ReadSlip(2);
        QVERIFY(file.CurrentSlip.isDeleted());
        SlipRecord expected = patternSlip(2);
        // Byte 0 is STATO's length and byte 1 its single character, the one byte in which the
        // deleted record may differ from the saved one.
        expected.bytes[1] = '*';
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(expected));
        file.ReadSlip(3);
        QVERIFY(!file.CurrentSlip.isDeleted());
    }

    void readPastTheEnd()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        save(file);
        save(file);
        file.ReadSlip(1);
        QString text;
        // With two records the valid indexes are 0 and 1, so the count itself is the first index
        // past the end.
        QCOMPARE(ioCode([&] { file.ReadSlip(file.SlipCount()); }, &text), 100);
        QCOMPARE(text, QStringLiteral("Read beyond end of file"));
        QCOMPARE(ioCode([&] { file.ReadSlip(1000); }), 100);
        // A negative index gives the same code as one past the end.
        QCOMPARE(ioCode([&] { file.ReadSlip(-1); }), 100);
        // A failed read leaves the buffer as the last good one left it.
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(patternSlip(1)));
    }

    void closedRegister_data()
    {
        QTest::addColumn<bool>("wasOpen");
        QTest::newRow("never opened") << false;
        QTest::newRow("closed") << true;
    }
    void closedRegister()
    {
        QFETCH(bool, wasOpen);
        SlipFile file(path_);
        if (wasOpen) {
            file.OpenSlipFile();
            save(file);
            file.CloseSlipFile();
        }
        const QByteArray before = BytesOf(path_);
        QString text;
        QCOMPARE(ioCode([&] { file.SlipCount(); }, &text), 103);
        QCOMPARE(text, QStringLiteral("I/O error 103"));
        QCOMPARE(ioCode([&] { file.ReadSlip(0); }), 103);
        QCOMPARE(ioCode([&] { file.WriteSlip(0); }), 103);
        // The scan has to fail before its first visit, not after handing out a stale buffer.
        bool visited = false;
        QCOMPARE(ioCode([&] { file.ScanSlips([&](qint64) { visited = true; }); }), 103);
        QVERIFY(!visited);
        // Closing a register that is not open is no error, so callers may close without asking
        // IsOpen first.
        QCOMPARE(ioCode([&] { file.CloseSlipFile(); }), 0);
        QCOMPARE(BytesOf(path_), before);
    }

    void openFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeDirectory");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Names are relative to dir_. Here the path exists but is a directory, which gives 5; in
        // the next row the parent directory does not exist, which gives 3.
        QTest::newRow("a directory in its place")
            << "salvatox1.dati" << true << 5 << "File access denied";
        QTest::newRow("a missing directory")
            << "missing/salvatox1.dati" << false << 3 << "Invalid filename";
    }
    void openFails()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeDirectory);
        QFETCH(int, code);
        QFETCH(QString, text);
        const QString path = dir_.filePath(name);
        if (makeDirectory) {
            QVERIFY(QDir().mkpath(path));
        }
        SlipFile file(path);
        QString got;
        QCOMPARE(ioCode([&] { file.OpenSlipFile(); }, &got), code);
        QCOMPARE(got, text);
        // After a failed open the object behaves like one never opened: SlipCount gives 103 and
        // closing does nothing.
        QVERIFY(!file.IsOpen());
        QCOMPARE(ioCode([&] { file.SlipCount(); }), 103);
        QCOMPARE(ioCode([&] { file.CloseSlipFile(); }), 0);
        QCOMPARE(QFileInfo(path).isDir(), makeDirectory);
        // init() uses QFile::remove, which does not remove directories, so this one has to go
        // before the next test wants a file at the same path.
        if (makeDirectory) {
            QDir(path).removeRecursively();
        }
    }

    // Record 999,999 is the last one NUMERO can number; the next is refused
    // before a byte is written.
    void registerFull()
    {
        {
            // Resizing gives the file the length of 999,999 records without writing them one by
            // one. The block closes it before the register opens it.
            QFile sparse(path_);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(qint64(SlipFile::MaxRecords - 1) * SlipRecordSize));
        }
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(file.SlipCount(), SlipFile::MaxRecords - 1);
        // With 999,999 records present the next index is 999999, whose six digits just fill
        // NUMERO. Index 1,000,000 would need a seventh.
        QCOMPARE(save(file), 999999);
        QCOMPARE(file.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("999999"));
        QCOMPARE(file.SlipCount(), SlipFile::MaxRecords);

        // The buffer is filled by hand and written at the index equal to the count, the position
        // where an append would go.
        file.CurrentSlip = patternSlip(1000000);
        QString text;
        QCOMPARE(ioCode([&] { file.WriteSlip(file.SlipCount()); }, &text), 101);
        QCOMPARE(text, QStringLiteral("Disk full"));
        // An index further past the limit is refused with the same code, and the size checked next
        // shows that neither attempt lengthened the file.
        QCOMPARE(ioCode([&] { file.WriteSlip(SlipFile::MaxRecords + 5); }), 101);
        QCOMPARE(QFileInfo(path_).size(), qint64(SlipFile::MaxRecords) * SlipRecordSize);
        QCOMPARE(file.SlipCount(), SlipFile::MaxRecords);

        // Records already there can still be changed and deleted.
        file.ReadSlip(999999);
        file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        file.WriteSlip(999999);
        file.ReadSlip(999999);
        QVERIFY(file.CurrentSlip.isDeleted());
        file.CloseSlipFile();
        // The file is 334,000,000 bytes long, so it is removed here and not left for the next
        // init().
        QFile::remove(path_);
    }

    // Several reads' worth of records, a fragment behind them.
    void scanVisitsEveryRecord()
    {
        // 6,285 records, or 2,099,190 bytes before the fragment.
        const int count = 2 * 3139 + 7;
        QByteArray existing;
        for (int i = 0; i < count; ++i) {
            existing += bytesOf(patternSlip(i));
        }
        existing += QByteArray(100, 'f');
        WriteBytes(path_, existing);

        SlipFile file(path_);
        file.OpenSlipFile();
        qint64 expected = 0;
        // The visitor is given only the index; the record is in file.CurrentSlip during the call.
        // A failing QCOMPARE here returns from the lambda alone, so the scan goes on, but the test
        // is still marked as failed.
        file.ScanSlips([&](qint64 index) {
            QCOMPARE(index, expected);
            QCOMPARE(bytesOf(file.CurrentSlip), existing.mid(index * SlipRecordSize, 334));
            ++expected;
        });
        // Proves that the scan reached the last whole record and did not visit the 100-byte
        // fragment.
        QCOMPARE(expected, count);
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(patternSlip(count - 1)));
    }

    void scanOfEmptyRegister()
    {
        // One byte short of a record, so the file is not empty and yet holds no slip.
        WriteBytes(path_, QByteArray(333, 'x'));
        SlipFile file(path_);
        file.OpenSlipFile();
        int visits = 0;
        file.ScanSlips([&](qint64) { ++visits; });
        QCOMPARE(visits, 0);
    }

    // The count is asked again after each read, as a record-by-record loop would.
    void scanSeesRecordsSavedMeanwhile()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        for (int i = 0; i < 3; ++i) {
            save(file);
        }
        QList<qint64> visited;
        file.ScanSlips([&](qint64 index) {
            visited << index;
            // A second SlipFile on the same path appends record 3 while the first visit is
            // running. Doing so on one visit only keeps the scan finite, since each appended
            // record is visited too.
            if (index == 0) {
                SlipFile other(path_);
                other.OpenSlipFile();
                save(other);
            }
        });
        // The outer parentheses keep the commas inside the braces from being taken as macro
        // arguments.
        QCOMPARE(visited, (QList<qint64>{0, 1, 2, 3}));
    }

    void failedVisitStopsTheScan()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        for (int i = 0; i < 3; ++i) {
            save(file);
        }
        int visits = 0;
        // An exception thrown by the visitor must pass through ScanSlips with its code unchanged.
        // Visits 0 and 1 happen, and record 2 is not visited.
        QCOMPARE(ioCode([&] {
                     file.ScanSlips([&](qint64 index) {
                         ++visits;
                         if (index == 1) {
                             throw IoError(5);
                         }
                     });
                 }),
                 5);
        QCOMPARE(visits, 2);
    }
};

QTEST_GUILESS_MAIN(TestRegisterFile)
#include "tst_register_file.moc"
