#pragma once

#include "register/SlipRecord.h"

#include <QString>

// A slip whose every field is filled to its capacity with text that tells its
// index, so a record found in a file can be checked byte for byte.
inline SlipRecord patternSlip(qint64 index)
{
    SlipRecord slip;
    slip.setText(SlipField::STATO, QStringLiteral(" "));
    slip.setText(SlipField::NUMERO, QString::number(index));
    for (SlipField field : SlipFieldsInCopyOrder()) {
        const SlipFieldInfo& info = InfoOf(field);
        QString text = QStringLiteral("%1:%2€è").arg(QLatin1String(info.name)).arg(index);
        while (text.size() < info.capacity) {
            text += text;
        }
        slip.setText(field, text.left(info.capacity));
    }
    return slip;
}
