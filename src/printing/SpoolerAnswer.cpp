#include "printing/SpoolerAnswer.h"

#include <QPrinter>

#ifdef CH8BIS_HAVE_CUPS
#include "printing/CupsCalls.h"
#endif

QString SpoolerRefusal(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return {};
#ifdef CH8BIS_HAVE_CUPS
    // The job went through this thread's CUPS connection, which keeps the
    // status of its last request.
    const CupsCalls* cups = Cups();
    if (cups && cups->cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString::fromUtf8(cups->cupsLastErrorString());
#endif
    return {};
}

bool PrintSystemAnswers()
{
#ifdef CH8BIS_HAVE_CUPS
    // A few seconds at most, to connect and to answer: a spooler that takes
    // the connection and then says nothing will not take a job either.
    constexpr int AnswerWithinMs = 3000;
    const CupsCalls* cups = Cups();
    if (!cups)
        return false;
    http_t* http = cups->httpConnect2(cups->cupsServer(), cups->ippPort(), nullptr, AF_UNSPEC,
                                      cups->cupsEncryption(), 1, AnswerWithinMs, nullptr);
    if (!http)
        return false;
    cups->httpSetTimeout(http, AnswerWithinMs / 1000.0, nullptr, nullptr);
    // Any answer will do, "no default printer" included.
    ipp_t* response = cups->cupsDoRequest(http, cups->ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered =
        response != nullptr || cups->cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    cups->ippDelete(response);
    cups->httpClose(http);
    return answered;
#else
    return true;
#endif
}
