#include "support/RecordBytes.h"

#include "register/RegisterReader.h"
#include "search/PartyIndex.h"
#include "search/PartyIndexBuilder.h"
#include "search/PartyIndexFile.h"
#include "search/PartyNames.h"
#include "search/RegisterParts.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace RecordBytes;

namespace {

using Kind = PartyIndex::Kind;

// What a list holds, name by name: the newest slip and whether its slips
// bear more than one reason.
std::map<std::string, std::pair<std::uint32_t, bool>> Contents(const PartyNames& names, Kind kind,
                                                               bool withMixed = true)
{
    std::map<std::string, std::pair<std::uint32_t, bool>> contents;
    const PartyList& list = names.list(kind);
    for (const PartyList::Entry& entry : list.entries())
        contents[std::string(list.nameOf(entry))] = {entry.newest, withMixed && entry.mixed};
    return contents;
}

// A register of `count` slips with names that come back, some written in
// other cases and with blanks around, every fifth slip deleted, payees whose
// slips bear one reason and payees whose slips bear several.
QList<QByteArray> Slips(int count)
{
    QList<QByteArray> slips;
    for (int i = 0; i < count; ++i) {
        const int payee = (i * 7) % 11;
        const QByteArray name = (i % 3 ? "Comune " : "  COMUNE ") + QByteArray::number(payee);
        const QByteArray reason = payee % 2 ? "Tassa" : "Rata " + QByteArray::number(i % 4);
        const QByteArray number = QByteArray::number(i);
        const Fields fields = {{"INTEST1", name},
                               {"CAUSAL1", reason},
                               {"ESEG1", "Rossi " + QByteArray::number((i * 13) % 17)},
                               {"CCNR", QByteArray::number(1000 + (i * 5) % 23)}};
        slips << (i % 5 == 4 ? Deleted(number, fields) : Live(number, fields));
    }
    return slips;
}

std::vector<qint64> OfferedRecords(PartyIndex& index, RegisterReader& reader, Kind kind,
                                   QStringView typed)
{
    std::vector<qint64> records;
    for (const PartyIndex::Offer& offer : index.offers(reader, kind, typed, 100))
        records.push_back(offer.record);
    return records;
}

void AppendByAnotherProgram(const QString& path, const QByteArray& record)
{
    // A program of its own appends the slip, as another ch8bis would.
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (sh.isEmpty())
        QSKIP("no sh to append as another program");
    QProcess other;
    other.start(sh, {QStringLiteral("-c"), QStringLiteral("cat >> \"$0\""), path});
    QVERIFY(other.waitForStarted());
    other.write(record);
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.exitCode(), 0);
}

} // namespace

