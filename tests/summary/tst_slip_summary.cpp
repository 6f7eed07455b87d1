/*
 * Checks the figures Summarise draws from a register and its history, on five slips whose days
 * straddle the ends of a month and of a year. Before each case init() writes the slips to a file
 * and replays their savings and printings into a new history under a set clock; summarise() then
 * reads both back from disk through objects of its own. A slip's position in slips_ is also its
 * record number, so the order of the list matters.
 */
#include "summary/SlipSummary.h"

#include "history/SlipHistory.h"
#include "register/SlipFile.h"
#include "support/RecordBytes.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace RecordBytes;

namespace {

struct Slip
{
    QByteArray bytes;
    QDate saved;
    QDate printed; // null: never
};

// The sums the treasurer expects, worked out here from the bytes: euro
// times 100 plus the cents, a single cent digit being the tens.
qint64 CentsOf(const QByteArray& record)
{
    QByteArray cents = Stored(record, "CENTES");
    // A lone digit counts as tens: 25 with cents 5 is 25 * 100 + 50 = 2550, while cents 10 stay
    // 10. Empty cents convert to 0.
    if (cents.size() == 1)
        cents += '0';
    return Stored(record, "IMPORTO").toLongLong() * 100 + cents.toLongLong();
}

} // namespace

class TestSlipSummary : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    QList<Slip> slips_;

    void write()
    {
        QList<QByteArray> records;
        for (const Slip& slip : slips_)
            records << slip.bytes;
        WriteRecords(path_, records);
        // The folder is shared by all cases, so the history of the case before has to go before
        // SlipHistory opens the same path; its entries would mix with the new ones.
        QFile::remove(SlipHistory::PathFor(path_));
        SlipHistory history(path_);
        SlipFile file(path_);
        file.OpenSlipFile();
        for (int k = 0; k < slips_.size(); ++k) {
            // Loads record k into CurrentSlip, which both history calls below take.
            file.ReadSlip(k);
            const Slip& slip = slips_[k];
            history.setClock([&] { return QDateTime(slip.saved, QTime(10, 0)); });
            QVERIFY(history.recordChange(HistoryKind::Salva, k, 0, file.CurrentSlip));
            if (slip.printed.isValid()) {
                // An hour after the saving, so that a slip saved and printed on one day, such as 3
                // or 4, is printed after it was saved.
                history.setClock([&] { return QDateTime(slip.printed, QTime(11, 0)); });
                QVERIFY(history.recordPrint(k, &file.CurrentSlip, QStringLiteral("Ufficio"), 1,
                                            PrintKind::Stampa));
            }
        }
    }

    SlipSummary summarise(SummaryBasis basis, const SummaryPeriod& period)
    {
        SlipHistory history(path_);
        std::vector<SlipDates> dates;
        std::vector<std::pair<qint64, qint64>> prints;
        const auto [from, to] = period.seconds();
        // The dates are asked for without limits, the prints only for the period. QVERIFY would
        // not compile here: it returns without a value.
        if (!history.loadDates(dates) || !history.printsBetween(from, to, prints))
            qFatal("history not read");
        SlipFile file(path_);
        file.OpenSlipFile();
        return Summarise(file, dates, prints, basis, period);
    }

