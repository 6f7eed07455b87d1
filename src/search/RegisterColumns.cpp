/*
 * Turns a slip's stored fields into the titles and cell texts of a table. A cell's text starts
 * from the mapping of its column to one or two fields, takes each field with control characters
 * blanked, and joins the pieces; the amount alone is put together by ShownAmount. Nothing is kept
 * between calls.
 */
#include "search/RegisterColumns.h"

#include "amount/ItalianAmount.h"
#include "register/SlipRecord.h"

QString RegisterFieldText(const SlipRecord& record, SlipField field)
{
    QString text = record.text(field);
    // Each control character is replaced, not removed, so the text keeps its length: a carriage
    // return and line feed become two blanks.
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return text;
}

QString RegisterColumnTitle(RegisterColumn column)
{
    switch (column) {
    case RegisterColumn::Numero:
        return QStringLiteral("N.");
    case RegisterColumn::Conto:
        return QStringLiteral("Conto");
    case RegisterColumn::Importo:
        return QStringLiteral("Importo");
    case RegisterColumn::Intestato:
        return QStringLiteral("Intestato a");
    case RegisterColumn::Causale:
        return QStringLiteral("Causale");
    case RegisterColumn::Eseguito:
        return QStringLiteral("Eseguito da");
    case RegisterColumn::Via:
        return QStringLiteral("Via");
    case RegisterColumn::Cap:
        return QStringLiteral("CAP");
    case RegisterColumn::Localita:
        return QStringLiteral("Località");
    }
    // Reached only by a value that is none of the enumerators. Without a default case, compilers
    // can warn when a new column is left out.
    return QString();
}

ColumnFields FieldsOf(RegisterColumn column)
{
    switch (column) {
    case RegisterColumn::Numero:
        // For a single field the second entry merely repeats the first to fill the array, so
        // callers must go by count.
        return {1, {SlipField::NUMERO, SlipField::NUMERO}};
    case RegisterColumn::Conto:
        return {1, {SlipField::CCNR, SlipField::CCNR}};
    case RegisterColumn::Importo:
        return {2, {SlipField::IMPORTO, SlipField::CENTES}};
    case RegisterColumn::Intestato:
        return {2, {SlipField::INTEST1, SlipField::INTEST2}};
    case RegisterColumn::Causale:
        return {2, {SlipField::CAUSAL1, SlipField::CAUSAL2}};
    case RegisterColumn::Eseguito:
        return {2, {SlipField::ESEG1, SlipField::ESEG2}};
    case RegisterColumn::Via:
        return {1, {SlipField::VIA, SlipField::VIA}};
    case RegisterColumn::Cap:
        return {1, {SlipField::CAP, SlipField::CAP}};
    case RegisterColumn::Localita:
        return {1, {SlipField::LOCAL, SlipField::LOCAL}};
    }
    return {0, {SlipField::STATO, SlipField::STATO}};
}

QString RegisterCellText(const SlipRecord& record, RegisterColumn column)
{
    // The two fields of an amount are handed over separately, since joining them with a blank as
    // below would not give one number.
    if (column == RegisterColumn::Importo) {
        return ShownAmount(RegisterFieldText(record, SlipField::IMPORTO),
                           RegisterFieldText(record, SlipField::CENTES));
    }
    const ColumnFields shown = FieldsOf(column);
    QString text = RegisterFieldText(record, shown.fields[0]);
    if (shown.count == 2) {
        const QString second = RegisterFieldText(record, shown.fields[1]);
        // The blank goes only between two texts that both hold something: "ROSSI" with an empty
        // second field stays "ROSSI", without a trailing blank.
        if (!second.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + second;
    }
    return text;
}
