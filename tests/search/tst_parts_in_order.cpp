#include "search/PartsInOrder.h"

#include <QTest>

#include <atomic>
#include <stdexcept>

// Stretches made on several threads are taken strictly in order, whatever
// part makes each; a failure in a part arrives after the stretches before
// it, and a stop leaves no part behind.
class TestPartsInOrder : public QObject
{
    Q_OBJECT

private slots:
    void stretchesComeInOrder_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("failingAt"); // -1: none
        QTest::addColumn<int>("stopAt");    // -1: never
        for (int parts : {1, 5}) {
            const QByteArray name = parts == 1 ? "one thread" : "in parts";
            QTest::newRow(name + ", all made") << parts << -1 << -1;
            QTest::newRow(name + ", a stretch fails") << parts << 37 << -1;
            QTest::newRow(name + ", the first fails") << parts << 0 << -1;
            QTest::newRow(name + ", stopped") << parts << -1 << 23;
        }
    }
    void stretchesComeInOrder()
    {
        QFETCH(int, parts);
        QFETCH(int, failingAt);
        QFETCH(int, stopAt);
        constexpr qint64 Stretches = 100;
        RegisterReader reader(QStringLiteral("no-register.dati"));
        QList<qint64> taken;
        bool failed = false;
        std::atomic<bool> oddPart = false;  // a part number outside 0 .. parts - 1
        std::atomic<bool> leftOver = false; // a slot handed on holding its last stretch
        bool wrongBytes = false;
        try {
            RegisterParts::runInOrder(
                reader, Stretches, parts,
                [&](int part, qint64 stretch, RegisterReader&, RegisterParts::Stretch& out) {
                    oddPart = oddPart || part < 0 || part >= parts;
                    leftOver = leftOver || !out.bytes.isEmpty() || out.items != 0;
                    if (stretch == failingAt)
                        throw std::runtime_error("stretch failed");
                    // the later stretches more work, so that they come ready out of order
                    out.bytes = QByteArray::number(stretch).repeated(int(Stretches - stretch));
                    out.items = stretch;
                },
                [&](const RegisterParts::Stretch& made) {
                    taken.append(made.items);
                    wrongBytes =
                        wrongBytes ||
                        made.bytes !=
                            QByteArray::number(made.items).repeated(int(Stretches - made.items));
                    return made.items != stopAt;
                });
        } catch (const std::runtime_error& failure) {
            QCOMPARE(QByteArray(failure.what()), QByteArray("stretch failed"));
            failed = true;
        }
        QCOMPARE(failed, failingAt >= 0);
        QVERIFY(!oddPart);
        QVERIFY(!leftOver);
        QVERIFY(!wrongBytes);
        const qint64 last = failingAt >= 0 ? failingAt - 1 : stopAt >= 0 ? stopAt : Stretches - 1;
        QList<qint64> expected;
        for (qint64 s = 0; s <= last; ++s)
            expected.append(s);
        QCOMPARE(taken, expected);
    }
};

QTEST_GUILESS_MAIN(TestPartsInOrder)
#include "tst_parts_in_order.moc"
