/*
 * Runs the register's searches, totals, sorts and drop-down offers on a small file in a temporary
 * folder and checks which record indexes come back. init() writes the same five slips before each
 * test and data row, so a test may append, overwrite or cut the file freely. find() reads the file
 * afresh and, when words are given, passes its result to sameInMemory(), which demands the same
 * from texts held in memory. Those texts outlive a test and are remade when the file's bytes
 * differ. Tests that lower setSmallestPart to split a short register put 131072 back, since the
 * setting outlives them too.
 */
#include "support/RecordBytes.h"

#include "register/RegisterReader.h"
#include "register/SlipAmount.h"
#include "search/ColumnRanks.h"
#include "search/PartyIndex.h"
#include "search/PartyIndexBuilder.h"
#include "search/RegisterCatalogue.h"
#include "search/RegisterColumns.h"
#include "search/RegisterParts.h"
#include "search/RegisterSearch.h"
#include "search/SearchFold.h"
#include "search/SlipMatcher.h"
#include "support/SlipPattern.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace RecordBytes;

namespace {

// Gives one byte for each UTF-16 unit, so "Città" takes 5 bytes and ends in 0xE0, where its UTF-8
// form takes 6. Anything above U+00FF becomes '?': Cp("€ a-b") is stored as "? a-b". A character
// the register keeps in a byte that is not its Unicode number has to be written as a raw byte
// instead.
QByteArray Cp(const char* utf8)
{
    QByteArray bytes;
    for (QChar c : QString::fromUtf8(utf8))
        bytes.append(char(c.unicode() <= 0xFF ? c.unicode() : '?'));
    return bytes;
}

// The first record added takes the index that equals the count of whole slips already there: after
// the fixture's five it is 5. Callers number their slips to match. A failed QVERIFY leaves only
// this helper; the calling test is marked failed but runs on.
void Append(const QString& path, const QList<QByteArray>& records)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    for (const QByteArray& record : records)
        file.write(record);
}

// ReadWrite keeps what the file holds, where WriteOnly alone would empty it. The index is widened
// before the multiplication so that the offset is worked out in 64 bits. The file keeps its
// length, which makes this the way to test a change that the size does not betray.
void Overwrite(const QString& path, int index, const QByteArray& record)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(qint64(index) * Size);
    file.write(record);
}

// Names the element type for the rows and comparisons: a bare {0, 3} has no type to stream into a
// data row, and its comma would split the arguments of QCOMPARE.
std::vector<qint64> Records(std::initializer_list<qint64> list)
{
    return std::vector<qint64>(list);
}

} // namespace