// The drop-downs' index read in parts at once and kept beside the register
// between runs, on small registers written byte by byte.
class TestPartyIndex : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        QFile::remove(path_);
        QFile::remove(PartyIndexFile::PathFor(path_));
    }

    void cleanup() { RegisterParts::setSmallestPart(131072); }

    // Read in parts, each from its newest slip back, the lists hold what a
    // reading from the first slip to the last holds: the same names, the
    // same newest slips, the same payees with several reasons, and, where
    // fewer names are kept than there are, the same newest ones.
    void partsReadWhatOneReadingReads_data()
    {
        QTest::addColumn<int>("slips");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("smallestPart");
        QTest::newRow("one part") << 200 << 1000 << 1000;
        QTest::newRow("several parts") << 200 << 1000 << 7;
        QTest::newRow("few names kept") << 200 << 4 << 7;
        QTest::newRow("none kept") << 50 << 0 << 7;
        QTest::newRow("more parts than slips of a kind") << 9 << 1000 << 1;
    }
    void partsReadWhatOneReadingReads()
    {
        QFETCH(int, slips);
        QFETCH(int, keep);
        QFETCH(int, smallestPart);
        WriteRecords(path_, Slips(slips));
        RegisterParts::setSmallestPart(smallestPart);

        PartyNames forward{std::size_t(keep)};
        RegisterReader reader(path_);
        reader.scan(0, [&](qint64 index, const SlipRecord& record) {
            forward.addNewer(index, record);
            forward.flush();
        });
        forward.forgetOldest();
        qint64 reached = -1;
        const PartyNames parts = PartyNames::Read(path_, 0, slips, std::size_t(keep), reached);
        QCOMPARE(reached, qint64(slips));
        // A reading forward forgets a name now and then and learns its
        // reasons anew; one backward never does.
        const bool allKept = keep >= slips;
        for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account}) {
            QCOMPARE(Contents(parts, kind, allKept), Contents(forward, kind, allKept));
            if (keep > 0 && keep < 11)
                QCOMPARE(parts.list(kind).size(), std::size_t(keep));
        }
    }

    // A register cut short while it is read: only what was there is taken.
    void partsStopWhereTheFileEnds()
    {
        WriteRecords(path_, Slips(40));
        RegisterParts::setSmallestPart(5);
        qint64 reached = -1;
        const PartyNames parts = PartyNames::Read(path_, 0, 60, 1000, reached);
        QVERIFY(reached <= 40);
        for (const auto& [name, slip] : Contents(parts, Kind::Payee))
            QVERIFY(qint64(slip.first) < reached);
    }

    // Kept and read back at the next start, the index offers the same, reads
    // nothing while the register is as it was, and only the new slips when
    // another program has saved some since.
    void keptIndexFollowsTheRegister()
    {
        WriteRecords(path_, Slips(30));
        RegisterReader reader(path_);
        PartyIndex first;
        first.follow(reader);
        const std::string kept = first.saved();

        PartyIndex next;
        QVERIFY(next.restore(kept));
        QVERIFY(!next.follow(reader)); // nothing read
        for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account})
            QCOMPARE(OfferedRecords(next, reader, kind, u"1"),
                     OfferedRecords(first, reader, kind, u"1"));

        AppendByAnotherProgram(path_, Live("30", {{"INTEST1", "Acquedotto Nuovo"},
                                                  {"ESEG1", "Verdi Luca"},
                                                  {"CCNR", "777777"}}));
        QVERIFY(next.follow(reader));
        QCOMPARE(OfferedRecords(next, reader, Kind::Payee, u"acquedotto"), std::vector<qint64>{30});
        QCOMPARE(OfferedRecords(next, reader, Kind::Account, u"7777"), std::vector<qint64>{30});
        QCOMPARE(OfferedRecords(next, reader, Kind::Payee, u"comune 3"),
                 OfferedRecords(first, reader, Kind::Payee, u"comune 3"));
    }

    // An index kept for another state of the register, or damaged, is never
    // believed: the drop-downs offer what the register holds now.
    void staleOrDamagedIndexIsReadAnew_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a slip changed in place") << "changed";
        QTest::newRow("another register put in its place") << "replaced";
        QTest::newRow("the register cut short") << "cut";
        QTest::newRow("a byte of the index damaged") << "damaged";
        QTest::newRow("the index cut short") << "truncated";
        QTest::newRow("the index kept with another number of names") << "keeping";
        QTest::newRow("the index empty") << "empty";
    }
    void staleOrDamagedIndexIsReadAnew()
    {
        QFETCH(QString, what);
        QList<QByteArray> slips = Slips(30);
        WriteRecords(path_, slips);
        std::string kept;
        {
            RegisterReader reader(path_);
            PartyIndex first(what == QLatin1String("keeping") ? 5 : PartyIndex::DefaultMaxNames);
            first.follow(reader);
            kept = first.saved();
        }
        const QByteArray renamed = Live("7", {{"INTEST1", "Ente Parco"}, {"CCNR", "4242"}});
        bool believed = true;
        if (what == QLatin1String("changed")) {
            QTest::qWait(20); // a later time of change, even on a coarse clock
            QFile file(path_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(7 * Size);
            file.write(renamed);
        } else if (what == QLatin1String("replaced")) {
            slips[7] = renamed;
            const QString other = dir_.filePath(QStringLiteral("altro.dati"));
            WriteRecords(other, slips);
            QFile::remove(path_);
            QVERIFY(QFile::rename(other, path_));
        } else if (what == QLatin1String("cut")) {
            slips = slips.mid(0, 20);
            slips << renamed; // numbered 7 no longer matters: the newest slip
            WriteRecords(path_, slips);
        } else if (what == QLatin1String("damaged")) {
            kept[kept.size() / 2] = char(kept[kept.size() / 2] ^ 0x20);
            believed = false;
        } else if (what == QLatin1String("truncated")) {
            kept.resize(kept.size() - 9);
            believed = false;
        } else {
            if (what == QLatin1String("empty"))
                kept.clear();
            believed = false;
        }

        RegisterReader reader(path_);
        PartyIndex next;
        QCOMPARE(next.restore(kept), believed);
        next.follow(reader);
        PartyIndex fresh;
        fresh.follow(reader);
        for (Kind kind : {Kind::Payee, Kind::Payer, Kind::Account})
            for (const char16_t* typed : {u"1", u"comune", u"rossi", u"ente", u"4242"})
                QCOMPARE(OfferedRecords(next, reader, kind, typed),
                         OfferedRecords(fresh, reader, kind, typed));
        if (believed) // the register changed: what it holds now is offered
            QVERIFY(!OfferedRecords(next, reader, Kind::Payee, u"ente parco").empty());
    }

    // The builder keeps the index beside the register once the register has
    // been still for a while, and starts from it at the next run; a slip
    // saved by another program since is offered too.
    void builderKeepsTheIndexForTheNextStart()
    {
        WriteRecords(path_, Slips(30));
        const QString keptPath = PartyIndexFile::PathFor(path_);
        QTest::qWait(2100); // the register still for longer than a tick of any clock
        {
            PartyIndexBuilder builder(path_);
            builder.follow();
            QTRY_VERIFY(builder.complete());
            QTRY_VERIFY(QFile::exists(keptPath));
        }
        PartyIndex kept;
        QVERIFY(PartyIndexFile::Load(kept, path_));

        AppendByAnotherProgram(path_, Live("30", {{"INTEST1", "Acquedotto Nuovo"}}));
        PartyIndexBuilder builder(path_);
        builder.follow();
        QTRY_VERIFY(builder.complete());
        const auto offered = builder.offers(Kind::Payee, u"acquedotto", 10);
        QCOMPARE(offered.size(), std::size_t(1));
        QCOMPARE(offered.at(0).record, qint64(30));
        QCOMPARE(builder.offers(Kind::Payee, u"comune", 100).size(), std::size_t(11));
    }
};

QTEST_GUILESS_MAIN(TestPartyIndex)
#include "tst_party_index.moc"
