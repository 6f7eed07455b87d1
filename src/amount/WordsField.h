#pragma once

#include <QString>

// The words field of a slip, composed from its euro and cents texts:
// "#" + the euro in words + "/" + the cents as they stand + "#". Empty when
// either text is empty or both are "00". Euro text that is no number throws
// ConversionError.
QString WordsFieldText(const QString& euro, const QString& cents);
