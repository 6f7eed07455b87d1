// The list's rows as runs of record indices: every row finds its record and
// every record its row, whatever the gaps.
#include "register/SlipRuns.h"

#include <QList>
#include <QTest>

class TestSlipRuns : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndRecords_data()
    {
        QTest::addColumn<QList<quint32>>("records");
        QTest::newRow("none") << QList<quint32>{};
        QTest::newRow("one") << QList<quint32>{0};
        QTest::newRow("one run") << QList<quint32>{0, 1, 2, 3};
        QTest::newRow("a run from later on") << QList<quint32>{5, 6, 7};
        QTest::newRow("single gaps") << QList<quint32>{0, 2, 4, 6};
        QTest::newRow("runs and gaps") << QList<quint32>{1, 2, 3, 7, 9, 10, 4000000000u};
    }
    void rowsAndRecords()
    {
        QFETCH(QList<quint32>, records);
        SlipRuns runs;
        for (quint32 record : records)
            runs.append(record);
        QCOMPARE(runs.size(), records.size());
        for (qsizetype row = 0; row < records.size(); ++row) {
            QCOMPARE(runs.recordAt(row), qint64(records[row]));
            QCOMPARE(runs.rowOf(records[row]), qint64(row));
        }
        // Records no row shows: before the first, in each gap, past the last.
        const quint32 last = records.isEmpty() ? 0 : records.back();
        for (quint32 record = 0; record <= std::min<quint32>(last + 2, 12); ++record)
            if (!records.contains(record))
                QCOMPARE(runs.rowOf(record), qint64(-1));
        QCOMPARE(runs.rowOf(qint64(last) + 1), qint64(-1));
        // Parts read apart and joined in order (a large register is listed
        // so) show the same rows, wherever the parts meet.
        for (qsizetype cut = 0; cut <= records.size(); ++cut) {
            SlipRuns joined;
            SlipRuns later;
            for (qsizetype row = 0; row < records.size(); ++row)
                (row < cut ? joined : later).append(records[row]);
            joined.append(later);
            QCOMPARE(joined.size(), records.size());
            for (qsizetype row = 0; row < records.size(); ++row) {
                QCOMPARE(joined.recordAt(row), qint64(records[row]));
                QCOMPARE(joined.rowOf(records[row]), qint64(row));
            }
            joined.append(3999999999u);
            QCOMPARE(joined.recordAt(records.size()), 3999999999);
        }
        runs.clear();
        QCOMPARE(runs.size(), 0);
        QCOMPARE(runs.rowOf(0), qint64(-1));
    }

    // Rows may show records out of file order (the list's own tests do):
    // each row still finds its own record.
    void outOfOrder()
    {
        const SlipRuns runs{2, 0, 1, 2};
        QCOMPARE(runs.size(), 4);
        QCOMPARE(runs.recordAt(0), 2);
        QCOMPARE(runs.recordAt(1), 0);
        QCOMPARE(runs.recordAt(2), 1);
        QCOMPARE(runs.recordAt(3), 2);
    }
};

QTEST_GUILESS_MAIN(TestSlipRuns)
#include "tst_slip_runs.moc"
