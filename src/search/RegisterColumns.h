#pragma once

#include <QString>

#include <array>

struct SlipRecord;
enum class SlipField;

// The columns of the register window, each built from one or two fields.
enum class RegisterColumn
{
    Numero,
    Conto,
    Importo,
    Intestato,
    Causale,
    Eseguito,
    Via,
    Cap,
    Localita,
};
constexpr int RegisterColumnCount = 9;

QString RegisterColumnTitle(RegisterColumn column);

// The fields a column shows, in order; the second is empty for single fields.
struct ColumnFields
{
    int count;
    std::array<SlipField, 2> fields;
};
ColumnFields FieldsOf(RegisterColumn column);

// A field's text as the window shows it: control bytes that a file written
// elsewhere may hold (a byte 0, a line break) become blanks.
QString RegisterFieldText(const SlipRecord& record, SlipField field);

// The text a cell shows: the fields' stored text joined by a blank, the
// amount as "1.234,56" (or as stored when it is no number), control bytes a
// file written elsewhere may hold shown as blanks.
QString RegisterCellText(const SlipRecord& record, RegisterColumn column);
