#include "printing/SpoolerAnswer.h"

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
    // A few seconds at most, to connect and to answer: a spooler that takes
    // the connection and then says nothing will not take a job either.
    constexpr int AnswerWithinMs = 3000;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                AnswerWithinMs, nullptr);
    if (!http)
        return false;
    httpSetTimeout(http, AnswerWithinMs / 1000.0, nullptr, nullptr);
    // Any answer will do, "no default printer" included.
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    httpClose(http);
    return answered;
#else
    return true;
#endif
}
