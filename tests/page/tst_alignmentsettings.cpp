// The settings file "Allinea.ini" on real files: what a hand-written or
// hostile file reads as, what a save leaves, and what a failed save keeps.
#include "page/AlignmentSettings.h"
#include "register/IoError.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The lowest descriptor a new file would get: a limit at it refuses every open.
rlim_t LowestFreeDescriptor()
{
    // dup returns the lowest free number, and closing it frees that number again. RLIMIT_NOFILE is
    // one above the highest number a process may get: with 0 to 4 open, dup gives 5, and a limit
    // of 5 lets nothing past 4 be opened.
    const int fd = dup(0);
    close(fd);
    return rlim_t(fd);
}
#endif

} // namespace

// The tests share one folder and one path. They depend on init() clearing that path, so a test
// that puts anything else in the folder has to remove it itself, or the directory listings
// compared below no longer match.
class TestAlignmentSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fileReadsAs_data();
    void fileReadsAs();
    void missingOrUnreadableFileGivesZeros();
    void oddFileReadsAsMissing_data();
    void oddFileReadsAsMissing();
    void longFileReadWithoutLoadingIt();
    void saveLeavesHeaderAndThreeKeys();
    void twoSavesInARowLeaveTheSameFile();
    void saveReadsBackUnchanged_data();
    void saveReadsBackUnchanged();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void saveThroughALink_data();
    void saveThroughALink();

private:
    QTemporaryDir dir_;
    // Empty until initTestCase() fills it in; the folder must exist first.
    QString path_;
};

void TestAlignmentSettings::initTestCase()
{
    QVERIFY(dir_.isValid());
    path_ = SettingsFilePath(dir_.path());
    // Several tests spell the name out to make a folder there or to compare a listing, so they
    // hold only while SettingsFilePath() ends in this name.
    QCOMPARE(QFileInfo(path_).fileName(), QStringLiteral("Allinea.ini"));
}

void TestAlignmentSettings::init()
{
    // Runs before every test function and every data row. Removing a path that is missing just
    // returns false, and a link is removed itself, not its target. A folder is not removed this
    // way, so the test that makes one takes it away again.
    QFile::remove(path_);
}

