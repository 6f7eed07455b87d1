/*
 * Turns CSV bytes into rows and fields into CSV bytes. Reading goes through CsvReader, with a
 * separator the caller may first get from DetectSeparator(). Writing leaves the quoting to
 * csv_write2. RunsAsFormula() tells which texts take a guard apostrophe, and WithoutFormulaGuard()
 * asks it again to know which apostrophes to remove, so a change to its list of characters alters
 * both directions.
 */
#include "exchange/CsvText.h"

#include "exchange/CsvReader.h"

#include <csv.h>

#include <algorithm>
#include <array>

// Stored as UTF-8, which message() decodes again.
CsvError::CsvError(const QString& message) : std::runtime_error(message.toStdString()) {}

char DetectSeparator(QByteArrayView bytes)
{
    qsizetype end = bytes.indexOf(LineEndOf(bytes));
    if (end < 0)
        end = bytes.size();
    const auto header = bytes.first(end);
    char best = ';';
    qsizetype most = 0;
    for (char candidate : {';', '\t', ','}) {
        const qsizetype n = header.count(candidate);
        // Strictly more, so a tie goes to the earlier candidate: one ';' and one ',' give ';'.
        if (n > most) {
            most = n;
            best = candidate;
        }
    }
    return best;
}

CsvRows ParseCsv(const QByteArray& bytes, char separator)
{
    CsvRows result;
    result.separator = separator;
    CsvReader reader(separator, LineEndOf(bytes), 1, 0, [&](const CsvRow& row) {
        QList<QByteArray> cells;
        // The reader reuses its row, so each cell is copied out.
        for (qsizetype i = 0; i < row.size(); ++i)
            cells.append(row.cell(i).toByteArray());
        result.rows.append(cells);
        result.lines.append(row.line);
        return true;
    });
    reader.feed(bytes);
    // Without this a last row with no line break would be lost.
    reader.finish();
    return result;
}

void AppendCsvField(QByteArray& out, const char* bytes, qsizetype length, char separator)
{
    const auto view = QByteArrayView(bytes, length);
    // A comma too: a spreadsheet opening the file for the first time splits on it.
    const bool quote = view.contains(separator) || view.contains(',') || view.contains('"') ||
                       view.contains('\n') || view.contains('\r');
    if (!quote) {
        out.append(view);
        return;
    }
    // csv_write2 gives the quoted form; at worst every byte doubles, plus the quotes.
    const qsizetype start = out.size();
    out.resize(start + 2 * length + 2);
    const std::size_t written = csv_write2(out.data() + start, std::size_t(2 * length + 2), bytes,
                                           std::size_t(length), '"');
    // Cut back to what was written: a"b reserves 8 bytes and uses 6.
    out.resize(start + qsizetype(written));
}

bool RunsAsFormula(const char* text, qsizetype length)
{
    qsizetype at = 0;
    while (at < length && text[at] == FormulaGuard)
        ++at; // a text that began so already keeps its own apostrophes
    // Empty, or apostrophes alone: nothing to run.
    if (at == length)
        return false;
    switch (text[at]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

QString WithoutFormulaGuard(const QString& text)
{
    if (!text.startsWith(QLatin1Char(FormulaGuard)))
        return text;
    const QByteArray rest = text.mid(1).toUtf8();
    // '=1 becomes =1 and ''=1 becomes '=1, while 'abc keeps its apostrophe.
    return RunsAsFormula(rest.constData(), rest.size()) ? text.mid(1) : text;
}

char* PutQuotedCsvField(char* at, std::size_t room, const char* bytes, std::size_t length)
{
    const std::size_t written = csv_write2(at, room, bytes, length, '"');
    // csv_write2 returns the length the whole field needs, even when it stopped at `room`, so a
    // larger result means the field was cut.
    if (written > room)
        throw std::logic_error("no room for a quoted CSV field");
    return at + written;
}
