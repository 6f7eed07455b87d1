#pragma once

#include <QString>

// The taskbar text and the caption of notices and of the default failure report.
inline QString ApplicationTitle()
{
    return QStringLiteral("BralvixI_CH8_BIS");
}
