#pragma once

#include <QString>

// The words field of a slip, composed from its euro and cents texts, in the
// capitals the field shows and the slip prints: "#" + the euro in words +
// "/" + the two cent digits (by the cents rule: "5" is "50") + "#", so
// 25 and 5 give "#VENTICINQUE/50#". Empty when either text is empty or both
// are "00". Euro that is no number, or cents that are not one or two
// digits, throw ConversionError.
QString WordsFieldText(const QString& euro, const QString& cents);

// "00" and "00", the amount fields as a new form shows them: no amount, and
// no words.
bool IsStartingAmount(const QString& euro, const QString& cents);

// The same words, empty instead of throwing: for texts read from a file or
// figures still being typed.
QString WordsFieldTextOrEmpty(const QString& euro, const QString& cents);

// The two cent digits a words field ends with ("#VENTICINQUE/05#" gives
// "05"), or the empty text: what a file's words say of its cents.
QString CentsOfWordsField(const QString& words);
