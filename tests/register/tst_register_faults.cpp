// The register under a full disk, a killed process, another process cutting
// the file short, and files no save of ours could have written.
#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/CutProbe.h"
#include "support/SlipFileCalls.h"
#include "SyncProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestFiles.h"
#include <QThread>

#include <cerrno>
#include <functional>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whole records in the scan's reads of about a megabyte.
constexpr int ScanBlock = (1 << 20) / SlipRecordSize;

} // namespace

class TestRegisterFaults : public QObject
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

#ifndef _WIN32
    // The disk has room for `room` bytes of the next record only.
    void fullDisk_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no byte") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("half a record") << 167;
        QTest::newRow("all but one byte") << 333;
    }
    void fullDisk()
    {
        QFETCH(int, room);
        const QByteArray before = patternRegister(3);
        WriteBytes(path_, before);
        SlipFile file(path_);
        file.OpenSlipFile();
        {
            LoweredLimit limit(RLIMIT_FSIZE, before.size() + room);
            QVERIFY(limit.ok());
            file.CurrentSlip = patternSlip(3);
            const int code = ioCode([&] { file.WriteSlip(file.SlipCount()); });
            // A record changed in place needs no room, and still goes in.
            file.ReadSlip(1);
            file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
            const int overwrite = ioCode([&] { file.WriteSlip(1); });
            limit.lift();
            QCOMPARE(code, int(IoError::DiskFull));
            QCOMPARE(overwrite, 0);
        }
        QByteArray expected = before;
        expected[334 + 1] = '*';
        // Whatever fitted of the record is cut off before the failure is told.
        QCOMPARE(BytesOf(path_), expected);
        QCOMPARE(file.SlipCount(), 3);

        // Room again: the next save takes index 3.
        QCOMPARE(save(file), 3);
        QCOMPARE(file.CurrentSlip.text(SlipField::NUMERO), QStringLiteral("3"));
        QCOMPARE(BytesOf(path_), expected + bytesOf(patternSlip(3)));
    }

    // An import's batch stopped by the disk: the whole records it wrote stay,
    // counted, and the torn one goes.
    void fullDiskInBatch()
    {
        WriteBytes(path_, patternRegister(2));
        SlipFile file(path_);
        file.OpenSlipFile();
        qint64 first = -1;
        QList<SlipRecord> written;
        int code = 0;
        {
            LoweredLimit limit(RLIMIT_FSIZE, 5 * 334 + 200);
            QVERIFY(limit.ok());
            code = ioCode([&] {
                file.AppendSlipBatch(
                    10, [&](qint64 k) { return patternSlip(2 + k); }, &first, &written);
            });
        }
        QCOMPARE(code, int(IoError::DiskFull));
        QCOMPARE(first, 2);
        QCOMPARE(written.size(), 3);
        QCOMPARE(BytesOf(path_), patternRegister(5));
    }

    // A disk found full only when the record is synced: the save fails, and
    // the record it wrote does not stay for a second save to repeat.
    void diskFullAtTheSync()
    {
        WriteBytes(path_, patternRegister(2));
        SlipFile file(path_);
        file.OpenSlipFile();
        file.CurrentSlip = patternSlip(2);
        SyncProbe::failNext(ENOSPC);
        QCOMPARE(ioCode([&] { file.AppendSlip(); }), int(IoError::DiskFull));
        QCOMPARE(BytesOf(path_), patternRegister(2));
        file.CurrentSlip = patternSlip(2);
        QCOMPARE(file.AppendSlip(), 2);
        QCOMPARE(BytesOf(path_), patternRegister(3));
    }

    // A real full disk (a small one of with-small-disks.sh), with one page
    // of room: another process saves until the disk refuses, and leaves only
    // whole records; a torn tail found then cannot be set aside, and stays.
    void smallDiskFillsUp()
    {
        const QString disks = qEnvironmentVariable("CH8BIS_SMALL_DISKS");
        if (disks.isEmpty())
            QSKIP("needs the small disks of with-small-disks.sh");
        const QString full = disks + QStringLiteral("/full");
        const QString filler = full + QStringLiteral("/filler");
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 4096));
        const QString path = full + QStringLiteral("/salvatox1.dati");

        QProcess writer;
        writer.start(QStringLiteral(REGISTER_WRITER), {path, QStringLiteral("100")});
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 1);
        QVERIFY2(writer.readAllStandardError().contains("Disk full"), "not told as a full disk");
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size > 0 && size % 334 == 0, qPrintable(QString::number(size)));
        QCOMPARE(BytesOf(path), patternRegister(int(size / 334)));

        // An older program's torn save, with no room to keep it beside.
        QFile torn(path);
        QVERIFY(torn.open(QIODevice::Append));
        QVERIFY(torn.write(QByteArray(20, 'x')) == 20 && torn.flush());
        torn.close();
        const QByteArray before = BytesOf(path);
        QCOMPARE(before.size(), size + 20);
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() + 8192)); // not one byte left
        SlipFile file(path);
        file.OpenSlipFile();
        QCOMPARE(ioCode([&] { file.SetTornTailAside(); }), int(IoError::DiskFull));
        QCOMPARE(BytesOf(path), before);
        QCOMPARE(QDir(full).entryList(QDir::Files),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("salvatox1.dati")}));
    }

    // A new register's name reaches the disk with its first slip, not at
    // start, which then waits for no disk; a register found there needs none.
    void newRegisterNameIsSyncedWithTheFirstSave()
    {
        SyncProbe::reset();
        {
            SlipFile file(path_);
            file.OpenSlipFile();
            QCOMPARE(SyncProbe::count(), 0);
            save(file);
            QCOMPARE(SyncProbe::count(), 2); // the folder, then the file
            save(file);
            QCOMPARE(SyncProbe::count(), 3);
            file.CloseSlipFile();
        }
        SyncProbe::reset();
        SlipFile again(path_);
        again.OpenSlipFile();
        save(again);
        QCOMPARE(SyncProbe::count(), 1);
    }

    // A save that returned has been handed to the disk, not left in a cache.
    void eachSaveIsSynced()
    {
        SlipFile file(path_);
        file.OpenSlipFile();
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path_).constData(), &info), 0);
        for (int i = 0; i < 3; ++i) {
            SyncProbe::reset();
            save(file);
            QVERIFY(SyncProbe::count() >= 1);
            QCOMPARE(SyncProbe::last().inode, static_cast<unsigned long long>(info.st_ino));
            QCOMPARE(SyncProbe::last().size, qint64(i + 1) * SlipRecordSize);
        }
        // Overwriting in place is synced too.
        SyncProbe::reset();
        file.ReadSlip(0);
        file.CurrentSlip.setText(SlipField::STATO, QStringLiteral("*"));
        file.WriteSlip(0);
        QCOMPARE(SyncProbe::count(), 1);
        QCOMPARE(SyncProbe::last().inode, static_cast<unsigned long long>(info.st_ino));
    }

    // A writer killed at random moments: every save it reported is there,
    // byte for byte, and the numbering goes on from where it stopped.
    void killedWriter()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        QList<qint64> reported;
        int killedMidway = 0;
        for (int round = 0; round < 40; ++round) {
            const qint64 countBefore = QFileInfo(path_).size() / SlipRecordSize;
            // Now and then leave a torn record behind, as a crash mid-write would.
            if (round % 3 == 2 && QFileInfo(path_).size() % SlipRecordSize == 0) {
                QFile torn(path_);
                QVERIFY(torn.open(QIODevice::Append));
                torn.write(QByteArray(random.bounded(1, SlipRecordSize), char(0xA5)));
            }

            QProcess writer;
            writer.start(QStringLiteral(REGISTER_WRITER), {path_});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            QThread::msleep(random.bounded(0, 60));
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            if (writer.exitStatus() == QProcess::CrashExit) {
                ++killedMidway;
            } else {
                QFAIL(writer.readAllStandardError().constData());
            }

            qint64 expected = countBefore;
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                if (line.isEmpty()) {
                    continue;
                }
                QCOMPARE(line.toLongLong(), expected); // consecutive, from the count
                reported << expected++;
            }

            const QByteArray contents = BytesOf(path_);
            const qint64 count = contents.size() / SlipRecordSize;
            QVERIFY(count >= expected);     // every reported save is in the file
            QVERIFY(count <= expected + 1); // plus at most the one not yet reported
            for (qint64 i = countBefore; i < count; ++i) {
                QVERIFY2(contents.mid(i * SlipRecordSize, SlipRecordSize) ==
                             bytesOf(patternSlip(i)),
                         qPrintable(QStringLiteral("record %1 damaged").arg(i)));
            }
        }
        QCOMPARE(killedMidway, 40);
        QVERIFY2(!reported.isEmpty(), "the writer never got to save");
        qInfo("%lld saves reported", static_cast<long long>(reported.size()));

        // After all that the register is whole records of the right numbers.
        const QByteArray contents = BytesOf(path_);
        for (qint64 i = 0; i < contents.size() / SlipRecordSize; ++i) {
            QCOMPARE(contents.mid(i * SlipRecordSize, SlipRecordSize), bytesOf(patternSlip(i)));
        }
        SlipFile file(path_);
        file.OpenSlipFile();
        const qint64 count = file.SlipCount();
        QCOMPARE(save(file), count);
    }

    // Another process cuts the file short while we scan, between one read
    // and the next, and perhaps lets it grow again with zeros: the scan ends
    // at the new count, and every record visited is the file's own, never
    // one left in the buffer from the read before.
    void fileShrinksBetweenReads_data()
    {
        QTest::addColumn<bool>("growsAgain");
        QTest::newRow("cut short") << false;
        QTest::newRow("cut and grown again") << true;
    }
    void fileShrinksBetweenReads()
    {
        QFETCH(bool, growsAgain);
        const int count = 3 * ScanBlock;
        WriteBytes(path_, patternRegister(count));
        const int kept = ScanBlock + 1000;

        SlipFile file(path_);
        file.OpenSlipFile();
        QList<qint64> visited;
        QString damage;
        file.ScanSlips([&](qint64 index) {
            if (index == 0) {
                QFile other(path_);
                QVERIFY(other.open(QIODevice::ReadWrite));
                other.resize(qint64(kept) * SlipRecordSize + 100);
                if (growsAgain)
                    other.resize(qint64(count) * SlipRecordSize);
            }
            visited << index;
            // The record cut through keeps its first 100 bytes.
            QByteArray expected = bytesOf(patternSlip(index));
            if (index >= kept)
                expected = (index == kept ? expected.left(100) : QByteArray())
                               .leftJustified(SlipRecordSize, '\0');
            if (bytesOf(file.CurrentSlip) != expected && damage.isEmpty())
                damage = QStringLiteral("record %1 read wrong").arg(index);
        });
        QVERIFY2(damage.isEmpty(), qPrintable(damage));
        QCOMPARE(visited.size(), growsAgain ? count : kept);
        QCOMPARE(visited.back(), qint64(visited.size() - 1));
    }

    // Cut after the scan counted the records and before it read them: the
    // records that arrived are visited, then it fails as ReadSlip would.
    void fileShrinksBetweenCountAndRead()
    {
        const int count = 3 * ScanBlock;
        WriteBytes(path_, patternRegister(count));
        const int kept = ScanBlock + 1000;
        SlipFile file(path_);
        file.OpenSlipFile();
        CutProbe::cutBeforeRead(path_, qint64(kept) * SlipRecordSize + 100, 2);
        qint64 visits = 0;
        bool ownRecords = true;
        const int code = ioCode([&] {
            file.ScanSlips([&](qint64 index) {
                ownRecords = ownRecords && bytesOf(file.CurrentSlip) == bytesOf(patternSlip(index));
                ++visits;
            });
        });
        QVERIFY(CutProbe::cut());
        QCOMPARE(code, int(IoError::ReadBeyondEnd));
        QCOMPARE(visits, qint64(kept));
        QVERIFY(ownRecords);
    }
