// The register shared with other windows and programs: saves from two
// processes at once, a file replaced or removed while open, a record changed
// by someone else between the load and the write, a register that may only be
// read, and the notice that the file changed on disk.
#include "register/IoError.h"
#include "register/RegisterWatcher.h"
#include "register/SlipFile.h"
#include "support/SlipFileCalls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestFiles.h"

#include <functional>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::uint32_t> liveOf(SlipFile& file)
{
    SlipRuns runs;
    file.LiveSlips(runs);
    std::vector<std::uint32_t> live;
    for (qint64 row = 0; row < runs.size(); ++row) {
        live.push_back(std::uint32_t(runs.recordAt(row)));
        if (runs.rowOf(live.back()) != row)
            return {}; // the rows and the records disagree
    }
    return live;
}

} // namespace

class TestRegisterSharing : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        QFile::remove(path_);
    }

    // Two programs saving as fast as they can: every save gets its own
    // number, equal to its index, and none is lost or overwritten.
    void twoProcessesSave()
    {
        // In memory where the system has it: the saves' waits for the disk
        // are not what is tested here.
        QTemporaryDir shared(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/ch8bis-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/ch8bis-XXXXXX"));
        QVERIFY(shared.isValid());
        const QString path = shared.filePath(QStringLiteral("salvatox1.dati"));
        constexpr int Each = 1000;
        QProcess writers[2];
        const QString tags[2] = {QStringLiteral("A"), QStringLiteral("B")};
        for (int w = 0; w < 2; ++w)
            writers[w].start(QStringLiteral(REGISTER_WRITER),
                             {path, QString::number(Each), tags[w]});
        QSet<qint64> reported[2];
        for (int w = 0; w < 2; ++w) {
            QVERIFY(writers[w].waitForFinished(60000));
            QCOMPARE(writers[w].exitCode(), 0);
            for (const QByteArray& line : writers[w].readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    reported[w].insert(line.toLongLong());
            QCOMPARE(reported[w].size(), Each);
        }

        const QByteArray contents = BytesOf(path);
        QCOMPARE(contents.size(), qint64(2 * Each) * SlipRecordSize);
        for (qint64 i = 0; i < 2 * Each; ++i) {
            SlipRecord record;
            std::copy_n(contents.constData() + i * SlipRecordSize, SlipRecordSize,
                        record.bytes.data());
            QCOMPARE(record.text(SlipField::NUMERO), QString::number(i));
            const int owner = reported[0].contains(i) ? 0 : 1;
            QVERIFY2(reported[owner].contains(i), qPrintable(QString::number(i)));
            QCOMPARE(record.text(SlipField::ESEG1), tags[owner]);
        }
    }

    // Another program renames a file over the register, or removes it: the
    // next save goes into the register at the path now, numbered from its
    // count, and the file that was open is left alone.
    void replacedOrRemoved_data()
    {
        QTest::addColumn<int>("replacement"); // records of the file put in place, -1 none
        QTest::newRow("renamed over") << 2;
        QTest::newRow("an empty file renamed over") << 0;
        QTest::newRow("removed") << -1;
    }
    void replacedOrRemoved()
    {
        QFETCH(int, replacement);
        WriteBytes(path_, patternRegister(5));
        const QString old = dir_.filePath(QStringLiteral("old.dati"));
        QFile::remove(old);
        // A second name for the open file, to see it left alone.
        QVERIFY(::link(QFile::encodeName(path_).constData(), QFile::encodeName(old).constData()) ==
                0);
        SlipFile file(path_);
        file.OpenSlipFile();
        QVERIFY(!file.FollowPath());

        if (replacement >= 0) {
            const QString next = dir_.filePath(QStringLiteral("next.dati"));
            WriteBytes(next, patternRegister(replacement));
            QVERIFY(std::rename(QFile::encodeName(next).constData(),
                                QFile::encodeName(path_).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path_));
        }
        const int count = std::max(replacement, 0);

        file.CurrentSlip = patternSlip(count);
        QCOMPARE(file.AppendSlip(), qint64(count));
        QCOMPARE(BytesOf(path_), patternRegister(count + 1));
        QCOMPARE(BytesOf(old), patternRegister(5));
        QVERIFY(!file.FollowPath());
        QCOMPARE(liveOf(file).size(), std::size_t(count + 1));
        QFile::remove(old);
    }

    // A change or delete writes only over the record as it was loaded.
    void replaceComparesRecord_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("outcome");
        QTest::newRow("nothing") << "" << int(SlipFile::Replaced::Written);
        QTest::newRow("same bytes written again") << "same" << int(SlipFile::Replaced::Written);
        QTest::newRow("changed") << "change" << int(SlipFile::Replaced::Changed);
        QTest::newRow("deleted") << "delete" << int(SlipFile::Replaced::Deleted);
        QTest::newRow("file cut short") << "cut" << int(SlipFile::Replaced::Missing);
    }
    void replaceComparesRecord()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, outcome);
        WriteBytes(path_, patternRegister(4));
        SlipFile file(path_);
        file.OpenSlipFile();
        file.ReadSlip(2);
        const SlipRecord loaded = file.CurrentSlip;

        {
            SlipFile other(path_);
            other.OpenSlipFile();
            if (meanwhile == QLatin1String("cut")) {
                QVERIFY(QFile::resize(path_, 2 * SlipRecordSize + 10));
            } else if (!meanwhile.isEmpty()) {
                const SlipFile::Replaced done = other.ReplaceSlip(2, loaded, [&] {
                    if (meanwhile == QLatin1String("change"))
                        other.CurrentSlip.setText(SlipField::CCNR, QStringLiteral("999"));
                    else if (meanwhile == QLatin1String("delete"))
                        other.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
                });
                QCOMPARE(done, SlipFile::Replaced::Written);
            }
        }
        const QByteArray before = BytesOf(path_);

        bool edited = false;
        const SlipFile::Replaced done = file.ReplaceSlip(2, loaded, [&] {
            edited = true;
            file.CurrentSlip.setText(SlipField::INTEST1, QStringLiteral("EDITED"));
        });
        QCOMPARE(int(done), outcome);
        QCOMPARE(edited, done == SlipFile::Replaced::Written);
        if (done == SlipFile::Replaced::Written) {
            SlipRecord expected = loaded;
            expected.setText(SlipField::INTEST1, QStringLiteral("EDITED"));
            QCOMPARE(BytesOf(path_), before.left(2 * SlipRecordSize) + bytesOf(expected) +
                                         before.mid(3 * SlipRecordSize));
        } else {
            QCOMPARE(BytesOf(path_), before);
        }
    }

