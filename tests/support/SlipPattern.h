#pragma once

#include "register/SlipRecord.h"
#include "support/RecordBytes.h"

#include <QByteArray>

#include <cstring>

// The slip of 334 bytes read from a register, and back.
inline SlipRecord slipOf(const QByteArray& bytes)
{
    SlipRecord slip;
    if (bytes.size() != SlipRecordSize)
        qFatal("A slip of %lld bytes", static_cast<long long>(bytes.size()));
    std::memcpy(slip.bytes.data(), bytes.constData(), SlipRecordSize);
    return slip;
}

inline QByteArray bytesOf(const SlipRecord& slip)
{
    return QByteArray(reinterpret_cast<const char*>(slip.bytes.data()), SlipRecordSize);
}

// The slip of RecordBytes::Pattern(index), for handing to the register.
inline SlipRecord patternSlip(qint64 index)
{
    return slipOf(RecordBytes::Pattern(index));
}

// A register of `count` pattern slips, as its file holds them.
inline QByteArray patternRegister(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += bytesOf(patternSlip(i));
    return bytes;
}
