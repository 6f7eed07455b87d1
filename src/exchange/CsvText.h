#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// A CSV file that cannot be read as a table; the text says where and what to do.
class CsvError : public std::runtime_error
{
public:
    explicit CsvError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The rows of a CSV file, each field as its raw bytes (quotes undone), with
// the file's line on which each row begins (the first line is 1).
struct CsvRows
{
    QList<QList<QByteArray>> rows;
    QList<int> lines;
    char separator = ';';
};

// The separator of a file: the one of ';', '\t' and ',' that the header line
// (up to its first line break) holds most often; ';' when it holds none.
char DetectSeparator(QByteArrayView bytes);

// Splits the bytes into rows by the standard quoting rules (see CsvReader),
// all at once.
CsvRows ParseCsv(const QByteArray& bytes, char separator);

// One field for a file with this separator: quoted, with its quotes doubled,
// when it holds the separator, a comma, a quote or a line break; as it is
// otherwise.
void AppendCsvField(QByteArray& out, const char* bytes, qsizetype length, char separator);

// What keeps a text from running as a formula in a spreadsheet: an
// apostrophe before it, which LibreOffice keeps as text and Gnumeric takes as
// its mark of a text cell.
constexpr char FormulaGuard = '\'';

// A text that a spreadsheet would run as a formula (it begins with =, +, -,
// @, a tab or a carriage return), or one that began so before apostrophes
// were put before it: the export puts one more.
bool RunsAsFormula(const char* text, qsizetype length);

// The text without the apostrophe the export put before it.
QString WithoutFormulaGuard(const QString& text);

// The quoted form of one field, its quotes doubled, written at `at`, where
// there is room for `room` bytes (its length, its quotes and two more will
// do); returns the end.
char* PutQuotedCsvField(char* at, std::size_t room, const char* bytes, std::size_t length);

// The same form for the export of a million slips, in one pass: each byte is
// written by `put(at, byte)`, which returns the end (its UTF-8, say), a quote
// doubled after it, and `guard` puts a FormulaGuard first inside the quotes.
template <typename Put>
char* PutQuotedCsvBytes(char* at, const std::uint8_t* bytes, std::size_t length, bool guard,
                        Put put)
{
    *at++ = '"';
    if (guard)
        *at++ = FormulaGuard;
    for (std::size_t i = 0; i < length; ++i) {
        at = put(at, bytes[i]);
        if (bytes[i] == '"')
            *at++ = '"';
    }
    *at++ = '"';
    return at;
}
