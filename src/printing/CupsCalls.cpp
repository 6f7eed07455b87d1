/*
 * Looks up the spooler library's functions at run time and hands them out as one table, so that a
 * caller tests a single pointer and may then use every call in it.
 */
#include "printing/CupsCalls.h"

#include "register/LateLibrary.h"

namespace {

const CupsCalls* Load()
{
    static LateLibrary library(QStringLiteral("cups"), 2);
    static CupsCalls calls;
    // The chain stops at the first name that does not resolve and leaves the pointers after it
    // null, so the table is handed out only when the whole chain held.
    const bool all = library.resolve("cupsDoRequest", calls.cupsDoRequest) &&
                     library.resolve("cupsEncryption", calls.cupsEncryption) &&
                     library.resolve("cupsLastError", calls.cupsLastError) &&
                     library.resolve("cupsLastErrorString", calls.cupsLastErrorString) &&
                     library.resolve("cupsPrintFile", calls.cupsPrintFile) &&
                     library.resolve("cupsServer", calls.cupsServer) &&
                     library.resolve("cupsUser", calls.cupsUser) &&
                     library.resolve("httpClose", calls.httpClose) &&
                     library.resolve("httpConnect2", calls.httpConnect2) &&
                     library.resolve("httpSetTimeout", calls.httpSetTimeout) &&
                     library.resolve("ippAddString", calls.ippAddString) &&
                     library.resolve("ippAddStrings", calls.ippAddStrings) &&
                     library.resolve("ippDelete", calls.ippDelete) &&
                     library.resolve("ippFindAttribute", calls.ippFindAttribute) &&
                     library.resolve("ippGetCount", calls.ippGetCount) &&
                     library.resolve("ippGetInteger", calls.ippGetInteger) &&
                     library.resolve("ippGetStatusCode", calls.ippGetStatusCode) &&
                     library.resolve("ippGetString", calls.ippGetString) &&
                     library.resolve("ippNewRequest", calls.ippNewRequest) &&
                     library.resolve("ippPort", calls.ippPort);
    return all ? &calls : nullptr;
}

} // namespace

const CupsCalls* Cups()
{
    // The first call does the loading, and its result stands for the rest of the run, null
    // included: a failed load is not tried again. Threads that arrive together wait for that one
    // load, as the language has a local static initialised once.
    static const CupsCalls* const calls = Load();
    return calls;
}
