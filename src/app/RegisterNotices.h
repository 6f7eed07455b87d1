#pragma once

#include "register/SlipFile.h"

#include <QString>

// The notices of the register operations when the register is not as the
// window last saw it: shared with another window or program, or read-only.
namespace RegisterNotices {

enum class Operation
{
    Save,
    Change,
    Delete,
    Restore,
};

// The register can only be read: what was not done, and what to do.
QString ReadOnly(const QString& registerName, Operation operation);

// The slip loaded from the list was changed, deleted or taken away by
// someone else before MODIFICA or CANCELLA: nothing was written.
QString NotWritten(const QString& number, SlipFile::Replaced outcome, Operation operation);

// A line whose slip is no longer in the register as the list showed it.
QString LineGone(const QString& number);

// MODIFICA or CANCELLA with no slip loaded from the list.
QString NothingLoaded();

} // namespace RegisterNotices