void TestAlignmentSettings::fileReadsAs_data()
{
    // The raw file content, then the three values expected from it. A "0" is what a key that is
    // not found reads as, so the rows use other values where a key must be found.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QString>("edit2");
    QTest::addColumn<QString>("editC");

    QTest::newRow("as saved") << QByteArray("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n")
                              << "15"
                              << "20"
                              << "0";
    QTest::newRow("hand-written corrections")
        << QByteArray("[ALLINEA]\nEDIT1=-10\nEDIT2=80\n") << "-10"
        << "80"
        << "0";
    QTest::newRow("other letter case")
        << QByteArray("[allinea]\nedit1=5\nEdit2=7\neditc=x\n") << "5"
        << "7"
        << "x";
    // EDIT1=99 belongs to another section. The commented EDIT1=8 stands before EDIT1=4, so if it
    // were taken for a key, the first-counts rule would give 8.
    QTest::newRow("anywhere in the section, among others")
        << QByteArray("[ALTRO]\nEDIT1=99\n\n[ALLINEA]\nFOO=1\nEDIT2=3\n; EDIT1=8\nEDIT1=4\n") << "4"
        << "3"
        << "0";
    // A key that is present with nothing after the equals sign reads as empty text, not as the "0"
    // of a missing key.
    QTest::newRow("empty value stays empty") << QByteArray("[ALLINEA]\nEDIT1=\nEDIT2=20\n") << ""
                                             << "20"
                                             << "0";
    QTest::newRow("a word as value") << QByteArray("[ALLINEA]\nEDIT1=dieci\n") << "dieci"
                                     << "0"
                                     << "0";
    QTest::newRow("blanks around") << QByteArray("[ ALLINEA ]\n  EDIT1 =  25  \n") << "25"
                                   << "0"
                                   << "0";
    // Keys that stand before any section header belong to no section and are not picked up.
    QTest::newRow("missing section") << QByteArray("EDIT1=5\nEDIT2=6\n") << "0"
                                     << "0"
                                     << "0";
    // The section name has to match whole: ALLINEAX merely begins with the right letters.
    QTest::newRow("other section only") << QByteArray("[ALLINEAX]\nEDIT1=5\n") << "0"
                                        << "0"
                                        << "0";
    QTest::newRow("empty file") << QByteArray() << "0"
                                << "0"
                                << "0";
    // Key names are compared without regard to case, so edit1=2 is a duplicate of EDIT1=1 and
    // loses to it like the third line.
    QTest::newRow("duplicate key: the first counts")
        << QByteArray("[ALLINEA]\nEDIT1=1\nedit1=2\nEDIT1=3\n") << "1"
        << "0"
        << "0";
    // The second [allinea] adds what the first lacks: EDIT2 becomes 7, while its EDIT1=2 comes too
    // late. EDIT2=9 sits in [ALTRO] and is not merged.
    QTest::newRow("duplicate section: merged, the first counts")
        << QByteArray("[ALLINEA]\nEDIT1=1\n[ALTRO]\nEDIT2=9\n[allinea]\nEDIT1=2\nEDIT2=7\n") << "1"
        << "7"
        << "0";
    QTest::newRow("CR line ends") << QByteArray("[ALLINEA]\rEDIT1=11\rEDIT2=12\r") << "11"
                                  << "12"
                                  << "0";
    // The end of a short file closes its last line, unlike the read limit, which drops a line it
    // cuts.
    QTest::newRow("no line end at the end") << QByteArray("[ALLINEA]\r\nEDIT2=12") << "0"
                                            << "12"
                                            << "0";
    // The mark has to be taken off before parsing, or the first line would not start with a
    // bracket. It also settles the encoding: the three bytes after EDITC= are one euro sign.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[ALLINEA]\r\nEDIT1=5\r\nEDITC=\xE2\x82\xAC\r\n") << "5"
        << "0" << QStringLiteral("\u20AC");
    // Notepad's "Unicode" and "Unicode big endian", which Windows reads too.
    const QString unicode = QStringLiteral("[ALLINEA]\r\nEDITC=\u20AC\r\nEDIT1=15\r\nEDIT2=20\r\n");
    // These hold just the two-byte marks. The text is appended byte by byte because its ASCII
    // characters each carry a zero byte, at which a QByteArray built from a C string would stop.
    QByteArray little("\xFF\xFE");
    QByteArray big("\xFE\xFF");
    for (QChar c : unicode) {
        // The low byte comes first here, the high byte first in the other array: the bracket
        // U+005B becomes 5B 00 and 00 5B, the euro sign U+20AC becomes AC 20 and 20 AC.
        little += char(c.unicode() & 0xff);
        little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8);
        big += char(c.unicode() & 0xff);
    }
    QTest::newRow("UTF-16 little endian") << little << "15"
                                          << "20" << QStringLiteral("\u20AC");
    QTest::newRow("UTF-16 big endian") << big << "15"
                                       << "20" << QStringLiteral("\u20AC");
    // Neither 0x80 after the equals sign nor 0xE8 before a line end is valid UTF-8, so without a
    // mark the text has to be taken as Windows-1252, where they are the euro sign and è.
    QTest::newRow("Windows-1252 text") << QByteArray("[ALLINEA]\r\nEDITC=\x80 caff\xE8\r\n") << "0"
                                       << "0" << QStringLiteral("\u20AC caff\u00E8");
    // Only the first 16 KB are read, up to the last line that ends in them.
    QTest::newRow("value cut by the read limit")
        << QByteArray("[ALLINEA]\nEDIT2=1\nEDIT1=") + QByteArray(20000, '9') + "\nEDITC=2\n"
        << "0"
        << "1"
        << "0";
    // The whole file is 10 + 6 + 16000 + 9 = 16025 bytes, below the 16384 that are read, so both
    // the long value and the key after it come through.
    QTest::newRow("long value within the limit")
        << QByteArray("[ALLINEA]\nEDIT1=") + QByteArray(16000, '9') + "\nEDIT2=1\n"
        << QString(16000, u'9') << "1"
        << "0";
    // Blanks around the value go first, then one pair of quotes. The blanks inside the quotes
    // survive, so EDIT2 reads as a 7 with a blank on either side.
    QTest::newRow("double quotes")
        << QByteArray("[ALLINEA]\nEDIT1=\"25\"\nEDIT2 = \" 7 \" \n") << "25"
        << " 7 "
        << "0";
    // One pair is taken off and no more: the doubled quotes around x leave one pair behind, and a
    // pair with nothing inside gives an empty value.
    QTest::newRow("single quotes, empty quotes")
        << QByteArray("[ALLINEA]\nEDIT1='-5'\nEDIT2=\"\"\nEDITC=\"\"x\"\"\n") << "-5"
        << ""
        << "\"x\"";
    // A pair needs the same quote at both ends and two separate characters. EDITC is a single
    // quote mark, which must not count as both its own start and its own end.
    QTest::newRow("unpaired quotes stay")
        << QByteArray("[ALLINEA]\nEDIT1=\"25\nEDIT2='3\"\nEDITC=\"\n") << "\"25"
        << "'3\""
        << "\"";
    // The explicit length lets the array take raw bytes as they are. EDIT1 appears here without an
    // equals sign and still reads as missing, so it gives "0" and not an empty value.
    QTest::newRow("garbage") << QByteArray("\x01\xff[[[=]\n==\n[ALLINEA\nEDIT1\n\xfe\xfe=\xfe\n",
                                           30)
                             << "0"
                             << "0"
                             << "0";
    // Lines that make no sense neither end the section nor stop the reading. A key is split at its
    // first equals sign, so the second one in EDIT2==4 is part of the value.
    QTest::newRow("garbage after a good section")
        << QByteArray("[ALLINEA]\nEDIT1=3\n]]]\n\x7f\x80[=\nEDIT2==4\n") << "3"
        << "=4"
        << "0";
    // The length is what gets the NUL and the text after it into the array; without it the array
    // would end at the NUL and EDIT2 would be missing for the wrong reason.
    QTest::newRow("NUL ends what is read")
        << QByteArray("[ALLINEA]\nEDIT1=3\n\0EDIT2=4\n", 26) << "3"
        << "0"
        << "0";
}

