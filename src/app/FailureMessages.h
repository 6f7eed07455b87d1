#pragma once

#include <QString>

#include <exception>

class IoError;

// What the user reads when an operation fails: for every cause the program
// knows (a folder gone, a full disk, a protected register or settings file,
// a register replaced, a lock not to be had) what happened and what to do;
// the one error message for any other.
namespace FailureMessages {

// Empty for a failure of no known cause. `slipOnScreen`: the fields hold a
// slip not saved as it is, which the message says is still there.
QString Known(const std::exception& failure, const QString& registerPath, bool slipOnScreen);

// The one error message. Its second line never advises closing the program
// while a slip that is not saved waits on screen.
QString General(bool slipOnScreen);

// The register could not be opened at start: the cause in Italian, the
// system's own text in brackets.
QString OpenFailed(const IoError& error, const QString& registerPath);

} // namespace FailureMessages
