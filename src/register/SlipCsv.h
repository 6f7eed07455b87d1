#pragma once

#include "register/SlipRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
};
constexpr int ExportedColumnCount = 16; // Numero ... Ultima stampa

QString ColumnHeader(SlipColumn column);
// The register field a column holds, or none (Salvato il, Ultima stampa, Importo).
bool ColumnField(SlipColumn column, SlipField* field);

// "punto e virgola", "virgola" or "tabulazione", as the preview names it.
QString SeparatorName(char separator);

// "Località", "LOCALITA", "localita " all become "localita".
QString NormalizedHeader(const QString& header);

// Writes the slips of an export: UTF-8 with a byte-order mark, semicolons,
// CRLF, every text as stored.
class SlipCsvWriter
{
public:
    // The byte-order mark and the header row.
    static QByteArray header();
    // One row; the dates are the history's, empty where it has none.
    static void appendRow(QByteArray& out, const SlipRecord& record, const QString& savedAt,
                          const QString& lastPrint);
    // The same with the dates as UTF-8, for the export of a whole register.
    static void appendRow(QByteArray& out, const SlipRecord& record, QByteArrayView savedAt,
                          QByteArrayView lastPrint);
};

// One row of a file to import, as the slip it would become.
struct ImportRow
{
    int line = 0;         // of the file, the header being line 1
    SlipRecord record;    // the thirteen fields as they would be stored
    QStringList problems; // in Italian, for the preview
    QList<SlipField> problemFields;
    qint64 sameAs = -1; // a live slip of the register with the same thirteen fields
    bool hasProblems() const { return !problems.isEmpty() || sameAs >= 0; }
};

struct ImportPlan
{
    QList<ImportRow> rows;
    QStringList ignoredColumns; // headers that name no column, as written
    QString encoding;           // "UTF-8", "UTF-16" or "Windows-1252"
    char separator = ';';
};

// The file as slips, nothing written. Fails with a CsvError for a file that
// is empty, has no header row of slip columns, or whose quoting is broken.
ImportPlan PlanImport(const QByteArray& fileBytes);

class RegisterReader;
// Marks the rows whose slip the register already holds live (the same thirteen
// fields), so that a file imported again after a failure adds none twice;
// each slip of the register marks one row, the first not yet marked.
void MarkSlipsInRegister(ImportPlan& plan, RegisterReader& reader);
