#pragma once

#include "exchange/CsvReader.h"

#include <QString>

// How a row's bytes read: as plain ASCII, UTF-8, Windows-1252, or neither.
enum class Coding
{
    Ascii,
    Utf8,
    Cp1252,
    Neither,
};

Coding CodingOf(const CsvRow& row);

// The text of a field in its row's encoding; in a row that is neither, the
// bytes Windows-1252 has no letter for become '?'.
QString DecodeAs(QByteArrayView bytes, Coding coding);

// Each row is read in the encoding its own bytes have, so that one odd line
// changes no letter of the others; a file whose rows disagree says so, and
// the rows of the fewer kind are to be marked.
struct FileCoding
{
    QString name;               // "UTF-8", "Windows-1252", ... for the preview
    Coding odd = Coding::Ascii; // the kind to mark, Ascii for none
};

// From the count of rows read as UTF-8 and of those read as Windows-1252 or
// neither, the header among them; `declared` is the encoding a byte-order
// mark gave, or empty.
FileCoding JudgeCoding(qsizetype utf8Rows, qsizetype cp1252Rows, const QString& declared);