private slots:
    void init()
    {
        path_ = dir_.filePath(QStringLiteral("salvatox1.dati"));
        // Slip 0 is saved in November but printed in December, 1 is never printed, 3 is deleted,
        // and 4 falls on the day after December ends. The cases below spell out figures that
        // depend on these days and amounts.
        slips_ = {
            {Live("0", {{"INTEST1", "ENEL ENERGIA"},
                        {"CCNR", "1111"},
                        {"IMPORTO", "25"},
                        {"CENTES", "5"},
                        {"CAUSAL1", "BOLLETTA"},
                        {"ESEG1", "ROSSI MARIO"}}),
             QDate(2026, 11, 28), QDate(2026, 12, 2)},
            {Live("1", {{"INTEST1", "ENEL ENERGIA"},
                        {"CCNR", "1111"},
                        {"IMPORTO", "30"},
                        {"CENTES", "10"},
                        {"CAUSAL1", "BOLLETTA"},
                        {"ESEG1", "BIANCHI ANNA"}}),
             QDate(2026, 12, 5), QDate()},
            {Live("2", {{"INTEST1", "COMUNE DI TORINO"},
                        {"CCNR", "2222"},
                        {"IMPORTO", "1200"},
                        {"CAUSAL1", "TARI"},
                        {"ESEG1", "ROSSI MARIO"}}),
             QDate(2026, 12, 20), QDate(2026, 12, 21)},
            {Deleted("3", {{"INTEST1", "COMUNE DI TORINO"}, {"IMPORTO", "99"}}), QDate(2026, 12, 9),
             QDate(2026, 12, 9)},
            {Live("4", {{"INTEST1", "ACQUA"}, {"IMPORTO", "7"}}), QDate(2027, 1, 1),
             QDate(2027, 1, 1)},
        };
        write();
    }

    // December by the day of saving, and by the day of printing: the figures
    // are those added up here from the records that fall in it.
    void december_data()
    {
        QTest::addColumn<int>("basis");
        QTest::addColumn<QList<int>>("in");
        // The numbers are positions in slips_: by saving 3010 + 120000 = 123010 cents, by printing
        // 2550 + 120000 = 122550. Slip 3 falls in December either way, but being deleted it is
        // expected apart, as 9900 cents.
        QTest::newRow("saved") << int(SummaryBasis::Saved) << QList<int>{1, 2};
        QTest::newRow("printed") << int(SummaryBasis::Printed) << QList<int>{0, 2};
    }
    void december()
    {
        QFETCH(int, basis);
        QFETCH(QList<int>, in);
        const SummaryPeriod december{QDate(2026, 12, 1), QDate(2026, 12, 31)};
        const SlipSummary summary = summarise(SummaryBasis(basis), december);
        qint64 cents = 0;
        for (int k : in)
            cents += CentsOf(slips_[k].bytes);
        QCOMPARE(summary.total.count, qint64(in.size()));
        QCOMPARE(summary.total.cents, cents);
        QCOMPARE(summary.deleted, qint64(1));
        QCOMPARE(summary.deletedCents, qint64(9900));
        QCOMPARE(summary.byMonth.size(), std::size_t(1));
        QCOMPARE(summary.byMonth[0].label, QStringLiteral("dicembre 2026"));
        QCOMPARE(summary.byPayee[0].label, QStringLiteral("COMUNE DI TORINO (c/c 2222)"));
        QCOMPARE(summary.byPayee[0].cents, qint64(120000));
        qint64 byPayer = 0;
        for (const SummaryLine& line : summary.byPayer)
            byPayer += line.cents;
        QCOMPARE(byPayer, cents);
    }

    // A year by the day of saving: the months in order, each with its count
    // of printed slips; the single cent digit read as the tens.
    void yearByMonth()
    {
        const SlipSummary summary =
            summarise(SummaryBasis::Saved, SummaryPeriod{QDate(2026, 1, 1), QDate(2027, 12, 31)});
        QCOMPARE(summary.byMonth.size(), std::size_t(3));
        QCOMPARE(summary.byMonth[0].key, QStringLiteral("2026-11"));
        QCOMPARE(summary.byMonth[0].cents, qint64(2550));
        // Slips 1 and 2 count for December and only 2 was printed; the deleted 3, printed as well,
        // adds to neither figure.
        QCOMPARE(summary.byMonth[1].count, qint64(2));
        QCOMPARE(summary.byMonth[1].printed, qint64(1));
        QCOMPARE(summary.byMonth[2].label, QStringLiteral("gennaio 2027"));
        // TARI with 120000 cents comes before BOLLETTA with 2550 + 3010 = 5560, so the lines do
        // not go by name. Slip 4, which has no CAUSAL1, closes the list with 700.
        QCOMPARE(summary.byReason[0].label, QStringLiteral("TARI"));
        QCOMPARE(summary.byReason.back().label, QStringLiteral("(senza nome)"));
    }

    // A slip changed by a program that keeps no history has no date: it is
    // counted apart, never placed in a month it may not belong to.
    void changedElsewhereIsUndated()
    {
        QByteArray bytes = BytesOf(path_);
        // Record 2 starts at 2 * Size. The history still holds the slip as it was saved, so the
        // two no longer agree and only slip 1 is left in the total.
        bytes[2 * Size + 58] = 'X'; // slip 2's payee, behind the history's back
        WriteBytes(path_, bytes);
        const SlipSummary summary =
            summarise(SummaryBasis::Saved, SummaryPeriod{QDate(2026, 12, 1), QDate(2026, 12, 31)});
        QCOMPARE(summary.total.count, qint64(1));
        QCOMPARE(summary.undated, qint64(1));
    }

    void periods()
    {
        // A day early in January makes last month cross into the year before, and shows that a
        // period runs to its last day, not to today.
        const QDate today(2027, 1, 2);
        QCOMPARE(SummaryPeriod::thisMonth(today).to, QDate(2027, 1, 31));
        QCOMPARE(SummaryPeriod::lastMonth(today).from, QDate(2026, 12, 1));
        QCOMPARE(SummaryPeriod::lastMonth(today).to, QDate(2026, 12, 31));
        QCOMPARE(SummaryPeriod::thisYear(today).text(),
                 QStringLiteral("dal 01/01/2027 al 31/12/2027"));
    }
};

QTEST_GUILESS_MAIN(TestSlipSummary)
#include "tst_slip_summary.moc"
