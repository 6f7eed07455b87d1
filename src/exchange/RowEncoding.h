#pragma once

#include "exchange/CsvText.h"

#include <QString>

#include <vector>

// How a row's bytes read: as plain ASCII, UTF-8, Windows-1252, or neither.
enum class Coding
{
    Ascii,
    Utf8,
    Cp1252,
    Neither,
};

Coding CodingOf(const QList<QByteArray>& cells);

// The text of a field in its row's encoding; in a row that is neither, the
// bytes Windows-1252 has no letter for become '?'.
QString DecodeAs(const QByteArray& bytes, Coding coding);

// Each row is read in the encoding its own bytes have, so that one odd line
// changes no letter of the others; a file whose rows disagree says so, and
// the rows of the fewer kind are to be marked.
struct FileCoding
{
    std::vector<Coding> rows;   // of the table, the header first
    QString name;               // "UTF-8", "Windows-1252", ... for the preview
    Coding odd = Coding::Ascii; // the kind to mark, Ascii for none
};

// `declared` is the encoding a byte-order mark gave, or empty.
FileCoding JudgeCoding(const CsvRows& table, const QString& declared);
