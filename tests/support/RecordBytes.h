#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

// Register records written and read byte by byte after the file's layout,
// so that the tests do not lean on the code that they check.
namespace RecordBytes {

struct Place
{
    const char* name;
    int offset;
    int capacity;
};

inline const QList<Place>& Layout()
{
    static const QList<Place> places = {
        {"STATO", 0, 1},      {"NUMERO", 2, 6},     {"ESEG1", 9, 23},     {"ESEG2", 33, 23},
        {"INTEST1", 57, 34},  {"INTEST2", 92, 34},  {"VIA", 127, 23},     {"CAP", 151, 5},
        {"LOCAL", 157, 17},   {"CCNR", 175, 10},    {"IMPORTO", 186, 6},  {"CENTES", 193, 2},
        {"CAUSAL1", 196, 45}, {"CAUSAL2", 242, 45}, {"IMPLETT", 288, 45},
    };
    return places;
}

inline Place PlaceOf(const QByteArray& name)
{
    for (const Place& place : Layout())
        if (name == place.name)
            return place;
    qFatal("no record field %s", name.constData());
}

constexpr int Size = 334;

using Fields = std::initializer_list<std::pair<const char*, QByteArray>>;

// Puts a field's text with its length byte; the rest of the field stays as it is.
inline void Put(QByteArray& record, const char* name, const QByteArray& text)
{
    const Place place = PlaceOf(name);
    Q_ASSERT(text.size() <= place.capacity);
    record[place.offset] = char(text.size());
    record.replace(place.offset + 1, text.size(), text);
}

// A live record with the number and the fields given; every other field empty.
inline QByteArray Live(const QByteArray& number, Fields fields = {})
{
    QByteArray record(Size, '\0');
    Put(record, "STATO", " ");
    Put(record, "NUMERO", number);
    for (const auto& [name, text] : fields)
        Put(record, name, text);
    return record;
}

inline QByteArray Deleted(const QByteArray& number, Fields fields = {})
{
    QByteArray record = Live(number, fields);
    Put(record, "STATO", "*");
    return record;
}

// The stored text of a field: its length byte's count of bytes after it.
inline QByteArray Stored(const QByteArray& record, const char* name)
{
    const Place place = PlaceOf(name);
    return record.mid(place.offset + 1, quint8(record[place.offset]));
}

// A live record whose every field is filled to its capacity with text that
// tells the index ("CAUSAL1:7€è..." in Windows-1252), so that a record found
// in a file can be checked byte for byte. The number keeps its first six digits.
inline QByteArray Pattern(qint64 index)
{
    QByteArray record = Live(QByteArray::number(index).left(PlaceOf("NUMERO").capacity));
    for (const Place& place : Layout()) {
        if (place.offset < PlaceOf("ESEG1").offset)
            continue;
        QByteArray text = QByteArray(place.name) + ':' + QByteArray::number(index) + "\x80\xe8";
        while (text.size() < place.capacity)
            text += text;
        Put(record, place.name, text.left(place.capacity));
    }
    return record;
}

inline QByteArray RecordAt(const QByteArray& file, int index)
{
    return file.mid(index * Size, Size);
}

} // namespace RecordBytes
