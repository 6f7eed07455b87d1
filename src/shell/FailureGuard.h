#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

class QObject;

// The platform's silent cancellation: ends a handler and shows nothing.
class SilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

using FailureHandler = std::function<void(QObject* sender, const std::exception& failure)>;

// The application-wide failure handler. Empty at start, when failures get the
// default report (application title, stop sign, the failure's own message);
// installing an empty one brings the default report back.
void InstallFailureHandler(FailureHandler handler);
void ReportFailure(QObject* sender, const std::exception& failure);

// The default report's text: the message with a full stop added unless its
// last character is already a full stop or lower (a blank, '!', ...).
QString DefaultReportText(const QString& message);

// Runs one event handler. No exception may cross a Qt frame, so every handler
// of the program is entered through here; a failure ends the handler, keeps
// what it had done, and goes to the failure handler.
template <typename Handler> void Guarded(QObject* sender, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const std::exception& failure) {
        ReportFailure(sender, failure);
    } catch (...) {
        ReportFailure(sender, std::runtime_error("Unknown failure"));
    }
}
