#include "register/SlipAmount.h"

#include "register/SlipRecord.h"

namespace SlipAmount {

qint64 centsOf(const SlipRecord& record)
{
    return SlipCents(record.stored(SlipField::IMPORTO), record.stored(SlipField::CENTES));
}

} // namespace SlipAmount