// The search, order and offers of the register window and the drop-downs,
// on small registers written byte by byte.
class TestRegisterSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    // Kept across tests, because making the texts means starting work aside and waiting for it.
    // Valid only for the file content in heldBytes_; the two are replaced together.
    std::unique_ptr<ColumnRanks> held_;
    QByteArray heldBytes_;

    // Five slips as an office keeps them: two payees, one slip deleted, one
    // amount that another program wrote as letters.
    void writeFixture()
    {
        // Expected values all over the tests lean on these slips. Index and N. agree; 0, 2 and 3
        // are one payee once case is ignored, but 2 is deleted and 3 has another account. The
        // cents "5" of slip 1 mean 50, so it is worth 9050. The live slips of that payee bear the
        // same reason, which oneReasonFollowsTheRegister() needs.
        WriteRecords(path_, {Live("0", {{"INTEST1", "COMUNE DI TORINO"},
                                        {"CCNR", "1111"},
                                        {"IMPORTO", "1180"},
                                        {"CENTES", "50"},
                                        {"CAUSAL1", "TARI rata 1"},
                                        {"ESEG1", "Rossi Mario"},
                                        {"LOCAL", Cp("Città")}}),
                             Live("1", {{"INTEST1", "Condominio Verdi"},
                                        {"CCNR", "2222"},
                                        {"IMPORTO", "90"},
                                        {"CENTES", "5"},
                                        {"ESEG1", "Bianchi Anna"},
                                        {"LOCAL", "Ivrea"}}),
                             Deleted("2", {{"INTEST1", "Comune di Torino"},
                                           {"CCNR", "1111"},
                                           {"IMPORTO", "7"},
                                           {"CENTES", "00"},
                                           {"ESEG1", "Rossi Mario"}}),
                             Live("3", {{"INTEST1", "comune di torino"},
                                        {"CCNR", "1112"},
                                        {"IMPORTO", "x1"},
                                        {"CENTES", "00"},
                                        {"CAUSAL1", "TARI rata 1"},
                                        {"ESEG1", "Rossi Mario"},
                                        {"VIA", "Via Po 1"}}),
                             Live("4", {{"INTEST1", Cp("Società Acqua")},
                                        {"CCNR", "3333"},
                                        {"IMPORTO", "2000"},
                                        {"CENTES", "00"},
                                        {"ESEG1", "Bianchi Anna"}})});
    }

    // What the file's reading finds; the texts held apart find the same.
    RegisterFound find(const QString& words, bool withDeleted = false,
                       std::optional<qint64> from = {}, std::optional<qint64> to = {})
    {
        // Reader and catalogue are made anew at each call, so a slip appended or overwritten just
        // before is seen without any call to follow().
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        RegisterSearch search{SlipMatcher(words), from, to, withDeleted};
        RegisterFound found = FindSlips(reader, catalogue, search);
        // A search without words is judged by the file's reading alone; the texts in memory are
        // compared only where there are words to look for.
        if (!search.words.isEmpty())
            sameInMemory(catalogue, search, found);
        return found;
    }

    // `read` is the answer already got from the file. `within` limits the search to those slips,
    // as a narrowing search does, and `withinWords` are the words that found them. Both must be
    // the ones `read` was made with, or the two answers differ for no fault of the search.
    void sameInMemory(const RegisterCatalogue& catalogue, const RegisterSearch& search,
                      const RegisterFound& read, const std::vector<qint64>* within = nullptr,
                      const SlipMatcher* withinWords = nullptr)
    {
        // Made once for each content of the file.
        QFile file(path_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The whole content is compared, not the size or the time, so a slip overwritten in place
        // or a file rewritten to the same length also brings new texts. Repeated searches of one
        // content, as in heldTextsFindWhatTheFileFinds(), share a single making.
        if (!held_ || heldBytes_ != bytes) {
            held_ = std::make_unique<ColumnRanks>(path_, catalogue);
            heldBytes_ = bytes;
            held_->startAside();
        }
        // searchTexts() gives nothing until the work started by startAside() is done, so it is
        // asked again every millisecond. The 20 seconds only bound a run that would otherwise
        // hang; the check after the loop turns that case into a failure.
        QElapsedTimer waited;
        waited.start();
        while (!held_->searchTexts() && waited.elapsed() < 20000)
            QThread::msleep(1);
        QVERIFY(held_->searchTexts());
        // The search in memory may decline and return an empty optional. Here that counts as a
        // failure: every search passed in must be answered from memory.
        const std::optional<RegisterFound> held =
            FindSlipsInMemory(*held_->searchTexts(), catalogue, search, within, withinWords);
        QVERIFY(held);
        QCOMPARE(held->records, read.records);
        QCOMPARE(held->deleted, read.deleted);
        QCOMPARE(held->total.liveCents, read.total.liveCents);
        QCOMPARE(held->total.deletedCents, read.total.deletedCents);
        QCOMPARE(held->total.unreadable, read.total.unreadable);
    }

private slots:
    void initTestCase() { path_ = dir_.filePath(QStringLiteral("salvatox1.dati")); }
    // Qt Test calls this before every data row as well as every test, so rows of one test do not
    // see each other's appended slips.
    void init() { writeFixture(); }

    void foldIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("accent in the file") << Cp("CITTÀ") << "citta" << true;
        QTest::newRow("accent typed") << QByteArray("CITTA") << "città" << true;
        QTest::newRow("cedilla, tilde, umlaut") << Cp("ÇÑÜ") << "cnu" << true;
        // The stored byte is written raw because Cp() would turn Œ, U+0152, into '?'. In the
        // register's one-byte text 0x8C is Œ, and the typed œ is U+0153, so both the case and the
        // two ways of writing the letter have to meet.
        QTest::newRow("Œ and œ") << QByteArray("\x8C") << "\u0153" << true;
        // The typed text has a plain e followed by the combining accent U+0301, two characters,
        // against the single stored byte for É. Folding must drop the accent in either form.
        QTest::newRow("decomposed accent typed") << Cp("PERCHÉ") << "perche\u0301" << true;
        QTest::newRow("other letter") << QByteArray("CITTA") << "citte" << false;
        // The length 6 is given because the constructor would otherwise stop at the zero and store
        // only "RO". The match lies after the zero, so the search must go by length and not by
        // terminator.
        QTest::newRow("byte 0 inside") << QByteArray("RO\0SSI", 6) << "ssi" << true;
        QTest::newRow("longer than the text") << QByteArray("ab") << "abc" << false;
    }
    void foldIgnoresCaseAndAccents()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // Only the typed side is folded beforehand. The stored bytes go in as they are, so
        // containsFolded() has to fold them itself while it compares.
        const QByteArray needle = SearchFold::foldText(typed);
        QCOMPARE(SearchFold::containsFolded(std::string_view(stored.constData(), stored.size()),
                                            std::string_view(needle.constData(), needle.size())),
                 found);
    }

    void cellsShowWhatTheFileHolds()
    {
        QByteArray bytes = Live("7", {{"INTEST1", "ROSSI"},
                                      {"INTEST2", "SRL"},
                                      {"IMPORTO", "x1"},
                                      {"CENTES", "5"},
                                      {"ESEG1", QByteArray("A\0B", 3)}});
        // A field starts with its length byte, and this one claims 200 bytes for a field that
        // holds 5. The cell must show 5 characters, cut at the field's capacity, and not run on
        // into the fields behind it.
        bytes[PlaceOf("CAP").offset] = char(200); // length above capacity
        const SlipRecord record = slipOf(bytes);
        QCOMPARE(RegisterCellText(record, RegisterColumn::Intestato), QStringLiteral("ROSSI SRL"));
        // An amount that is no number is shown as stored, euro and cents joined by a comma. The
        // lone "5" is not filled up to "50" here, though as a readable amount it would count as 50
        // cents.
        QCOMPARE(RegisterCellText(record, RegisterColumn::Importo), QStringLiteral("x1,5"));
        QCOMPARE(RegisterCellText(record, RegisterColumn::Eseguito), QStringLiteral("A B"));
        QCOMPARE(RegisterCellText(record, RegisterColumn::Cap).size(), 5);
    }

    void search_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("withDeleted");
        QTest::addColumn<std::vector<qint64>>("found");
        QTest::newRow("nothing typed") << "" << false << Records({0, 1, 3, 4});
        QTest::newRow("with the deleted") << "" << true << Records({0, 1, 2, 3, 4});
        QTest::newRow("any case") << "TORINO" << false << Records({0, 3});
        QTest::newRow("accents") << "citta" << false << Records({0});
        // The two words are met in different fields of slip 3: "rossi" in ESEG1 and "po" in VIA.
        // Slip 0 has the same Rossi but no "po", so one word out of two is not enough.
        QTest::newRow("every word, any field") << "rossi po" << false << Records({3});
        QTest::newRow("account") << "222" << false << Records({1});
        // The file holds "1180" and "50" in two fields, without dot or comma. The match must
        // therefore be against the amount as the window writes it, not against the stored bytes.
        QTest::newRow("amount as shown") << "1.180,50" << false << Records({0});
        QTest::newRow("amount as typed") << "90,5" << false << Records({1});
        QTest::newRow("deleted found too") << "torino" << true << Records({0, 2, 3});
        QTest::newRow("nothing") << "milano" << false << Records({});
    }
    void search()
    {
        QFETCH(QString, words);
        QFETCH(bool, withDeleted);
        QFETCH(std::vector<qint64>, found);
        QCOMPARE(find(words, withDeleted).records, found);
    }

    // Words are looked for in the stored text of each field alone: not in the
    // bytes past a field's length, not across two fields; the first and the
    // last byte of the searched fields count.
    void wordsWithinTheStoredText()
    {
        QByteArray cut = Live("5", {{"INTEST1", "Condominio Rossi"},
                                    {"CENTES", "77"},
                                    {"CAUSAL1", "Zeta"},
                                    {"CAUSAL2", QByteArray(44, 'q') + 'W'}});
        // Lowering the length byte leaves the old bytes in the field, as a shorter text written
        // over a longer one does. The slip now reads "Condominio", and a search that took in the
        // whole field would still find "rossi" behind it.
        cut[PlaceOf("INTEST1").offset] = char(10); // "Condominio"; " Rossi" is left over
        Append(path_, {cut});
        QCOMPARE(find(QStringLiteral("condominio")).records, Records({1, 5}));
        QCOMPARE(find(QStringLiteral("condominio rossi")).records, Records({}));
        // "77" ends the text of CENTES and "Zeta" begins that of CAUSAL1; a match must not join
        // the end of one field to the beginning of another.
        QCOMPARE(find(QStringLiteral("77zeta")).records, Records({}));
        QCOMPARE(find(QStringLiteral("qw")).records, Records({5}));
        // The field has 44 q before its W and the typed word has more, so the match would have to
        // begin before the field's first byte.
        QCOMPARE(find(QStringLiteral("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqw")).records,
                 Records({}));
        QCOMPARE(find(QStringLiteral("5")).records, Records({0, 1, 5})); // cents, cents, N.
    }

    // The texts held apart find what the file's reading finds, for every
    // kind of word: amounts typed and shown, accents, empty fields, the
    // deleted slips, a narrowing search, a register in parts.
    void heldTextsFindWhatTheFileFinds_data()
    {
        // There is no column of expected records: a row asks only that file and memory agree,
        // whatever the answer. The words mix amounts whole and in pieces, lone signs, and words
        // found in one field, in several or nowhere.
        QTest::addColumn<QString>("words");
        for (const char* words : {"25,5",
                                  "25,50",
                                  "1.234,56",
                                  "1234,56",
                                  "234,5",
                                  ",",
                                  "25,",
                                  ",5",
                                  "1.2",
                                  ".",
                                  "x1",
                                  "angelo",
                                  "ÀNGELO rossi",
                                  "o r",
                                  "servizio",
                                  "007",
                                  "7",
                                  "0",
                                  "90,5",
                                  "5",
                                  "torino 1.180",
                                  "città",
                                  "CITTA ivrea",
                                  "rata 1",
                                  "zz",
                                  "€",
                                  "a-b",
                                  "comune 1111 1.180,50"})
            QTest::newRow(words) << QString::fromUtf8(words);
    }
    void heldTextsFindWhatTheFileFinds()
    {
        QFETCH(QString, words);
        // Each of these five slips gets an index from 5 to 9; the one numbered "007" is at 9. Its
        // amount, 7, also equals that of the fixture's deleted slip. The deleted slip at 8 writes
        // as 50 the cents that slip 5 writes as 5, so both are worth 2550.
        Append(path_, {Live("5", {{"IMPORTO", "25"}, {"CENTES", "5"}, {"INTEST1", "Acqua"}}),
                       Live("6", {{"IMPORTO", "1234"}, {"CENTES", "56"}, {"CAP", "10100"}}),
                       Live("7", {{"INTEST2", "Servizio"}, {"CAUSAL2", "rata 1"}}),
                       Deleted("8", {{"INTEST1", Cp("ÀNGELO")},
                                     {"INTEST2", "rossi"},
                                     {"IMPORTO", "25"},
                                     {"CENTES", "50"}}),
                       Live("007", {{"ESEG2", Cp("€ a-b")}, {"IMPORTO", "7"}})});
        for (bool withDeleted : {false, true}) {
            // The results are thrown away because the comparison is made inside find(). The second
            // call adds a range in cents, from 5,00 to 2.000,00, so that words and amounts are
            // also judged together.
            find(words, withDeleted);
            find(words, withDeleted, 500, 200000);
        }
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        // Narrowing the slips an earlier search found, in any order, and in parts.
        std::vector<qint64> earlier = {9, 0, 8, 3, 5, 1, 6};
        // A search with the deleted slips and no range. The list above is out of file order and
        // leaves out slips 2, 4 and 7, so a match on one of those must not come back.
        const RegisterSearch search{SlipMatcher(words), {}, {}, true};
        sameInMemory(catalogue, search, FindSlips(reader, catalogue, search, &earlier), &earlier);
        // With parts of as few as 2 slips the ten slips here can be split; at 131072 they would be
        // read as one. The value is put back after the call because it belongs to no object of
        // this test.
        RegisterParts::setSmallestPart(2);
        sameInMemory(catalogue, search, FindSlips(reader, catalogue, search), nullptr);
        RegisterParts::setSmallestPart(131072);
        // One more word typed: the words that found the slips shown are not
        // looked for again.
        const RegisterSearch wider{
            SlipMatcher(words.section(QLatin1Char(' '), 0, 0)), {}, {}, true};
        // Take "comune 1111 1.180,50": the first word alone finds slips 0, 2 and 3, and the full
        // search within them leaves 0. For a row of one word both searches are the same, and
        // nothing more is dropped.
        const std::vector<qint64> shown = FindSlips(reader, catalogue, wider).records;
        sameInMemory(catalogue, search, FindSlips(reader, catalogue, search, &shown), &shown,
                     &wider.words);
    }

    // A long register is read and searched in parts at once: the parts find
    // what one reading finds, in file order, with the same count and sum.
    void partsFindWhatOneReadingFinds()
    {
        Append(path_, {Live("5", {{"INTEST1", "Comune di Asti"}, {"IMPORTO", "3"}}),
                       Deleted("6", {{"INTEST1", "Comune di Bra"}}), Live("7"),
                       QByteArray(100, 'T')}); // and a torn tail
        // Gathers all that is to be compared in one value, with its own reader and catalogue, so
        // that the catalogue too is loaded under the part size in force at the call.
        const auto everything = [this] {
            RegisterReader reader(path_);
            RegisterCatalogue catalogue;
            catalogue.load(reader);
            QList<RegisterFound> found;
            for (const char* words : {"", "comune", "torino rossi", "1.180"}) {
                found.append(FindSlips(reader, catalogue,
                                       {SlipMatcher(QString::fromLatin1(words)), {}, {}, true}));
                // The first search has no words and takes the deleted slips, so found.front()
                // lists the whole register. Each live-only search is narrowed to that list, which
                // tries the narrowing in parts as well.
                found.append(FindSlips(reader, catalogue,
                                       {SlipMatcher(QString::fromLatin1(words)), {}, {}, false},
                                       &found.front().records));
            }
            std::vector<qint64> cents;
            // The deleted mark is added as 0 or 1 so that one number shows both facts for an
            // index: the deleted slip 2, worth 700, gives 701. The numbers are only compared place
            // by place between the two runs.
            for (qint64 i = 0; i < catalogue.size(); ++i)
                cents.push_back(catalogue.cents(i) + catalogue.isDeleted(i));
            // And sorted: the slips in file order of each part, then by name.
            for (RegisterColumn column : {RegisterColumn::Intestato, RegisterColumn::Cap}) {
                // Reversed first, so that a sort which left its input alone would not pass for
                // file order. No slip here is given a CAP, so that column tries nothing but the
                // order of ties. The sorted indexes join the cents in one list and are compared
                // with them.
                std::vector<qint64> records = found.front().records;
                std::reverse(records.begin(), records.end());
                SortSlips(reader, catalogue, records, column, false);
                cents.insert(cents.end(), records.begin(), records.end());
            }
            return std::make_pair(found, cents);
        };
        const auto once = everything();
        RegisterParts::setSmallestPart(2);
        const auto inParts = everything();
        // Put back before the comparisons: a QCOMPARE that fails returns at once, and the small
        // parts would then stay in force for the tests that follow.
        RegisterParts::setSmallestPart(131072);
        QCOMPARE(inParts.second, once.second);
        QCOMPARE(inParts.first.size(), once.first.size());
        for (qsizetype i = 0; i < once.first.size(); ++i) {
            QCOMPARE(inParts.first[i].records, once.first[i].records);
            QCOMPARE(inParts.first[i].deleted, once.first[i].deleted);
            QCOMPARE(inParts.first[i].total.liveCents, once.first[i].total.liveCents);
            QCOMPARE(inParts.first[i].total.deletedCents, once.first[i].total.deletedCents);
        }
        // Agreement alone would accept the same wrong answer twice, so one result is also held
        // against known slips. Two searches are stored for each text, so index 2 is "comune" with
        // the deleted ones: slips 2 and 6 are deleted and still listed.
        QCOMPARE(once.first[2].records, Records({0, 2, 3, 5, 6}));
    }

    // A block read from any record on gives that record's bytes and the
    // ones after it: the reader moves its buffer by a record for some places
    // in the file, and every place within a page is tried here.
    void blocksGiveTheirRecordsFromAnyPlace()
    {
        // A page of 4096 bytes has 2048 even places, and the loop below starts a block at each of
        // the 2049 records that have one after them. Inside this test the name hides the helper
        // Records().
        constexpr int Records = 2050; // a record at every even place within a page
        QByteArray file(Records * SlipRecordSize, Qt::Uninitialized);
        // Each record's bytes count up from 31 times its index, modulo 256: record 0 starts 0, 1,
        // 2 and record 1 starts 31, 32, 33. A block off by one byte or one record thus differs in
        // every byte. The array is created uninitialized, so the loop must fill all of it.
        for (qsizetype at = 0; at < file.size(); ++at)
            file[at] = char((at / SlipRecordSize * 31 + at % SlipRecordSize) & 0xFF);
        WriteBytes(path_, file);
        const auto written = [&](qint64 index) {
            return file.mid(index * SlipRecordSize, SlipRecordSize);
        };
        RegisterReader reader(path_);
        for (qint64 first = 0; first + 1 < Records; ++first) {
            const std::vector<qint64> two{first, first + 1};
            QList<qint64> seen;
            // The comparison inside the callback checks the bytes; `seen` checks that the callback
            // ran exactly once for each record and in order. Without the second check a scan that
            // called nothing back would pass.
            reader.scanSome(two, [&](qint64 index, const SlipRecord& record) {
                seen.append(index);
                QCOMPARE(bytesOf(record), written(index));
            });
            QCOMPARE(seen, (QList<qint64>{first, first + 1}));
        }
    }

    void rangeCountAndSum()
    {
        // Both bounds are in cents. Slip 4, at exactly 200000, is in, so the upper bound is
        // inclusive; the deleted slip 2, at 700, lies below the range. The live sum is 327100.
        RegisterFound found = find(QString(), true, 9000, 200000);
        QCOMPARE(found.records, Records({0, 1, 4})); // the letters amount is in no range
        QCOMPARE(found.total.liveCents, qint64(118050 + 9050 + 200000));
        found = find(QString(), true);
        QCOMPARE(found.deleted, qint64(1));
        QCOMPARE(found.total.liveCents + found.total.deletedCents,
                 qint64(118050 + 9050 + 700 + 200000)); // "x1" adds nothing
        // Counted apart from the sums, so that the slip with "x1" is still listed and known
        // although no amount could be added for it.
        QCOMPARE(found.total.unreadable, qint64(1));
        // The stored "5" cents are 50: found at 90,50, summed as such, and
        // never at 90,05.
        QCOMPARE(find(QString(), false, 9050, 9050).records, Records({1}));
        QVERIFY(find(QString(), false, 9005, 9005).records.empty());
        QCOMPARE(find(QStringLiteral("90,50")).records, Records({1}));
        QVERIFY(find(QStringLiteral("90,05")).records.empty());
    }

    // A search that adds letters looks only at the slips already found, and
    // finds what a whole search would.
    void narrowingFindsTheSame()
    {
        // One search narrows another when each earlier word lies inside a later one: "tor" is in
        // "torino". "tor" does not contain "torino", and "rossi" does not contain "tor", so slips
        // those searches left out could match and the whole register has to be searched.
        QVERIFY(SlipMatcher(u"torino rossi").narrows(SlipMatcher(u"tor")));
        QVERIFY(!SlipMatcher(u"tor").narrows(SlipMatcher(u"torino")));
        QVERIFY(!SlipMatcher(u"rossi").narrows(SlipMatcher(u"tor")));
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        // The wide search finds the live slips 0, 1, 3 and 4, and "torino" within them leaves 0
        // and 3, as the search of the whole file does.
        const RegisterFound wide = FindSlips(reader, catalogue, {SlipMatcher(u"o"), {}, {}, false});
        const RegisterFound narrow =
            FindSlips(reader, catalogue, {SlipMatcher(u"torino"), {}, {}, false}, &wide.records);
        QCOMPARE(narrow.records, find(QStringLiteral("torino")).records);
    }

    void sortByColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // The expected order lists indexes. For the amounts, slip 3 has no number and comes first,
        // then slips 2, 1, 10, 0, 9 and 4 follow with 700, 9050, 20000, 118050, 150000 and 200000
        // cents.
        QTest::addColumn<std::vector<qint64>>("order");
        // Numbers as numbers: "10" after "9".
        QTest::newRow("N. descending")
            << int(RegisterColumn::Numero) << true << Records({10, 9, 4, 3, 2, 1, 0});
        // "x1" is no number: first; 90,05 before 1.180,50.
        QTest::newRow("amount") << int(RegisterColumn::Importo) << false
                                << Records({3, 2, 1, 10, 0, 9, 4});
        // Case and accents ignored, equal names in file order.
        QTest::newRow("payee") << int(RegisterColumn::Intestato) << false
                               << Records({9, 10, 0, 2, 3, 1, 4});
        // Not the ascending row read backwards: the names are turned round, but 0, 2, 3 and 9, 10,
        // which are alike once folded, stay in file order.
        QTest::newRow("payee descending")
            << int(RegisterColumn::Intestato) << true << Records({4, 1, 0, 2, 3, 9, 10});
    }
    void sortByColumn()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(std::vector<qint64>, order);
        // The bare slips 5 to 8 only fill the places, so that "9" and "10" stand at the indexes of
        // the same number. They are not among the slips sorted below.
        Append(path_, {Live("5"), Live("6"), Live("7"), Live("8"),
                       Live("9", {{"INTEST1", "Acea"}, {"IMPORTO", "1500"}}),
                       Live("10", {{"INTEST1", "Acea"}, {"IMPORTO", "200"}})});
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        // The starting order has 10 before 9 and puts 3 before 2 and 0, the reverse of what equal
        // names must end in. A sort that merely kept its input order on ties would fail; ties have
        // to be settled by the place in the file.
        std::vector<qint64> records = Records({4, 3, 10, 2, 9, 1, 0});
        SortSlips(reader, catalogue, records, RegisterColumn(column), descending);
        QCOMPARE(records, order);
    }

    // Every way a column is sorted gives the order of a plain stable sort of
    // the folded texts: in one part, in parts at once, by the ranks of the
    // whole register made aside or on demand. Names alike but for case and
    // accents, and empty ones, tie; ties keep the file order both ways.
    void sortsAgreeOnTies_data()
    {
        QTest::addColumn<bool>("lettersAmount");
        QTest::newRow("amounts and numbers near each other") << false;
        QTest::newRow("an amount in letters") << true;
    }
    void sortsAgreeOnTies()
    {
        QFETCH(bool, lettersAmount);
        const QList<QByteArray> names = {Cp("Città di Castello"),
                                         Cp("CITTÀ DI CASTELLO"),
                                         Cp("citta di castello"),
                                         Cp("Cantù"),
                                         "CANTU",
                                         Cp("Forlì"),
                                         "forli ",
                                         "",
                                         "Rossi",
                                         "Rossi Mario",
                                         Cp("Æon")};
        const QList<QByteArray> seconds = {"", "presso", "PRESSO", Cp("è")};
        QList<QByteArray> records;
        quint32 seed = 7;
        // A small generator with a fixed seed, so each run writes the same 300 slips and a failure
        // can be repeated. quint32 wraps without harm and the upper bits are used: the first draw
        // gives 52332, and modulo 11 that picks names[5], "Forlì". A draw added or removed changes
        // all slips after it.
        const auto next = [&seed](int below) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(below));
        };
        for (int i = 0; i < 300; ++i) {
            const QByteArray name = names[next(int(names.size()))];
            const QByteArray second = seconds[next(int(seconds.size()))];
            const QByteArray number =
                next(10) == 0 ? QByteArray("A1") : QByteArray::number(next(150));
            // Small ranges on purpose of ties: euro run from 0 to 39 and cents are 0, 5 or 10,
            // where "5" stands for 50. Numbers run from 0 to 149, with about one slip in ten
            // numbered "A1", which is no number.
            QByteArray euro = QByteArray::number(next(40));
            if (lettersAmount && i == 150)
                euro = "x1";
            records.append(Live(number, {{"INTEST1", name.left(34)},
                                         {"INTEST2", second},
                                         {"ESEG1", name.left(23)},
                                         {"CAUSAL1", second},
                                         {"CAUSAL2", name.left(45)},
                                         {"VIA", second},
                                         {"LOCAL", name.left(17)},
                                         {"CAP", QByteArray::number(next(3))},
                                         {"CCNR", name.left(10)},
                                         {"IMPORTO", euro},
                                         {"CENTES", QByteArray::number(next(3) * 5)}}));
        }
        WriteRecords(path_, records);
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        // Some of the slips, in another order than the file's.
        std::vector<qint64> shown;
        // Runs from the last slip to the first and leaves out every index that is 3 modulo 7, so
        // 257 of the 300 are sorted. Slip 150 is among those left out (7 * 21 + 3): its amount in
        // letters bears on the ranking of the whole register, not on the slips sorted.
        for (qint64 i = catalogue.size() - 1; i >= 0; --i)
            if (i % 7 != 3)
                shown.push_back(i);
        // One object starts making the rankings aside, the other makes each when it is first asked
        // for. Neither is waited for: ranking() must give a finished ranking at once or after its
        // own work.
        ColumnRanks aside(path_, catalogue);
        aside.startAside();
        ColumnRanks onDemand(path_, catalogue);
        for (int c = 0; c < RegisterColumnCount; ++c) {
            const auto column = RegisterColumn(c);
            const ColumnFields fields = FieldsOf(column);
            // Builds the sort key from the raw bytes of the slip, without the reader, as an
            // independent measure for the sorts. The length byte is read as quint8, since a plain
            // char may be signed and a length above 127 would turn negative.
            const auto keyOf = [&](qint64 index) -> QByteArray {
                const QByteArray& record = records[index];
                const auto stored = [&](SlipField field) {
                    const Place place = PlaceOf(InfoOf(field).name);
                    return record.mid(place.offset + 1, quint8(record[place.offset]));
                };
                QByteArray key = SearchFold::foldBytes(stored(fields.fields[0]).toStdString());
                if (fields.count == 2) {
                    const QByteArray more =
                        SearchFold::foldBytes(stored(fields.fields[1]).toStdString());
                    // A blank goes between the two texts only when both are there. "cantu" and
                    // "presso" give "cantu presso", while an empty first text and "presso" give
                    // "presso", with no blank in front that would sort it before the letters.
                    if (!key.isEmpty() && !more.isEmpty())
                        key += ' ';
                    key += more;
                }
                return key;
            };
            for (bool descending : {false, true}) {
                std::vector<qint64> plain = shown;
                // Brought into file order first, because the stable sorts below keep equal slips
                // as they find them, and `shown` runs backwards.
                std::sort(plain.begin(), plain.end());
                if (column == RegisterColumn::Numero || column == RegisterColumn::Importo) {
                    const auto number = [&](qint64 index) {
                        return column == RegisterColumn::Numero ? qint64(catalogue.number(index))
                                                                : catalogue.cents(index);
                    };
                    std::stable_sort(plain.begin(), plain.end(), [&](qint64 a, qint64 b) {
                        // Descending turns the comparison round instead of reversing the result,
                        // so equal numbers stay in file order in both directions. The text sort
                        // below does the same by swapping its two keys.
                        return descending ? number(a) > number(b) : number(a) < number(b);
                    });
                } else {
                    std::stable_sort(plain.begin(), plain.end(), [&](qint64 a, qint64 b) {
                        return descending ? keyOf(b) < keyOf(a) : keyOf(a) < keyOf(b);
                    });
                }
                const QByteArray what =
                    RegisterColumnTitle(column).toUtf8() + (descending ? " down" : " up");
                std::vector<qint64> once = shown;
                SortSlips(reader, catalogue, once, column, descending);
                QVERIFY2(once == plain, what.constData());
                RegisterParts::setSmallestPart(7);
                std::vector<qint64> inParts = shown;
                SortSlips(reader, catalogue, inParts, column, descending);
                RegisterParts::setSmallestPart(131072);
                QVERIFY2(inParts == plain, what.constData());
                // A ranking covers the whole register and serves both directions and any choice of
                // slips, so the same object is asked again for each. SortByRanking() must return
                // true here, as all the slips shown are ranked.
                for (ColumnRanks* ranks : {&aside, &onDemand}) {
                    std::vector<qint64> ranked = shown;
                    QVERIFY(SortByRanking(ranks->ranking(column), ranked, descending));
                    QVERIFY2(ranked == plain, what.constData());
                }
            }
        }
        // Once made, a ranking is kept: both calls must give the same object, not an equal one. An
        // object that was neither started nor asked has none to show, and madeRanking() then
        // returns null without making it.
        QVERIFY(onDemand.madeRanking(RegisterColumn::Via) ==
                &onDemand.ranking(RegisterColumn::Via));
        QVERIFY(!ColumnRanks(path_, catalogue).madeRanking(RegisterColumn::Numero));
        // Slips the file no longer holds rank with an empty key, first.
        const std::vector<qint64> past = {0, 1, catalogue.size(), catalogue.size() + 5};
        // The file ends at index 299, so 300 and 305 are past it. Both get rank 0, the place of
        // the empty key, and so sort ahead of any slip with a name instead of stopping the
        // ranking.
        const KeyRanking withPast = RankRecords(reader, past, RegisterColumn::Intestato, false);
        QCOMPARE(withPast.ranks.size(), std::size_t(4));
        QCOMPARE(withPast.ranks[2], 0u);
        QCOMPARE(withPast.ranks[3], 0u);
        // A slip past what was ranked is left to the sort that reads it.
        std::vector<qint64> beyond = {catalogue.size(), 0};
        // On refusal the list must stay untouched, as the next line checks, because the caller
        // goes on to sort that same list by reading the slips.
        QVERIFY(!SortByRanking(aside.ranking(RegisterColumn::Via), beyond, false));
        QCOMPARE(beyond, Records({catalogue.size(), 0}));
    }

    // A save is read alone; a change or a file put in the place is read whole.
    void catalogueFollowsTheFile()
    {
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        // follow() tells whether anything had to be read. Right after load() the file is
        // unchanged, so it must say no.
        QVERIFY(!catalogue.follow(reader));
        Append(path_, {Live("5", {{"IMPORTO", "3"}})});
        QVERIFY(catalogue.follow(reader));
        QCOMPARE(catalogue.size(), qint64(6));
        QCOMPARE(catalogue.cents(5), qint64(300));
        Overwrite(path_, 1, Deleted("1"));
        // The overwrite leaves the size as it was, so a look at the file's length would miss it.
        // The catalogue has to notice the change by other means and take up the new mark.
        QVERIFY(catalogue.follow(reader));
        QVERIFY(catalogue.isDeleted(1));

        QFile::remove(path_);
        WriteRecords(path_, {Live("0", {{"IMPORTO", "9"}})});
        // The reader was opened on the path before the file was removed. It must turn to the new
        // file there, and the catalogue must drop the old slips: the size falls from 6 to 1.
        QVERIFY(catalogue.follow(reader));
        QCOMPARE(catalogue.size(), qint64(1));
        QCOMPARE(catalogue.cents(0), qint64(900));
    }

    // Slips shown before the tables were read, or saved since, are judged
    // deleted or live from the file itself.
    void anyDeletedReadsThePlacesPastTheTables()
    {
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        // nothing read yet: slip 2 is the fixture's deleted one
        QVERIFY(catalogue.anyDeleted({4, 2, 0}, reader));
        QVERIFY(!catalogue.anyDeleted({4, 3, 1, 0}, reader));
        catalogue.load(reader);
        Append(path_, {Live("5"), Deleted("6")});
        // The catalogue was loaded with five slips and has not followed since, so 5 and 6 lie past
        // its tables and are read from the file. Index 9 in the next check exists in neither and
        // counts as not deleted.
        QVERIFY(catalogue.anyDeleted({4, 6}, reader));
        QVERIFY(!catalogue.anyDeleted({0, 5, 9}, reader));
        QVERIFY(catalogue.anyDeleted({2}, reader));
    }

    void badRecordsAreSearched()
    {
        // All five length bytes claim 255, more than the fields hold. The slip must still be found
        // by the text in its field, and its number, which can no longer be read, is given as -1.
        // The 100 bytes after it are less than a slip and are not counted.
        QByteArray torn = Live("5", {{"INTEST1", "TORINO"}});
        for (const char* name : {"INTEST1", "CCNR", "IMPORTO", "CENTES", "NUMERO"})
            torn[PlaceOf(name).offset] = char(255);
        Append(path_, {torn, QByteArray(100, 'T')}); // and a torn tail
        QCOMPARE(find(QStringLiteral("torino")).records, Records({0, 3, 5}));
        RegisterReader reader(path_);
        RegisterCatalogue catalogue;
        catalogue.load(reader);
        QCOMPARE(catalogue.size(), qint64(6));
        QCOMPARE(catalogue.number(5), -1);
    }

    void offers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<std::vector<qint64>>("records");
        // One payee in any case, its newest spelling; deleted slips offer nothing.
        QTest::newRow("payee") << int(PartyIndex::Kind::Payee) << "COMUNE"
                               << QStringList{"comune di torino"} << QStringList{"1112"}
                               << Records({3});
        // The payee of slips 0 and 3 is offered once, with the record, spelling and account of its
        // newest slip, 3. The list runs from the newest slip to the oldest, not by name.
        QTest::newRow("payee contains, newest first")
            << int(PartyIndex::Kind::Payee) << "o"
            << QStringList{"Società Acqua", "comune di torino", "Condominio Verdi"}
            << QStringList{"3333", "1112", "2222"} << Records({4, 3, 1});
        QTest::newRow("payer") << int(PartyIndex::Kind::Payer) << "bianchi"
                               << QStringList{"Bianchi Anna"} << QStringList{""} << Records({4});
        // For an account the detail is the payee, the other way round from a payee's offer.
        // Account 1111 leads to slip 0 and not to the later slip 2, because that one is deleted.
        QTest::newRow("account") << int(PartyIndex::Kind::Account) << "111"
                                 << QStringList{"1112", "1111"}
                                 << QStringList{"comune di torino", "COMUNE DI TORINO"}
                                 << Records({3, 0});
        QTest::newRow("accent typed")
            << int(PartyIndex::Kind::Payee) << "societa" << QStringList{"Società Acqua"}
            << QStringList{"3333"} << Records({4});
        QTest::newRow("nothing typed")
            << int(PartyIndex::Kind::Payee) << " " << QStringList{} << QStringList{} << Records({});
    }
    void offers()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, details);
        QFETCH(std::vector<qint64>, records);
        RegisterReader reader(path_);
        PartyIndex index;
        QVERIFY(index.follow(reader));
        QStringList gotNames;
        QStringList gotDetails;
        std::vector<qint64> gotRecords;
        for (const PartyIndex::Offer& offer :
             index.offers(reader, PartyIndex::Kind(kind), typed, 10)) {
            gotNames << offer.name;
            gotDetails << offer.detail;
            gotRecords.push_back(offer.record);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotDetails, details);
        QCOMPARE(gotRecords, records);
    }

    // The reason comes along only while every slip to the payee bears it.
    void oneReasonFollowsTheRegister()
    {
        RegisterReader reader(path_);
        PartyIndex index;
        index.follow(reader);
        // Asks the index again at each use, so that every check sees its state after the latest
        // follow(). The limit of 1 leaves the offer whose slip is the newest.
        auto torino = [&] {
            return index.offers(reader, PartyIndex::Kind::Payee, u"torino", 1).at(0);
        };
        QVERIFY(torino().oneReason); // the deleted slip's reason does not count
        QVERIFY(index.offers(reader, PartyIndex::Kind::Account, u"1111", 1).at(0).oneReason);
        Append(path_, {Live("5", {{"INTEST1", "Comune di Torino"}, {"CAUSAL1", "IMU"}})});
        QVERIFY(index.follow(reader));
        QCOMPARE(torino().record, qint64(5));
        QVERIFY(!torino().oneReason);
        // A change in place: the slip that brought the other reason is deleted.
        Overwrite(path_, 5, Deleted("5", {{"INTEST1", "Comune di Torino"}, {"CAUSAL1", "IMU"}}));
        // Deleting slip 5 must undo both its effects: slip 3 becomes the newest again and the
        // payee is back to one reason. Adding slips to what the index already knows cannot give
        // that; it has to learn the names anew from the slips left.
        QVERIFY(index.follow(reader));
        QCOMPARE(torino().record, qint64(3));
        QVERIFY(torino().oneReason);
        QVERIFY(!index.follow(reader));
    }

    // A register of more names than the index keeps offers those saved most
    // recently, a name saved again among them.
    void offersKeepTheNewestNames_data()
    {
        QTest::addColumn<QByteArrayList>("accounts");
        QTest::addColumn<std::vector<qint64>>("records");
        QTest::newRow("each once")
            << QByteArrayList{"11", "12", "13", "14", "15", "16"} << Records({5, 4});
        // Two names are kept. Account 11 returns at slip 3 and 14 comes at slip 4, so 13 is
        // dropped although slip 2 is newer than the first slip of 11: what counts is a name's
        // latest slip.
        QTest::newRow("an old one saved again")
            << QByteArrayList{"11", "12", "13", "11", "14"} << Records({4, 3});
    }
    void offersKeepTheNewestNames()
    {
        QFETCH(QByteArrayList, accounts);
        QFETCH(std::vector<qint64>, records);
        QList<QByteArray> slips;
        for (const QByteArray& account : accounts)
            slips << Live(QByteArray::number(slips.size()), {{"CCNR", account}});
        WriteRecords(path_, slips);
        RegisterReader reader(path_);
        // Keeps 2 names, while the call below allows 10 offers and every account contains "1".
        // Whatever is left out was therefore dropped by the index and not by the limit or the
        // typed text.
        PartyIndex index(2);
        index.follow(reader);
        std::vector<qint64> got;
        for (const PartyIndex::Offer& offer :
             index.offers(reader, PartyIndex::Kind::Account, u"1", 10))
            got.push_back(offer.record);
        QCOMPARE(got, records);
    }

    // Built in steps, the index offers what it offers built at once, also
    // when the register grows or is cut short between two steps.
    void buildsInSteps_data()
    {
        QTest::addColumn<int>("change"); // 0 none, 1 a slip saved, 2 the file cut short
        QTest::addColumn<std::vector<qint64>>("records");
        QTest::newRow("unchanged") << 0 << Records({4, 3, 1});
        QTest::newRow("a slip saved") << 1 << Records({5, 4, 3});
        QTest::newRow("cut short") << 2 << Records({1, 0});
    }
    void buildsInSteps()
    {
        QFETCH(int, change);
        QFETCH(std::vector<qint64>, records);
        RegisterReader reader(path_);
        PartyIndex index;
        // The first step reads slips 0 and 1 and returns false, as more remain. The register is
        // changed at this point, with the build halfway, and the loop below goes on until a step
        // returns true.
        QVERIFY(!index.followPart(reader, 2));
        if (change == 1)
            Append(path_, {Live("5", {{"INTEST1", "Associazione Pescatori"}})});
        if (change == 2)
            QVERIFY(QFile::resize(path_, 2 * Size));
        while (!index.followPart(reader, 2)) {
        }
        std::vector<qint64> got;
        // With a limit of 3, the saved slip 5 pushes out slip 1, though four names contain an "o".
        // After the cut only slips 0 and 1 exist, and nothing read or expected beyond them may be
        // offered.
        for (const PartyIndex::Offer& offer :
             index.offers(reader, PartyIndex::Kind::Payee, u"o", 3))
            got.push_back(offer.record);
        QCOMPARE(got, records);
        QVERIFY(!index.follow(reader)); // up to date: nothing read
    }

    // A key typed while the index is built on its thread is answered at once
    // from the names read so far; the rest are offered once read, and a slip
    // saved after that is offered at the next key.
    void keysDoNotWaitForTheBuilder()
    {
        QList<QByteArray> filler;
        // "Banca" and "Zeta Servizi" contain no "o", so the expected answers to that letter stay
        // with the fixture's slips. The many slips also keep "Zeta Servizi" far from the first
        // step.
        for (int i = 5; i < 40; ++i)
            filler << Live(QByteArray::number(i), {{"INTEST1", "Banca"}});
        filler << Live("40", {{"INTEST1", "Zeta Servizi"}});
        Append(path_, filler);
        // Declared before the builder, hence destroyed after it: the function given to the builder
        // uses both semaphores and may still be running until the builder is gone.
        QSemaphore stepped;
        QSemaphore go;
        PartyIndexBuilder builder(
            path_,
            [&] {
                // Called by the builder between steps: it reports the step and then waits for
                // leave to go on. That holds the build at a known point, and the checks do not
                // depend on timing.
                stepped.release();
                go.acquire();
            },
            PartyIndex::DefaultMaxNames, 2);
        const auto records = [&](const char16_t* typed) {
            std::vector<qint64> got;
            for (const PartyIndex::Offer& offer :
                 builder.offers(PartyIndex::Kind::Payee, typed, 10))
                got.push_back(offer.record);
            return got;
        };
        builder.follow();
        QVERIFY(stepped.tryAcquire(1, 5000)); // the first two slips read, the builder held
        QVERIFY(!builder.complete());
        // Slip 0 still stands for its payee because slip 3, its newer one, has not been read. Once
        // the build is complete the same key gives 4, 3, 1. The answer must come while the builder
        // is held, so offers() cannot wait for it.
        QCOMPARE(records(u"o"), Records({1, 0}));
        QCOMPARE(records(u"zeta"), Records({}));
        // Far more permits than steps: 41 slips at 2 a step take 21, so the builder is not held
        // again.
        go.release(1000);
        QTRY_VERIFY(builder.complete());
        QCOMPARE(records(u"o"), Records({4, 3, 1}));
        QCOMPARE(records(u"zeta"), Records({40}));
        Append(path_, {Live("41", {{"INTEST1", "Omega"}})});
        // follow() is not called after this save. offers() itself must notice the new slip and
        // read it before it answers.
        QCOMPARE(records(u"omega"), Records({41}));
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The class has Q_OBJECT in a
// source file, so the moc output is included below it, after the class is defined.
QTEST_GUILESS_MAIN(TestRegisterSearch)
#include "tst_register_search.moc"
