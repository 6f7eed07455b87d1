/*
 * Matches the rows of an import against the register to find numbers that lost zeros in front.
 * Accounts and cents each go the same way: the rows that may lack zeros are looked for first, the
 * register is scanned only if there are some, and what is found is noted in the rows with a new
 * key. The two Put functions make the same change on a single row, with the message for the user.
 */
#include "exchange/LostZeros.h"

#include "amount/WordsField.h"
#include "exchange/SlipFieldsKey.h"
#include "register/FieldText.h"
#include "register/RegisterReader.h"

#include <QHash>

#include <string_view>
#include <unordered_map>

namespace {

// Stops one short of the end, so a number of zeros alone keeps its last: "00123" gives "123" and
// "000" gives "0".
QByteArray WithoutLeadingZeros(const QByteArray& digits)
{
    qsizetype at = 0;
    while (at + 1 < digits.size() && digits[at] == '0')
        ++at;
    return digits.mid(at);
}

// The accounts of the register that begin with zeros, by the figures after
// them; an empty one where several accounts have those figures.
QHash<QByteArray, QByteArray> ZeroLedAccounts(RegisterReader& reader)
{
    QHash<QByteArray, QByteArray> accounts;
    reader.reopen();
    reader.scan(0, [&](qint64, const SlipRecord& slip) {
        const std::string_view account = slip.stored(SlipField::CCNR);
        // A lone "0" is passed over too: it has no figures behind its zero.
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
    return accounts;
}

// An account without zeros in front takes the one the register holds with
// them, where only one has those figures.
void RestoreAccounts(ImportRows& rows, RegisterReader& reader)
{
    bool any = false;
    for (qsizetype i = 0; i < rows.size() && !any; ++i)
        any = rows.accountMayLackZeros(i);
    if (!any)
        return;
    // Scans the whole register, so it waits until at least one row may need it.
    const QHash<QByteArray, QByteArray> accounts = ZeroLedAccounts(reader);
    if (accounts.isEmpty())
        return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.accountMayLackZeros(i))
            continue;
        ImportRow row = rows[i];
        const std::string_view account = row.record.stored(SlipField::CCNR);
        const QByteArray whole =
            accounts.value(QByteArray(account.data(), qsizetype(account.size())));
        // Empty both for figures the register does not have and for those of several accounts: the
        // row stays as read.
        if (whole.isEmpty())
            continue;
        // "123" against the register's "00123" gives 2.
        const int zeros = int(whole.size() - qsizetype(account.size()));
        PutAccountZeros(row, zeros);
        // The key is computed from the record with its zeros back; a key of the old account would
        // no longer find the slip.
        rows.putAccountZeros(i, zeros, SlipFieldsKey(row.record));
    }
}

// The row as it would be with 0 before its one cents digit.
SlipRecord WithZeroCents(const ImportRow& row)
{
    SlipRecord record = row.record;
    const QString cents = QStringLiteral("0") + QLatin1Char(row.shortCents);
    record.setText(SlipField::CENTES, cents);
    // The words are written from the amount, so they must follow the new cents: a "5" taken as
    // "05" is another sum.
    record.setText(SlipField::IMPLETT,
                   WordsFieldTextOrEmpty(record.text(SlipField::IMPORTO), cents));
    return record;
}

// A one-digit Centesimi read as tens becomes 0 and the digit where that
// makes the row a live slip of the register.
void RestoreCents(ImportRows& rows, RegisterReader& reader)
{
    // Several rows of the file may share a key, so each key can lead to more than one row.
    std::unordered_multimap<std::uint64_t, qsizetype> byKey;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.centsMayLackZero(i))
            byKey.emplace(SlipFieldsKey(WithZeroCents(rows[i])), i);
    }
    if (byKey.empty())
        return;
    reader.reopen();
    reader.scan(0, [&](qint64 index, const SlipRecord& slip) {
        if (slip.isDeleted())
            return;
        const auto [from, to] = byKey.equal_range(SlipFieldsKey(slip));
        // An equal key only proposes a row; SameSlipFields decides. The loop goes on after a
        // match, so one slip can settle several equal rows.
        for (auto it = from; it != to; ++it) {
            if (!rows.centsMayLackZero(it->second))
                continue; // taken by another slip already
            const SlipRecord asZero = WithZeroCents(rows[it->second]);
            if (SameSlipFields(asZero, slip))
                rows.putCentsZero(it->second, index, SlipFieldsKey(asZero));
        }
    });
}

} // namespace

// The message quotes the figures as the file had them, so they are read before the record changes.
void PutAccountZeros(ImportRow& row, int zeros)
{
    const QString figures = row.record.text(SlipField::CCNR);
    const QString whole = QString(zeros, QLatin1Char('0')) + figures;
    row.record.setText(SlipField::CCNR, whole);
    row.addProblem(SlipField::CCNR,
                   QStringLiteral("Conto «%1» senza gli zeri iniziali: preso %2, come nel "
                                  "registro")
                       .arg(figures, whole));
}

void PutCentsZero(ImportRow& row, qint64 slip)
{
    // Without a short digit, or with a problem index outside the list, the row is left untouched.
    // As the digit is cleared at the end, a second call does nothing.
    if (row.shortCents == 0 || row.shortCentsProblem < 0 ||
        row.shortCentsProblem >= row.problems.size())
        return;
    // Built while shortCents still holds the digit, which WithZeroCents reads.
    const SlipRecord asZero = WithZeroCents(row);
    // Takes the place of the message about the short digit rather than adding a second one.
    row.problems[row.shortCentsProblem] =
        QStringLiteral("Centesimi «%1» di una cifra: letti come %2, come nel bollettino N. %3 "
                       "del registro")
            .arg(QLatin1Char(row.shortCents))
            .arg(asZero.text(SlipField::CENTES))
            .arg(slip);
    row.record = asZero;
    row.shortCents = 0;
}

void RestoreLostZeros(ImportPlan& plan, RegisterReader& reader)
{
    // Accounts go first: the cents step compares whole slips, and a row whose account still lacks
    // its zeros would not equal its slip.
    RestoreAccounts(plan.rows, reader);
    RestoreCents(plan.rows, reader);
}