#endif

    // Random bytes of random lengths: counts by the size, every field within
    // its capacity, nothing read past the last whole record.
    void randomBytes()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        for (int round = 0; round < 60; ++round) {
            QByteArray bytes(random.bounded(0, 6000), '\0');
            for (char& b : bytes) {
                b = char(random.bounded(256));
            }
            WriteBytes(path_, bytes);
            SlipFile file(path_);
            file.OpenSlipFile();
            const qint64 count = bytes.size() / SlipRecordSize;
            QCOMPARE(file.SlipCount(), count);
            qint64 visits = 0;
            file.ScanSlips([&](qint64 index) {
                QCOMPARE(index, visits++);
                QCOMPARE(bytesOf(file.CurrentSlip), bytes.mid(index * SlipRecordSize, 334));
                for (const SlipFieldInfo& info : SlipFieldTable()) {
                    QVERIFY(file.CurrentSlip.text(info.field).size() <= info.capacity);
                }
                file.CurrentSlip.isDeleted();
            });
            QCOMPARE(visits, count);
            QCOMPARE(ioCode([&] { file.ReadSlip(count); }), 100);
            QCOMPARE(save(file), count);
            QCOMPARE(QFileInfo(path_).size(), (count + 1) * SlipRecordSize);
        }
    }

    void oddSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        for (int size : {1, 333, 334, 335, 667, 668, 1000, 3139 * 334 + 333, 3139 * 334 + 334}) {
            QTest::newRow(qPrintable(QString::number(size))) << size << size / 334;
        }
    }
    void oddSizes()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        QByteArray bytes = patternRegister(count);
        bytes += QByteArray(size - bytes.size(), char(0xFF)); // length bytes of 255 too
        WriteBytes(path_, bytes);
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(file.SlipCount(), count);
        int visits = 0;
        file.ScanSlips([&](qint64 index) {
            QCOMPARE(bytesOf(file.CurrentSlip), bytesOf(patternSlip(index)));
            ++visits;
        });
        QCOMPARE(visits, count);
        QCOMPARE(ioCode([&] { file.ReadSlip(count); }), 100);

        // At start the torn tail goes into a file beside the register, whole.
        const QString aside = file.SetTornTailAside();
        QCOMPARE(aside.isEmpty(), size % 334 == 0);
        if (!aside.isEmpty()) {
            QCOMPARE(QFileInfo(aside).dir(), QFileInfo(path_).dir());
            QVERIFY(QFileInfo(aside).fileName().startsWith(QStringLiteral("salvatox1.dati.coda-")));
            QCOMPARE(BytesOf(aside), bytes.mid(count * 334));
        }
        QCOMPARE(BytesOf(path_), patternRegister(count));
        QVERIFY(file.SetTornTailAside().isEmpty());

        QCOMPARE(save(file), count);
        QCOMPARE(BytesOf(path_), patternRegister(count + 1));
    }

