#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <vector>

// One row of a CSV file: its fields' raw bytes (quotes undone) kept end to
// end in one buffer, the line it begins on and the offset of that line.
struct CsvRow
{
    QByteArray bytes;
    std::vector<qsizetype> ends; // of each field in `bytes`
    int line = 0;
    qint64 offset = 0;

    qsizetype size() const { return qsizetype(ends.size()); }
    QByteArrayView cell(qsizetype i) const
    {
        const qsizetype from = i == 0 ? 0 : ends[std::size_t(i - 1)];
        return QByteArrayView(bytes).sliced(from, ends[std::size_t(i)] - from);
    }
};

// The byte that ends a line in `sample`, the beginning of a file: a line
// feed, or a carriage return alone where it holds no line feed, as older Mac
// spreadsheets save it.
char LineEndOf(QByteArrayView sample);

// Reads CSV rows from bytes fed in blocks of any size, by the standard
// quoting rules; blank lines are skipped. The row handed on is reused for
// the next one. Fails with a CsvError on a quote out of place or left open.
class CsvReader
{
public:
    // Returns false to read no further rows.
    using RowHandler = std::function<bool(const CsvRow&)>;

    CsvReader(char separator, char lineEnd, int firstLine, qint64 firstOffset, RowHandler onRow);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // False once the handler asked for no more rows.
    bool feed(QByteArrayView bytes);
    // The end of the file: a last row without a line break is handed on.
    void finish();
    // The bytes fed so far end a line outside any row: a row starts next.
    bool betweenRows() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};