void TestAlignmentSettings::fileReadsAs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, edit1);
    QFETCH(QString, edit2);
    QFETCH(QString, editC);
    WriteBytes(path_, bytes);
    const AlignmentSettings read = ReadAlignmentSettings(path_);
    // The fields are compared one at a time so that a failure names the one that differs.
    QCOMPARE(read.edit1, edit1);
    QCOMPARE(read.edit2, edit2);
    QCOMPARE(read.editC, editC);
}

void TestAlignmentSettings::missingOrUnreadableFileGivesZeros()
{
    QCOMPARE(ReadAlignmentSettings(path_), AlignmentSettings{});
    // Comparing with a default-constructed value would pass whatever the defaults are, so one of
    // them is checked by its text.
    QCOMPARE(ReadAlignmentSettings(path_).edit1, QStringLiteral("0"));
    // A folder in the file's place reads as no file.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("Allinea.ini")));
    QCOMPARE(ReadAlignmentSettings(path_), AlignmentSettings{});
    // init() removes files and links but no folder, so one left here would stand in the way of the
    // tests that follow.
    QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("Allinea.ini")));
}

void TestAlignmentSettings::oddFileReadsAsMissing_data()
{
    // Two of the values name a case handled by the test; the other two are used as they are, as
    // the target of a link.
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    QTest::newRow("link to /dev/zero") << "/dev/zero";
    QTest::newRow("dangling link") << "/nonexistent/Allinea.ini";
}

// A FIFO would block the read for ever and /dev/zero never ends: both read
// as no file, and Salva puts a regular file in their place.
void TestAlignmentSettings::oddFileReadsAsMissing()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and devices are POSIX files");
#else
    QFETCH(QString, what);
    const QString fifo = QDir(dir_.path()).filePath(QStringLiteral("fifo"));
    QFile::remove(fifo);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The FIFO is made for every row, used or not. The guard removes it even when a check fails
    // and returns early; in the "fifo" row it has been renamed by then and there is nothing left
    // to remove.
    const auto removeFifo = qScopeGuard([&] { QFile::remove(fifo); });
    if (what == QLatin1String("fifo"))
        QCOMPARE(rename(QFile::encodeName(fifo).constData(), QFile::encodeName(path_).constData()),
                 0);
    else
        QVERIFY(QFile::link(what == QLatin1String("link to fifo") ? fifo : what, path_));

    // Nobody has the FIFO open for writing, so a plain blocking open would hang the test here
    // rather than fail it.
    QCOMPARE(ReadAlignmentSettings(path_), AlignmentSettings{});

    const AlignmentSettings saved{QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("0")};
    WriteAlignmentSettings(path_, saved);
    const QFileInfo written(path_);
    QVERIFY(written.isFile());
    // isFile() follows links and would be true for a link to a regular file too. This check shows
    // that the link itself was replaced.
    QVERIFY(!written.isSymLink());
    QCOMPARE(ReadAlignmentSettings(path_), saved);
    // The save must replace the link without touching the device it led to.
    QVERIFY(!QFileInfo(QStringLiteral("/dev/zero")).isFile());
