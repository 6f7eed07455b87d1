#pragma once

#include "register/SlipRecord.h"

#include <QString>

// The columns of the slip spreadsheets, in the order export writes them, and
// "Importo", the amount in one column that an import takes instead of Euro
// and Centesimi.
enum class SlipColumn
{
    Numero,
    Conto,
    Euro,
    Centesimi,
    ImportoInLettere,
    IntestatoA1,
    IntestatoA2,
    Causale1,
    Causale2,
    EseguitoDa1,
    EseguitoDa2,
    Via,
    Cap,
    Localita,
    SalvatoIl,
    UltimaStampa,
    Importo,
    Cancellato, // "sì" for a deleted slip, in an export that holds some
};
constexpr int ExportedColumnCount = 16; // Numero ... Ultima stampa
constexpr int SlipColumnCount = 18;

QString ColumnHeader(SlipColumn column);
// The register field a column holds, or none (Salvato il, Ultima stampa, Importo).
bool ColumnField(SlipColumn column, SlipField* field);
// The same with Numero, which an export writes but an import never takes.
bool ExportedField(SlipColumn column, SlipField* field);
// The column header that names a field, for the preview's messages.
QString FieldHeader(SlipField field);

// "punto e virgola", "virgola" or "tabulazione", as the preview names it.
QString SeparatorName(char separator);

// "Località", "LOCALITA", "localita " all become "localita".
QString NormalizedHeader(const QString& header);
