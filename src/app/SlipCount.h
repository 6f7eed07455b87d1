#pragma once

#include <QString>

// "1 bollettino", "12 bollettini": a count of slips as every message says it.
inline QString SlipsText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 bollettino") : QStringLiteral("%1 bollettini").arg(count);
}
