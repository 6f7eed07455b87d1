#pragma once

#include "register/SlipRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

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

QString ColumnHeader(SlipColumn column);
// The register field a column holds, or none (Salvato il, Ultima stampa, Importo).
bool ColumnField(SlipColumn column, SlipField* field);

// "punto e virgola", "virgola" or "tabulazione", as the preview names it.
QString SeparatorName(char separator);

// "Località", "LOCALITA", "localita " all become "localita".
QString NormalizedHeader(const QString& header);

// The texts of a slip's exported columns from Numero to Località, as stored:
// what the CSV rows hold, for other kinds of spreadsheet.
std::array<QString, ExportedColumnCount - 2> ExportedTexts(const SlipRecord& record);

// Writes the slips of an export: UTF-8 with a byte-order mark, semicolons,
// CRLF, every text as stored.
class SlipCsvWriter
{
public:
    // The byte-order mark and the header row.
    // With `deletedColumn`, "Cancellato" follows the columns, as each row's
    // "sì" for a deleted slip, empty for a live one.
    static QByteArray header(bool deletedColumn = false);
    // One row; the dates are the history's, empty where it has none.
    static void appendRow(QByteArray& out, const SlipRecord& record, const QString& savedAt,
                          const QString& lastPrint, bool deletedColumn = false);
    // The same with the dates as UTF-8, for the export of a whole register.
    static void appendRow(QByteArray& out, const SlipRecord& record, QByteArrayView savedAt,
                          QByteArrayView lastPrint, bool deletedColumn = false);
    // The same at `at`, where there is room for mostRowBytes() of the
    // dates' lengths together; returns the end, past which some bytes may
    // have been written too, within that room.
    static char* putRow(char* at, const SlipRecord& record, QByteArrayView savedAt,
                        QByteArrayView lastPrint, bool deletedColumn = false);
    static qsizetype mostRowBytes(qsizetype datesBytes);
};

// One row of a file to import, as the slip it would become.
struct ImportRow
{
    int line = 0;      // of the file, the header being line 1
    SlipRecord record; // the thirteen fields as they would be stored
    // A one-digit Centesimi read as tens, which may be a spreadsheet's 05
    // turned into 5: the digit, and the problem that says so (in the room
    // the record leaves before the lists).
    char shortCents = 0;
    std::int8_t shortCentsProblem = -1;
    bool deleted = false; // "sì" in a Cancellato column: added as a deleted slip
    QStringList problems; // in Italian, for the preview
    QList<SlipField> problemFields;
    qint64 sameAs = -1; // a slip of the register with the same thirteen fields, live or
                        // deleted as the row is
    bool hasProblems() const { return !problems.isEmpty() || sameAs >= 0; }
    void addProblem(SlipField field, const QString& text);
};

struct ImportPlan
{
    QList<ImportRow> rows;
    QStringList ignoredColumns; // headers that name no column, as written
    QString encoding; // "UTF-8", "UTF-16", "Windows-1252" or both (a file that mixes them)
    char separator = ';';
};

// The file as slips, nothing written. Fails with a CsvError for a file that
// is empty, has no header row of slip columns, or whose quoting is broken.
ImportPlan PlanImport(const QByteArray& fileBytes);

// A hash of the thirteen fields of a slip, for finding it among others.
std::uint64_t SlipFieldsKey(const SlipRecord& record);
bool SameSlipFields(const SlipRecord& a, const SlipRecord& b);

class RegisterReader;
// Marks the rows whose slip the register already holds live (the same thirteen
// fields), so that a file imported again after a failure adds none twice;
// each slip of the register marks one row, the first not yet marked.
void MarkSlipsInRegister(ImportPlan& plan, RegisterReader& reader);
