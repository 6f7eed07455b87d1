#include "exchange/LostZeros.h"

#include "amount/WordsField.h"
#include "register/FieldText.h"
#include "register/RegisterReader.h"

#include <QHash>

#include <string_view>
#include <unordered_map>

namespace {

QByteArray WithoutLeadingZeros(const QByteArray& digits)
{
    qsizetype at = 0;
    while (at + 1 < digits.size() && digits[at] == '0')
        ++at;
    return digits.mid(at);
}

} // namespace

namespace {

// An account without zeros in front takes the one the register holds with
// them, where only one has those figures.
void RestoreAccounts(ImportPlan& plan, RegisterReader& reader)
{
    bool any = false;
    for (const ImportRow& row : plan.rows) {
        const std::string_view account = row.record.stored(SlipField::CCNR);
        any = any || (!account.empty() && account.front() != '0');
    }
    if (!any)
        return;
    QHash<QByteArray, QByteArray> accounts; // by the figures after the zeros; empty: several
    reader.reopen();
    reader.scan(0, [&](qint64, const SlipRecord& slip) {
        const std::string_view account = slip.stored(SlipField::CCNR);
        if (slip.isDeleted() || account.size() < 2 || account.front() != '0' || !AllDigits(account))
            return;
        const QByteArray whole(account.data(), qsizetype(account.size()));
        const QByteArray figures = WithoutLeadingZeros(whole);
        const auto found = accounts.constFind(figures);
        if (found == accounts.constEnd())
            accounts.insert(figures, whole);
        else if (*found != whole)
            accounts[figures] = QByteArray();
    });
    if (accounts.isEmpty())
        return;
    for (ImportRow& row : plan.rows) {
        const std::string_view account = row.record.stored(SlipField::CCNR);
        if (account.empty() || account.front() == '0' || !AllDigits(account))
            continue;
        const QByteArray figures(account.data(), qsizetype(account.size()));
        const QByteArray whole = accounts.value(figures);
        if (whole.isEmpty())
            continue;
        row.record.setText(SlipField::CCNR, QString::fromLatin1(whole));
        row.addProblem(SlipField::CCNR,
                       QStringLiteral("Conto «%1» senza gli zeri iniziali: preso %2, come nel "
                                      "registro")
                           .arg(QString::fromLatin1(figures), QString::fromLatin1(whole)));
    }
}

// The row as it would be with 0 before its one cents digit.
SlipRecord WithZeroCents(const ImportRow& row)
{
    SlipRecord record = row.record;
    const QString cents = QStringLiteral("0") + QLatin1Char(row.shortCents);
    record.setText(SlipField::CENTES, cents);
    record.setText(SlipField::IMPLETT,
                   WordsFieldTextOrEmpty(record.text(SlipField::IMPORTO), cents));
    return record;
}

// A one-digit Centesimi read as tens becomes 0 and the digit where that
// makes the row a live slip of the register.
void RestoreCents(ImportPlan& plan, RegisterReader& reader)
{
    std::unordered_multimap<std::uint64_t, qsizetype> byKey;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const ImportRow& row = plan.rows[i];
        if (row.shortCents != 0 && row.shortCentsProblem >= 0 &&
            row.shortCentsProblem < row.problems.size())
            byKey.emplace(SlipFieldsKey(WithZeroCents(row)), i);
    }
    if (byKey.empty())
        return;
    reader.reopen();
    reader.scan(0, [&](qint64 index, const SlipRecord& slip) {
        if (slip.isDeleted())
            return;
        const auto [from, to] = byKey.equal_range(SlipFieldsKey(slip));
        for (auto it = from; it != to; ++it) {
            ImportRow& row = plan.rows[it->second];
            if (row.shortCents == 0)
                continue; // taken by another slip already
            const SlipRecord asZero = WithZeroCents(row);
            if (!SameSlipFields(asZero, slip))
                continue;
            row.problems[row.shortCentsProblem] =
                QStringLiteral("Centesimi «%1» di una cifra: letti come %2, come nel "
                               "bollettino N. %3 del registro")
                    .arg(QLatin1Char(row.shortCents))
                    .arg(asZero.text(SlipField::CENTES))
                    .arg(index);
            row.record = asZero;
            row.shortCents = 0;
        }
    });
}

} // namespace

void RestoreLostZeros(ImportPlan& plan, RegisterReader& reader)
{
    RestoreAccounts(plan, reader);
    RestoreCents(plan, reader);
}
