#include "exchange/CsvText.h"

#include <csv.h>

#include <algorithm>
#include <array>

CsvError::CsvError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

// Blanks around a field belong to it: a street or a reason may begin with one.
int NoSpace(unsigned char)
{
    return 0;
}

struct Collector
{
    CsvRows* out;
    QList<QByteArray> row;
    int line = 1;    // line of the byte being parsed
    int rowLine = 1; // line on which the row in hand began
};

void OnField(void* data, std::size_t length, void* context)
{
    auto* c = static_cast<Collector*>(context);
    c->row.append(QByteArray(static_cast<const char*>(data), qsizetype(length)));
}

void OnRow(int, void* context)
{
    auto* c = static_cast<Collector*>(context);
    c->out->rows.append(std::move(c->row));
    c->out->lines.append(c->rowLine);
    c->row = {};
}

// The byte that ends a line: a line feed, or a carriage return alone in a
// file that holds no line feed, as older Mac spreadsheets save it.
char LineEnd(const QByteArray& bytes)
{
    return bytes.contains('\n') || !bytes.contains('\r') ? '\n' : '\r';
}

int LineOf(const QByteArray& bytes, qsizetype upTo)
{
    return 1 + int(std::count(bytes.constBegin(), bytes.constBegin() + upTo, LineEnd(bytes)));
}

} // namespace

char DetectSeparator(const QByteArray& bytes)
{
    qsizetype end = bytes.indexOf(LineEnd(bytes));
    if (end < 0)
        end = bytes.size();
    const auto header = QByteArrayView(bytes).first(end);
    char best = ';';
    qsizetype most = 0;
    for (char candidate : {';', '\t', ','}) {
        const qsizetype n = header.count(candidate);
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
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError(QStringLiteral("Memoria insufficiente per leggere il file."));
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    csv_set_space_func(&parser, NoSpace);
    // A long field grows its buffer in large steps, not the library's 128 bytes.
    csv_set_blk_size(&parser, std::size_t(64) * 1024);
    Collector collector{&result, {}, 1, 1};

    // Fed a line at a time, so that each row knows the line it began on.
    const char lineEnd = LineEnd(bytes);
    qsizetype at = 0;
    bool failed = false;
    int failedLine = 0;
    while (at < bytes.size()) {
        qsizetype next = bytes.indexOf(lineEnd, at);
        next = next < 0 ? bytes.size() : next + 1;
        if (parser.pstate == 0) // no row begun: the next one starts on this line
            collector.rowLine = collector.line;
        const std::size_t fed = csv_parse(&parser, bytes.constData() + at, std::size_t(next - at),
                                          OnField, OnRow, &collector);
        if (fed != std::size_t(next - at)) {
            failed = true;
            failedLine = LineOf(bytes, at + qsizetype(fed));
            break;
        }
        ++collector.line;
        at = next;
    }
    const int error = csv_error(&parser);
    const bool open = !failed && csv_fini(&parser, OnField, OnRow, &collector) != 0;
    csv_free(&parser);
    if (failed && error == CSV_ENOMEM)
        throw CsvError(QStringLiteral("Memoria insufficiente per leggere il file."));
    if (failed)
        throw CsvError(QStringLiteral("Riga %1: virgolette fuori posto. Un campo che contiene "
                                      "virgolette deve essere tutto tra virgolette, con le "
                                      "virgolette interne raddoppiate.")
                           .arg(failedLine));
    if (open)
        throw CsvError(QStringLiteral("Riga %1: virgolette aperte e mai chiuse fino alla fine "
                                      "del file. Correggete il file e importatelo di nuovo.")
                           .arg(collector.rowLine));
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
    out.resize(start + qsizetype(written));
}

bool RunsAsFormula(const char* text, qsizetype length)
{
    qsizetype at = 0;
    while (at < length && text[at] == FormulaGuard)
        ++at; // a text that began so already keeps its own apostrophes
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
    return RunsAsFormula(rest.constData(), rest.size()) ? text.mid(1) : text;
}

char* PutQuotedCsvField(char* at, std::size_t room, const char* bytes, std::size_t length)
{
    const std::size_t written = csv_write2(at, room, bytes, length, '"');
    if (written > room)
        throw std::logic_error("no room for a quoted CSV field");
    return at + written;
}