#endif
}

// A settings file of a gigabyte (sparse, so the test stays light) is read
// by its first kilobytes; the old reader took it all into memory.
void TestAlignmentSettings::longFileReadWithoutLoadingIt()
{
    WriteBytes(path_, "[ALLINEA]\r\nEDIT1=7\r\nEDIT2=9\r\n");
    QFile file(path_);
    // The file grows to 2^30 bytes without their being written. The added part reads as zero
    // bytes, so the text is followed directly by a NUL.
    QVERIFY(file.resize(qint64(1) << 30));
    const AlignmentSettings read = ReadAlignmentSettings(path_);
    QCOMPARE(read.edit1, QStringLiteral("7"));
    QCOMPARE(read.edit2, QStringLiteral("9"));
}

void TestAlignmentSettings::saveLeavesHeaderAndThreeKeys()
{
    // Whatever the old file held is gone.
    WriteBytes(path_, "; comment\n[ALTRO]\nX=1\n[ALLINEA]\nEDIT1=3\nEDIT9=9\n");
    WriteAlignmentSettings(path_,
                           {QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("0")});
    // The bytes fix the order of the keys, EDITC first, and the CR LF line ends. EDIT9, the
    // comment and the other section are not carried over.
    QCOMPARE(BytesOf(path_), QByteArray("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n"));
    // Hidden files are listed too, so a temporary file with a leading dot would show up here.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Allinea.ini")});
}

void TestAlignmentSettings::twoSavesInARowLeaveTheSameFile()
{
    const AlignmentSettings settings{QStringLiteral("-10"), QStringLiteral("80"),
                                     QStringLiteral("0")};
    WriteAlignmentSettings(path_, settings);
    const QByteArray first = BytesOf(path_);
    WriteAlignmentSettings(path_, settings);
    QCOMPARE(BytesOf(path_), first);
    // One line end for the header and one for each of the three keys. A save that added to the
    // file would leave eight after the second call.
    QCOMPARE(first.count("\r\n"), 4);
}

void TestAlignmentSettings::saveReadsBackUnchanged_data()
{
    QTest::addColumn<AlignmentSettings>("settings");
    QTest::newRow("numbers") << AlignmentSettings{"450", "-2147483648", "0"};
    // An empty value has to be written as a key with nothing after it: if the key were left out,
    // it would read back as "0".
    QTest::newRow("empty and word") << AlignmentSettings{"", "venti", ""};
    QTest::newRow("Windows-1252 characters") << AlignmentSettings{"1", "2", "\u20AC\u00E8"};
    // The reader strips blanks and one pair of quotes, so these would come back as 25 and 5 if
    // they were written bare. The lone quote is no pair.
    QTest::newRow("quotes and blanks at the ends") << AlignmentSettings{"\"25\"", " 5 ", "'"};
    // The first value has no quotes at its ends. The other two start and end with the same quote,
    // so written bare they would lose it and come back as empty text and x'y.
    QTest::newRow("quotes inside, empty quotes") << AlignmentSettings{"a\"b", "\"\"", "'x'y'"};
}

void TestAlignmentSettings::saveReadsBackUnchanged()
{
    QFETCH(AlignmentSettings, settings);
    WriteAlignmentSettings(path_, settings);
    QCOMPARE(ReadAlignmentSettings(path_), settings);
}

void TestAlignmentSettings::failedSaveKeepsTheOldFile_data()
{
    // Picks the branch in the test. The last branch is a plain else, so a new row needs its own
    // branch or it runs as the permissions case.
    QTest::addColumn<QString>("how");
    QTest::newRow("disk full while writing") << "file size";
    QTest::newRow("no file can be created") << "descriptors";
    QTest::newRow("folder not writable") << "permissions";
}

