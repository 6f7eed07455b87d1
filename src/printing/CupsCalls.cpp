#include "printing/CupsCalls.h"

#include <QLibrary>

namespace {

template <typename Call> bool Resolve(QLibrary& library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(library.resolve(name));
    return call != nullptr;
}

const CupsCalls* Load()
{
    static QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load())
        return nullptr;
    static CupsCalls calls;
    const bool all = Resolve(library, "cupsDoRequest", calls.cupsDoRequest) &&
                     Resolve(library, "cupsEncryption", calls.cupsEncryption) &&
                     Resolve(library, "cupsLastError", calls.cupsLastError) &&
                     Resolve(library, "cupsLastErrorString", calls.cupsLastErrorString) &&
                     Resolve(library, "cupsPrintFile", calls.cupsPrintFile) &&
                     Resolve(library, "cupsServer", calls.cupsServer) &&
                     Resolve(library, "cupsUser", calls.cupsUser) &&
                     Resolve(library, "httpClose", calls.httpClose) &&
                     Resolve(library, "httpConnect2", calls.httpConnect2) &&
                     Resolve(library, "httpSetTimeout", calls.httpSetTimeout) &&
                     Resolve(library, "ippAddString", calls.ippAddString) &&
                     Resolve(library, "ippAddStrings", calls.ippAddStrings) &&
                     Resolve(library, "ippDelete", calls.ippDelete) &&
                     Resolve(library, "ippFindAttribute", calls.ippFindAttribute) &&
                     Resolve(library, "ippGetCount", calls.ippGetCount) &&
                     Resolve(library, "ippGetInteger", calls.ippGetInteger) &&
                     Resolve(library, "ippGetStatusCode", calls.ippGetStatusCode) &&
                     Resolve(library, "ippGetString", calls.ippGetString) &&
                     Resolve(library, "ippNewRequest", calls.ippNewRequest) &&
                     Resolve(library, "ippPort", calls.ippPort);
    return all ? &calls : nullptr;
}

} // namespace

const CupsCalls* Cups()
{
    static const CupsCalls* const calls = Load();
    return calls;
}
