// The place of each folded key among the distinct keys of a column: the order
// of the bytes, equal keys sharing a place, the same found in any number of
// parts at once.
#include "search/KeyRanks.h"

#include <QList>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <string_view>

namespace {

QList<quint32> Ranks(const QList<QByteArray>& texts, bool descending, int parts)
{
    // The keys' bytes one after the other, as a part of a register writes them.
    const QByteArray bytes = texts.join();
    std::vector<FoldedKey> keys;
    for (const QByteArray& text : texts)
        keys.push_back(FoldedKeyOf({text.constData(), std::size_t(text.size())}));
    const KeyRun run{0, bytes.constData()};
    const KeyRanking ranking = RankKeys(keys, {&run, 1}, descending, parts);
    return QList<quint32>(ranking.ranks.begin(), ranking.ranks.end());
}

// The same worked out the plain way: the distinct keys sorted as strings.
QList<quint32> PlainRanks(const QList<QByteArray>& texts, bool descending)
{
    std::vector<std::string_view> distinct;
    for (const QByteArray& text : texts)
        distinct.emplace_back(text.constData(), std::size_t(text.size()));
    std::sort(distinct.begin(), distinct.end()); // bytes compared as unsigned
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    QList<quint32> ranks;
    for (const QByteArray& text : texts) {
        const auto at = std::lower_bound(distinct.begin(), distinct.end(),
                                         std::string_view(text.constData(), text.size()));
        const quint32 rank = quint32(at - distinct.begin());
        ranks.append(descending ? quint32(distinct.size()) - 1 - rank : rank);
    }
    return ranks;
}

QByteArray Long(const char* tail)
{
    return QByteArray("rossi mario presso bianchi ") + tail; // past the first 24 bytes
}

} // namespace

class TestKeyRanks : public QObject
{
    Q_OBJECT

private slots:
    void ranks_data()
    {
        QTest::addColumn<QList<QByteArray>>("keys");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<quint32>>("ranks");
        QTest::newRow("none") << QList<QByteArray>{} << false << QList<quint32>{};
        QTest::newRow("equal keys share a place")
            << QList<QByteArray>{"rossi", "bianchi", "rossi", "verdi", "bianchi"} << false
            << QList<quint32>{1, 0, 1, 2, 0};
        QTest::newRow("descending, equal keys still together")
            << QList<QByteArray>{"rossi", "bianchi", "rossi", "verdi", "bianchi"} << true
            << QList<quint32>{1, 2, 1, 0, 2};
        QTest::newRow("an empty key first")
            << QList<QByteArray>{"a", "", "", " "} << false << QList<quint32>{2, 0, 0, 1};
        QTest::newRow("a key before the longer keys it begins")
            << QList<QByteArray>{"rossi mario", "rossi", "rossi ", QByteArray("rossi\0", 6)}
            << false << QList<quint32>{3, 0, 2, 1};
        // A letter with no plain form ('æ', 0xe6) stays after every plain one.
        QTest::newRow("bytes above 127 after the plain ones")
            << QList<QByteArray>{"\xe6on", "zeta", "a\xe6", "ab"} << false
            << QList<quint32>{3, 2, 1, 0};
        QTest::newRow("told apart past the first 24 bytes")
            << QList<QByteArray>{Long("b"), Long("a"), Long("ab"), Long("a"), Long("")} << false
            << QList<quint32>{3, 1, 2, 1, 0};
        QTest::newRow("told apart past the first 24 bytes, descending")
            << QList<QByteArray>{Long("b"), Long("a"), Long("ab"), Long("a"), Long("")} << true
            << QList<quint32>{0, 2, 1, 2, 3};
    }
    void ranks()
    {
        QFETCH(QList<QByteArray>, keys);
        QFETCH(bool, descending);
        QFETCH(QList<quint32>, ranks);
        for (int parts : {1, 2, 3, 8}) {
            QCOMPARE(Ranks(keys, descending, parts), ranks);
            QCOMPARE(PlainRanks(keys, descending), ranks);
        }
    }

    // Many keys alike in their first bytes, more distinct ones than a part's
    // first table holds: every count of parts finds the plain ranks.
    void manyKeysInParts()
    {
        QRandomGenerator random(20261222);
        QList<QByteArray> keys;
        for (int i = 0; i < 6000; ++i) {
            QByteArray key = i % 3 == 0 ? QByteArray() : QByteArray("comune di citta ");
            const int length = int(random.bounded(30));
            for (int j = 0; j < length; ++j)
                key += char("ab\xe0 \x01"[random.bounded(5)]);
            keys.append(key);
        }
        for (bool descending : {false, true})
            for (int parts : {1, 2, 5, 8})
                QCOMPARE(Ranks(keys, descending, parts), PlainRanks(keys, descending));
    }
};

QTEST_GUILESS_MAIN(TestKeyRanks)
#include "tst_key_ranks.moc"
