#pragma once

#include "register/IoError.h"
#include "register/SlipFile.h"
#include "support/SlipPattern.h"

#include <QString>

#include <functional>

// Runs `operation` and gives the code of the IoError it raised (0 for none),
// its message in `text` when asked.
inline int ioCode(const std::function<void()>& operation, QString* text = nullptr)
{
    try {
        operation();
    } catch (const IoError& error) {
        if (text)
            *text = QString::fromStdString(error.what());
        return error.code();
    }
    return 0;
}

// Appends a pattern slip the way the save does: numbered by the count asked
// afresh. Gives the index it was saved at.
inline qint64 save(SlipFile& file)
{
    const qint64 index = file.SlipCount();
    file.CurrentSlip = patternSlip(index);
    file.WriteSlip(file.SlipCount());
    return index;
}
