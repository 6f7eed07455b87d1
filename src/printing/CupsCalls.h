#pragma once

#include <cups/cups.h>

// The print system's library, loaded the first time the program asks the
// spooler anything rather than at start: it brings some twenty libraries of
// its own (encryption, name look-ups) that the window does not need to show.
// Qt's print support loads the same library, and both then share it.
struct CupsCalls
{
    decltype(&::cupsDoRequest) cupsDoRequest;
    decltype(&::cupsEncryption) cupsEncryption;
    decltype(&::cupsLastError) cupsLastError;
    decltype(&::cupsLastErrorString) cupsLastErrorString;
    decltype(&::cupsPrintFile) cupsPrintFile;
    decltype(&::cupsServer) cupsServer;
    decltype(&::cupsUser) cupsUser;
    decltype(&::httpClose) httpClose;
    decltype(&::httpConnect2) httpConnect2;
    decltype(&::httpSetTimeout) httpSetTimeout;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippGetCount) ippGetCount;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetStatusCode) ippGetStatusCode;
    decltype(&::ippGetString) ippGetString;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippPort) ippPort;
};

// The library's calls, or null where it is not installed (then Qt finds no
// CUPS printer either). Safe from any thread.
const CupsCalls* Cups();
