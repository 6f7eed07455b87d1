#include "exchange/ImportPlan.h"
#include "exchange/SlipFieldsKey.h"
#include "register/RegisterReader.h"
#include "register/SlipAmount.h"

#include <algorithm>
#include <numeric>

std::vector<qint32> SlipsInRegister(const ImportRows& rows, RegisterReader& reader)
{
    std::vector<qint32> sameAs(std::size_t(rows.size()), -1);
    reader.reopen();
    if (rows.isEmpty() || reader.count() == 0)
        return sameAs;
    // The rows in the order of their keys, then of the file: four bytes a row.
    std::vector<qint32> byKey(std::size_t(rows.size()));
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](qint32 a, qint32 b) {
        const std::uint32_t ka = rows.key(a);
        const std::uint32_t kb = rows.key(b);
        return ka < kb || (ka == kb && a < b);
    });
    reader.scan(0, [&](qint64 index, const SlipRecord& stored) {
        // As the export wrote it: one cent digit as the two it means.
        const bool oneDigit = stored.stored(SlipField::CENTES).size() == 1;
        const SlipRecord shown = oneDigit ? SlipAmount::asShown(stored) : SlipRecord();
        const SlipRecord& slip = oneDigit ? shown : stored;
        const bool deleted = slip.isDeleted();
        const std::uint32_t key = ImportRows::keyOf(SlipFieldsKey(slip));
        auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                                   [&](qint32 row, std::uint32_t k) { return rows.key(row) < k; });
        // Each slip of the register stands for one row, the first not yet
        // marked: a file that holds the same slip twice has its second row
        // added after a failure too.
        for (; it != byKey.end() && rows.key(*it) == key; ++it) {
            const auto row = std::size_t(*it);
            if (sameAs[row] < 0 && rows.deleted(*it) == deleted &&
                SameSlipFields(rows[*it].record, slip)) {
                sameAs[row] = qint32(index);
                break;
            }
        }
    });
    return sameAs;
}

void MarkSlipsInRegister(ImportPlan& plan, RegisterReader& reader)
{
    plan.rows.setSameAs(SlipsInRegister(plan.rows, reader));
}
