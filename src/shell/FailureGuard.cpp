/*
 * Sends a caught failure to the one installed handler or, while none is installed, to a modal
 * message, and swallows whatever either throws.
 */
#include "shell/FailureGuard.h"

#include "shell/MessageDialogs.h"

#include <utility>

namespace {
FailureHandler& installed()
{
    static FailureHandler handler;
    return handler;
}
} // namespace

void InstallFailureHandler(FailureHandler handler)
{
    installed() = std::move(handler);
}

QString DefaultReportText(const QString& message)
{
    // Compares character codes with '.' (46): "Disk full" ends in 'l' (108) and gains a stop,
    // "(5)" ends in ')' (41) and stays.
    if (!message.isEmpty() && message.back().unicode() > '.')
        return message + QLatin1Char('.');
    return message;
}

void ReportFailure(QObject* sender, const std::exception& failure)
{
    // A failure inside the failure report itself must not escape either.
    try {
        if (installed()) {
            installed()(sender, failure);
            return;
        }
        ShowMessage(DialogKind::DefaultReport,
                    DefaultReportText(QString::fromLocal8Bit(failure.what())));
    } catch (...) {
    }
}
