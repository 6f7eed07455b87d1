/*
 * Asks the spooler over IPP how one job stands and turns the answer into a PrintJobState. Each
 * call opens its own connection, asks about the job and, when the job ended badly with no message
 * from the printer, asks the printer too over the same connection. Where no usable answer comes,
 * progress keeps its default NoAnswer, so that the caller can ask again later.
 */
#include "printing/PrintJobState.h"

#ifdef CH8BIS_HAVE_CUPS
#include "printing/CupsCalls.h"

#include <memory>

namespace {

// A spooler that has stopped answering must not keep a job's follower
// waiting for ever.
constexpr int AnswerWithinMs = 5000;

// Cups() is not null here: a handle to close exists only once AskJobState() has had the table.
struct HttpClose
{
    void operator()(http_t* http) const { Cups()->httpClose(http); }
};
struct IppDelete
{
    void operator()(ipp_t* ipp) const { Cups()->ippDelete(ipp); }
};

// Reads the first value only; an absent attribute, or one that holds no text, gives an empty
// string.
QString Text(const CupsCalls* cups, ipp_t* response, const char* name)
{
    ipp_attribute_t* attribute = cups->ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* text = attribute ? cups->ippGetString(attribute, 0, nullptr) : nullptr;
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

} // namespace

PrintJobState AskJobState(int jobId)
{
    PrintJobState state;
    const CupsCalls* cups = Cups();
    if (!cups)
        return state;
    const std::unique_ptr<http_t, HttpClose> http(
        cups->httpConnect2(cups->cupsServer(), cups->ippPort(), nullptr, AF_UNSPEC,
                           cups->cupsEncryption(), 1, AnswerWithinMs, nullptr));
    if (!http)
        return state;
    // The limit given to httpConnect2() covers the connecting alone; this one covers waits on the
    // open connection, in seconds: 5000 / 1000.0 = 5.0. With no callback, a wait that runs out
    // fails instead of starting over.
    cups->httpSetTimeout(http.get(), AnswerWithinMs / 1000.0, nullptr, nullptr);

    ipp_t* request = cups->ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(jobId);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                       uri.constData());
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                       cups->cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-uri",
                                         "job-printer-state-message"};
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        int(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest() frees the request whether or not it succeeds, so `request` has no owner here
    // and must not be used afterwards.
    const std::unique_ptr<ipp_t, IppDelete> response(cups->cupsDoRequest(http.get(), request, "/"));
    if (!response)
        return state;
    const ipp_status_t status = cups->ippGetStatusCode(response.get());
    // Tested ahead of the other errors because it is a real answer: the job counts as ended, where
    // another error leaves NoAnswer.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        state.progress = JobProgress::Gone;
        return state;
    }
    ipp_attribute_t* jobState = cups->ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    // The success codes run up to this one, so an answer that merely ignored some attribute is
    // still read.
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE || !jobState)
        return state;
    switch (cups->ippGetInteger(jobState, 0)) {
    case IPP_JSTATE_COMPLETED:
        state.progress = JobProgress::Completed;
        break;
    case IPP_JSTATE_STOPPED:
        state.progress = JobProgress::Stopped;
        break;
    case IPP_JSTATE_CANCELED:
        state.progress = JobProgress::Cancelled;
        break;
    case IPP_JSTATE_ABORTED:
        state.progress = JobProgress::Aborted;
        break;
    // A state number not listed above also counts as Waiting, so that the job is asked about again
    // rather than taken as ended.
    default:
        state.progress = JobProgress::Waiting;
        break;
    }
    // The spooler writes "none" where it has no reason to give; left out, it makes the list empty.
    if (ipp_attribute_t* reasons =
            cups->ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < cups->ippGetCount(reasons); ++i)
            if (const char* reason = cups->ippGetString(reasons, i, nullptr);
                reason && qstrcmp(reason, "none") != 0)
                state.reasons << QString::fromUtf8(reason);
    state.printerMessage = Text(cups, response.get(), "job-printer-state-message");
    // Only a job stopped, cancelled or aborted without a message goes on to the second question; a
    // job that is Gone has already returned.
    if (!state.printerMessage.isEmpty() || !HasEnded(state.progress) ||
        state.progress == JobProgress::Completed)
        return state;

    // The job keeps the printer's message only while it is printing; ask
    // the printer what it says now.
    const QString printer = Text(cups, response.get(), "job-printer-uri");
    if (printer.isEmpty())
        return state;
    ipp_t* ask = cups->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups->ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                       printer.toUtf8().constData());
    cups->ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                       "printer-state-message");
    const std::unique_ptr<ipp_t, IppDelete> printerAnswer(
        cups->cupsDoRequest(http.get(), ask, "/"));
    if (printerAnswer)
        state.printerMessage = Text(cups, printerAnswer.get(), "printer-state-message");
    return state;
}
#else
PrintJobState AskJobState(int)
{
    // NoAnswer here would keep a follower asking for ever, so with no spooler to ask the job
    // counts as printed.
    return {JobProgress::Completed, {}, {}};
}
#endif
