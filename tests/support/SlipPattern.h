#pragma once

#include "register/SlipRecord.h"
#include "support/RecordBytes.h"

#include <cstring>

// The slip of RecordBytes::Pattern(index), for handing to the register.
inline SlipRecord patternSlip(qint64 index)
{
    const QByteArray bytes = RecordBytes::Pattern(index);
    SlipRecord slip;
    std::memcpy(slip.bytes.data(), bytes.constData(), SlipRecordSize);
    return slip;
}