void TestAlignmentSettings::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, how);
    const QByteArray old("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n");
    WriteBytes(path_, old);
    const AlignmentSettings changed{QStringLiteral("100"), QStringLiteral("40"),
                                    QStringLiteral("0")};

#ifndef Q_OS_UNIX
    QSKIP("needs POSIX resource limits");
#else
    if (how == QLatin1String("file size")) {
        // Room for a few bytes only; the limit holds for root too.
        std::signal(SIGXFSZ, SIG_IGN);
        // The new content is 41 bytes, so a write is bound to hit the limit of 10. With SIGXFSZ
        // ignored, the write returns an error instead of the signal ending the process.
        LoweredLimit limit(RLIMIT_FSIZE, 10);
        QVERIFY(limit.ok());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteAlignmentSettings(path_, changed));
    } else if (how == QLatin1String("descriptors")) {
        // The number is worked out right before it is used, since a file opened in between would
        // shift it. The checks after the branches open files again, so the limit must not outlast
        // this block.
        LoweredLimit limit(RLIMIT_NOFILE, LowestFreeDescriptor());
        QVERIFY(limit.ok());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteAlignmentSettings(path_, changed));
    } else {
        if (geteuid() == 0)
            QSKIP("root writes into any folder");
        // Read and enter, but not write: existing files can still be opened, even for writing,
        // while none can be created or renamed. A save that wrote over the old file in place would
        // succeed here and fail the test.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Without write permission restored, neither init() nor the temporary folder's own
        // clean-up could delete the file.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, WriteAlignmentSettings(path_, changed));
    }
#endif
    QCOMPARE(BytesOf(path_), old);
    // No half-written file is left beside it.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Allinea.ini")});
}

// A link in the file's place, in a folder others write in: one another user
// planted to a file of ours is left alone, with nothing written; our own
// link to our own settings saves into them.
void TestAlignmentSettings::saveThroughALink_data()
{
    QTest::addColumn<bool>("planted");
    QTest::newRow("planted by another user") << true;
    QTest::newRow("made by the user") << false;
}

void TestAlignmentSettings::saveThroughALink()
{
    QFETCH(bool, planted);
#ifndef Q_OS_UNIX
    QSKIP("needs POSIX links");
#else
    if (planted && geteuid() != 0)
        QSKIP("only root can make a link that another user owns");
    // The target lives in a folder of its own, so the listing at the end shows what a save leaves
    // beside the target and not beside the link. The folder goes away with this function; the link
    // is left to init().
    QTemporaryDir home;
    const QString mine = home.filePath(QStringLiteral("mie-impostazioni.ini"));
    const QByteArray old("[ALLINEA]\r\nEDITC=0\r\nEDIT1=15\r\nEDIT2=20\r\n");
    WriteBytes(mine, old);
    QVERIFY(QFile::link(mine, path_));
    // lchown changes the owner of the link itself, where chown would follow it to the target. The
    // process runs as root here, so any other user id makes the link foreign.
    if (planted)
        QCOMPARE(lchown(QFile::encodeName(path_).constData(), 4271, 4271), 0);
    const AlignmentSettings changed{QStringLiteral("100"), QStringLiteral("40"),
                                    QStringLiteral("0")};
    if (planted) {
        // A plain try is used because the error code matters as well as the type: another IoError
        // would mean the save failed for a different reason.
        try {
            WriteAlignmentSettings(path_, changed);
            QFAIL("saved through a planted link");
        } catch (const IoError& error) {
            QCOMPARE(error.code(), IoError::PlantedLink);
        }
        QCOMPARE(BytesOf(mine), old);
    } else {
        WriteAlignmentSettings(path_, changed);
        QCOMPARE(BytesOf(mine), FormatAlignmentSettings(changed));
    }
    // Holds for both rows: a save that renamed its new file onto the link's path would have turned
    // the link into a regular file.
    QVERIFY(QFileInfo(path_).isSymLink());
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("mie-impostazioni.ini")});
#endif
}

QTEST_MAIN(TestAlignmentSettings)
#include "tst_alignmentsettings.moc"