#ifdef __linux__
    // Last year's register on a read-only medium: listed and read, never written.
    void readOnlyRegister()
    {
        WriteBytes(path_, patternRegister(3));
        SlipFile file(path_);
        {
            ReadOnlyFile readOnly(path_);
            QVERIFY(readOnly.ok());
            file.OpenSlipFile();
            QVERIFY(file.IsReadOnly());
            QCOMPARE(liveOf(file), (std::vector<std::uint32_t>{0, 1, 2}));
            file.ReadSlip(1);
            QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(patternSlip(1)));

            const SlipRecord loaded = file.CurrentSlip;
            QCOMPARE(ioCode([&] { file.AppendSlip(); }), int(IoError::AccessDenied));
            QCOMPARE(ioCode([&] { file.ReplaceSlip(1, loaded, [] {}); }),
                     int(IoError::AccessDenied));
            QCOMPARE(ioCode([&] { file.WriteSlip(1); }), int(IoError::AccessDenied));
            QVERIFY(!file.FollowPath());
            QVERIFY(file.IsReadOnly());
        }
        QCOMPARE(BytesOf(path_), patternRegister(3));

        // Write permission given back: the same file, now for writing too.
        QVERIFY(!file.FollowPath());
        QVERIFY(!file.IsReadOnly());
        file.CurrentSlip = patternSlip(3);
        QCOMPARE(file.AppendSlip(), 3);
        QCOMPARE(BytesOf(path_), patternRegister(4));
    }
#endif

    // The fast listing reads STATO only: it must agree with the deleted test
    // for every value of its two bytes, and leave the last record in the buffer.
    void liveSlipsAgreeWithDeletedTest()
    {
        QByteArray bytes;
        std::vector<std::uint32_t> expected;
        SlipRecord record = patternSlip(0);
        std::uint32_t index = 0;
        for (int length : {0, 1, 2, 255}) {
            for (int character = 0; character < 256; ++character, ++index) {
                record.bytes[0] = std::uint8_t(length);
                record.bytes[1] = std::uint8_t(character);
                bytes += bytesOf(record);
                if (!record.isDeleted())
                    expected.push_back(index);
            }
        }
        WriteBytes(path_, bytes + QByteArray(100, '*'));
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(liveOf(file), expected);
        QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(record));
    }

    // A register large enough to be read in parts side by side lists every
    // live record once, in order, wherever the parts meet a run of deleted
    // ones, and leaves its last record in the buffer.
    void largeRegisterListsWhole()
    {
        constexpr int Records = 130000;
        QByteArray bytes = patternRegister(1).repeated(Records);
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < Records; ++i) {
            const bool deleted = i % 7 == 3 || (i / 1000) % 5 == 2 || i == Records - 2;
            bytes[qsizetype(i) * SlipRecordSize + 1] = deleted ? '*' : ' ';
            if (!deleted)
                expected.push_back(std::uint32_t(i));
        }
        WriteBytes(path_, bytes);
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(liveOf(file), expected);
        QCOMPARE(bytesOf(file.CurrentSlip), bytes.right(SlipRecordSize));
    }

    // Another program's save, and a file renamed over the register, are each
    // told once, well within a second; a file left alone is told nothing.
    void watcherTellsChanges()
    {
        WriteBytes(path_, patternRegister(2));
        RegisterWatcher watcher(path_);
        QSignalSpy changed(&watcher, &RegisterWatcher::Changed);
        watcher.Watch();

        SlipFile other(path_);
        other.OpenSlipFile();
        other.CurrentSlip = patternSlip(2);
        other.AppendSlip();
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);

        const QString next = dir_.filePath(QStringLiteral("next.dati"));
        WriteBytes(next, patternRegister(1));
        QVERIFY(std::rename(QFile::encodeName(next).constData(),
                            QFile::encodeName(path_).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 5000);

        QTest::qWait(2 * RegisterWatcher::PollMs);
        QCOMPARE(changed.count(), 2);

        watcher.Stop();
        WriteBytes(path_, patternRegister(3));
        QTest::qWait(2 * RegisterWatcher::PollMs);
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRegisterSharing)
#include "tst_register_sharing.moc"
