#include "report/SpoolerAnswer.h"

#include <QPrinter>

#ifdef CH8BIS_HAVE_CUPS
#include <cups/cups.h>
#endif

QString SpoolerRefusal(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return {};
#ifdef CH8BIS_HAVE_CUPS
    // The job went through this thread's CUPS connection, which keeps the
    // status of its last request.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString::fromUtf8(cupsLastErrorString());
#endif
    return {};
}

bool PrintSystemAnswers()
{
#ifdef CH8BIS_HAVE_CUPS
    // A few seconds at most: a spooler that does not answer by then will
    // not take a job either.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                3000, nullptr);
    if (!http)
        return false;
    httpClose(http);
#endif
    return true;
}
