/*
 * Gives back to import rows the zero lost in front of an account or of the Centesimi, only where
 * the register bears it out. A first pass over the plan decides whether the register must be read
 * at all. One scan then collects its accounts that begin with zeros and the keys of its live
 * slips, and a second pass changes the rows and their problem texts.
 */
#include "register/LostZeros.h"

#include "amount/WordsField.h"
#include "register/RegisterReader.h"

#include <QHash>

#include <string_view>
#include <unordered_map>

namespace {

// The last digit stays even when it is a zero: "00123" gives "123", "000" gives "0".
QByteArray WithoutLeadingZeros(const QByteArray& digits)
{
    qsizetype at = 0;
    while (at + 1 < digits.size() && digits[at] == '0')
        ++at;
    return digits.mid(at);
}

// An empty text passes too, so the callers test for that first.
bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

void RestoreLostZeros(ImportPlan& plan, RegisterReader& reader)
{
    // Which rows could have lost a zero: an account without one in front, a
    // one-digit Centesimi.
    bool anyCents = false;
    bool anyAccount = false;
    for (const ImportRow& row : plan.rows) {
        anyCents = anyCents || row.shortCents != 0;
        const std::string_view account = row.record.stored(SlipField::CCNR);
        anyAccount = anyAccount || (!account.empty() && account.front() != '0');
    }
    if (!anyCents && !anyAccount)
        return;
    // The register's accounts that begin with zeros, by their figures
    // without them (several for one: none is taken), and its live slips.
    QHash<QByteArray, QByteArray> accounts;
    std::unordered_map<std::uint64_t, qint64> slips;
    reader.reopen();
    reader.scan(0, [&](qint64 index, const SlipRecord& slip) {
        if (slip.isDeleted())
            return;
        const std::string_view account = slip.stored(SlipField::CCNR);
        if (anyAccount && account.size() > 1 && account.front() == '0' && AllDigits(account)) {
            const QByteArray whole(account.data(), qsizetype(account.size()));
            const QByteArray figures = WithoutLeadingZeros(whole);
            // An empty value marks figures shared by different accounts: after "00123" and "0123",
            // "123" maps to nothing. A third such account differs from the empty value as well, so
            // the mark stays.
            const auto found = accounts.constFind(figures);
            if (found == accounts.constEnd())
                accounts.insert(figures, whole);
            else if (*found != whole)
                accounts[figures] = QByteArray(); // ambiguous
        }
        // emplace keeps the first slip of a key, so the message names the lowest index.
        if (anyCents)
            slips.emplace(SlipFieldsKey(slip), index);
    });
    for (ImportRow& row : plan.rows) {
        const std::string_view account = row.record.stored(SlipField::CCNR);
        if (!accounts.isEmpty() && !account.empty() && account.front() != '0' &&
            AllDigits(account)) {
            // A copy of the bytes: the message still needs the old figures after setText has
            // rewritten the field.
            const QByteArray figures(account.data(), qsizetype(account.size()));
            const QByteArray whole = accounts.value(figures);
            if (!whole.isEmpty()) {
                row.record.setText(SlipField::CCNR, QString::fromLatin1(whole));
                // Added at the end, so that shortCentsProblem still points at its own entry.
                row.problems.append(
                    QStringLiteral("Conto «%1» senza gli zeri iniziali: preso "
                                   "%2, come nel registro")
                        .arg(QString::fromLatin1(figures), QString::fromLatin1(whole)));
                if (!row.problemFields.contains(SlipField::CCNR))
                    row.problemFields.append(SlipField::CCNR);
            }
        }
        if (row.shortCents == 0 || row.shortCentsProblem < 0)
            continue;
        // Tried on a copy, taken once the account is restored: "5" becomes "05", with the amount's
        // words made to match. The row changes only if a live slip has the same key.
        SlipRecord asZero = row.record;
        const QString cents = QStringLiteral("0") + QLatin1Char(row.shortCents);
        asZero.setText(SlipField::CENTES, cents);
        asZero.setText(SlipField::IMPLETT,
                       WordsFieldTextOrEmpty(asZero.text(SlipField::IMPORTO), cents));
        const auto found = slips.find(SlipFieldsKey(asZero));
        if (found == slips.end())
            continue;
        row.record = asZero;
        row.problems[row.shortCentsProblem] =
            QStringLiteral("Centesimi «%1» di una cifra: letti come %2, come nel bollettino "
                           "N. %3 del registro")
                .arg(QLatin1Char(row.shortCents))
                .arg(cents)
                .arg(found->second);
    }
}
