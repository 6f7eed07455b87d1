#pragma once

#include <QString>

// The digit filter's notice, for keys and pastes alike.
QString DigitsOnlyNotice();

// Why text that the user brings into a slip field may not enter, as the
// notice says it, or an empty text when it may. Every field keeps out what
// the register cannot store, naming the character; in the digit fields
// pasted text meets the digit filter, all of it or none (typed characters
// have met it one by one already).
QString SlipEntryRefusal(const QString& text, bool pasted, bool digitsOnly);