#ifndef _WIN32
    // A register that may only be read keeps its tail: nothing can be set aside.
    void tornTailOfReadOnlyRegister()
    {
        if (::geteuid() == 0)
            QSKIP("root writes a file of mode 0444 all the same");
        const QByteArray bytes = patternRegister(2) + QByteArray(100, 'x');
        WriteBytes(path_, bytes);
        QVERIFY(QFile::setPermissions(path_, QFileDevice::ReadOwner));
        const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
        SlipFile file(path_);
        file.OpenSlipFile();
        QVERIFY(file.IsReadOnly());
        QVERIFY(file.SetTornTailAside().isEmpty());
        QCOMPARE(BytesOf(path_), bytes);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), files);
        QVERIFY(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
#endif

    // A full register where every slip was deleted: all are visited and none
    // is live, and no save can add a record the six digits cannot number.
    void millionDeleted()
    {
        QByteArray deleted(SlipRecordSize, '\0');
        deleted[0] = 1;
        deleted[1] = '*';
        {
            const int perBlock = 3139;
            QByteArray block = deleted.repeated(perBlock);
            QFile out(path_);
            QVERIFY(out.open(QIODevice::WriteOnly));
            qint64 left = SlipFile::MaxRecords;
            while (left > 0) {
                const qint64 n = std::min<qint64>(left, perBlock);
                QCOMPARE(out.write(block.constData(), n * SlipRecordSize), n * SlipRecordSize);
                left -= n;
            }
        }
        SlipFile file(path_);
        file.OpenSlipFile();
        QCOMPARE(file.SlipCount(), SlipFile::MaxRecords);
        qint64 visits = 0;
        qint64 live = 0;
        file.ScanSlips([&](qint64) {
            ++visits;
            live += !file.CurrentSlip.isDeleted();
        });
        QCOMPARE(visits, SlipFile::MaxRecords);
        QCOMPARE(live, 0);
        file.CurrentSlip = patternSlip(SlipFile::MaxRecords);
        QCOMPARE(ioCode([&] { file.WriteSlip(file.SlipCount()); }), 101);
        QCOMPARE(QFileInfo(path_).size(), qint64(SlipFile::MaxRecords) * SlipRecordSize);
        file.CloseSlipFile();
        QFile::remove(path_);
    }
};

QTEST_GUILESS_MAIN(TestRegisterFaults)
#include "tst_register_faults.moc"
