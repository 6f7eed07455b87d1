#include "exchange/CsvReader.h"

#include "exchange/CsvText.h"

#include <csv.h>

#include <cstring>
#include <exception>

namespace {

// Blanks around a field belong to it: a street or a reason may begin with one.
int NoSpace(unsigned char)
{
    return 0;
}

} // namespace

struct CsvReader::State
{
    csv_parser parser{};
    RowHandler onRow;
    char lineEnd = '\n';
    CsvRow row;
    int line = 1;          // of the next byte fed
    qint64 offset = 0;     // of the next byte fed
    bool lineStart = true; // the next byte begins a line
    int rowLine = 1;       // where the row in hand began
    qint64 rowOffset = 0;
    bool stopped = false;
    std::exception_ptr failure; // of the handler: never thrown across the library
};

namespace {

void OnField(void* data, std::size_t length, void* context)
{
    auto* s = static_cast<CsvReader::State*>(context);
    if (s->stopped)
        return;
    s->row.bytes.append(static_cast<const char*>(data), qsizetype(length));
    s->row.ends.push_back(s->row.bytes.size());
}

void OnRow(int, void* context)
{
    auto* s = static_cast<CsvReader::State*>(context);
    if (!s->stopped) {
        s->row.line = s->rowLine;
        s->row.offset = s->rowOffset;
        try {
            s->stopped = !s->onRow(s->row);
        } catch (...) {
            s->failure = std::current_exception();
            s->stopped = true;
        }
    }
    s->row.bytes.resize(0);
    s->row.ends.clear();
}

} // namespace

char LineEndOf(QByteArrayView sample)
{
    return sample.contains('\n') || !sample.contains('\r') ? '\n' : '\r';
}

CsvReader::CsvReader(char separator, char lineEnd, int firstLine, qint64 firstOffset,
                     RowHandler onRow)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    if (csv_init(&s.parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw CsvError(QStringLiteral("Memoria insufficiente per leggere il file."));
    csv_set_delim(&s.parser, static_cast<unsigned char>(separator));
    csv_set_space_func(&s.parser, NoSpace);
    // A long field grows its buffer in large steps, not the library's 128 bytes.
    csv_set_blk_size(&s.parser, std::size_t(64) * 1024);
    s.onRow = std::move(onRow);
    s.lineEnd = lineEnd;
    s.line = s.rowLine = firstLine;
    s.offset = s.rowOffset = firstOffset;
}

CsvReader::~CsvReader()
{
    csv_free(&state_->parser);
}

bool CsvReader::feed(QByteArrayView bytes)
{
    State& s = *state_;
    // A line at a time, so that each row knows the line it began on.
    qsizetype at = 0;
    while (at < bytes.size() && !s.stopped) {
        const void* found =
            std::memchr(bytes.data() + at, s.lineEnd, std::size_t(bytes.size() - at));
        const qsizetype next =
            found ? static_cast<const char*>(found) - bytes.data() + 1 : bytes.size();
        if (s.lineStart && s.parser.pstate == 0) { // no row begun: the next one starts here
            s.rowLine = s.line;
            s.rowOffset = s.offset;
        }
        const auto length = std::size_t(next - at);
        const std::size_t fed = csv_parse(&s.parser, bytes.data() + at, length, OnField, OnRow, &s);
        if (fed != length && !s.stopped) {
            if (csv_error(&s.parser) == CSV_ENOMEM)
                throw CsvError(QStringLiteral("Memoria insufficiente per leggere il file."));
            throw CsvError(QStringLiteral("Riga %1: virgolette fuori posto. Un campo che contiene "
                                          "virgolette deve essere tutto tra virgolette, con le "
                                          "virgolette interne raddoppiate.")
                               .arg(s.line));
        }
        if (s.failure)
            std::rethrow_exception(s.failure);
        s.lineStart = found != nullptr;
        s.line += s.lineStart;
        s.offset += qint64(length);
        at = next;
    }
    return !s.stopped;
}

bool CsvReader::betweenRows() const
{
    return state_->lineStart && state_->parser.pstate == 0 && !state_->stopped;
}

void CsvReader::finish()
{
    State& s = *state_;
    if (s.stopped)
        return;
    if (csv_fini(&s.parser, OnField, OnRow, &s) != 0)
        throw CsvError(QStringLiteral("Riga %1: virgolette aperte e mai chiuse fino alla fine "
                                      "del file. Correggete il file e importatelo di nuovo.")
                           .arg(s.rowLine));
    if (s.failure)
        std::rethrow_exception(s.failure);
}
