/*
 * Ties each spreadsheet column to its header and, where it has one, to its register field, through
 * one table that the lookups share. Headers can be reduced to a plain form, so that spellings
 * differing in case, accents or spaces compare equal.
 */
#include "exchange/SlipColumns.h"

#include <array>

namespace {

struct ColumnInfo
{
    const char* header; // UTF-8
    int field;          // SlipField, or -1
};

constexpr int NoField = -1;

// Indexed by the value of SlipColumn, so the entries must keep the order of the enum: two swapped
// lines would put texts in each other's fields. A new column needs its entry at the same place and
// a higher SlipColumnCount.
const std::array<ColumnInfo, SlipColumnCount> Columns = {{
    {"Numero", int(SlipField::NUMERO)},
    {"Conto", int(SlipField::CCNR)},
    {"Euro", int(SlipField::IMPORTO)},
    {"Centesimi", int(SlipField::CENTES)},
    {"Importo in lettere", int(SlipField::IMPLETT)},
    {"Intestato a 1", int(SlipField::INTEST1)},
    {"Intestato a 2", int(SlipField::INTEST2)},
    {"Causale 1", int(SlipField::CAUSAL1)},
    {"Causale 2", int(SlipField::CAUSAL2)},
    {"Eseguito da 1", int(SlipField::ESEG1)},
    {"Eseguito da 2", int(SlipField::ESEG2)},
    {"Via", int(SlipField::VIA)},
    {"CAP", int(SlipField::CAP)},
    {"Località", int(SlipField::LOCAL)},
    {"Salvato il", NoField},
    {"Ultima stampa", NoField},
    {"Importo", NoField},
    {"Cancellato", NoField},
}};

} // namespace

QString ColumnHeader(SlipColumn column)
{
    return QString::fromUtf8(Columns[std::size_t(column)].header);
}

// On false, `field` is left unset, so callers must test the result before using it.
bool ExportedField(SlipColumn column, SlipField* field)
{
    const int f = Columns[std::size_t(column)].field;
    if (f == NoField)
        return false;
    *field = SlipField(f);
    return true;
}

bool ColumnField(SlipColumn column, SlipField* field)
{
    return column != SlipColumn::Numero && ExportedField(column, field);
}

QString FieldHeader(SlipField field)
{
    for (const ColumnInfo& info : Columns) {
        if (info.field == int(field))
            return QString::fromUtf8(info.header);
    }
    // For a field without a column of its own, such as STATO.
    return QString::fromLatin1(InfoOf(field).name);
}

QString SeparatorName(char separator)
{
    // Any character other than a tab or a comma is named as the semicolon.
    return separator == '\t'  ? QStringLiteral("tabulazione")
           : separator == ',' ? QStringLiteral("virgola")
                              : QStringLiteral("punto e virgola");
}

QString NormalizedHeader(const QString& header)
{
    // Splits "à" into "a" and a combining accent, which the loop then drops.
    const QString decomposed = header.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        // Spaces inside go as well: "Importo in lettere" becomes "importoinlettere". A header of
        // spaces alone becomes empty.
        if (c.isSpace() || c.category() == QChar::Mark_NonSpacing || c == QChar(0xFEFF))
            continue;
        out.append(c.toCaseFolded());
    }
    return out;
}
