// Reads arbitrary bytes as a spreadsheet of slips to import: a message or a
// preview, never a crash; every row reads the same by the short road for
// common rows as through every check; the file read in parts at once gives
// the same rows or the same message as read from its start to its end; and
// every slip of the preview, exported and read again, gives the same
// thirteen fields.
#include "exchange/CsvReader.h"
#include "exchange/CsvText.h"
#include "exchange/ImportPlan.h"
#include "exchange/ImportRowReading.h"
#include "exchange/SlipCsvWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImportPlan plan;
    QString error;
    try {
        SetSmallestImportPart(qint64(1) << 40, 1);
        plan = PlanImport(bytes);
    } catch (const CsvError& e) {
        error = e.message();
    }
    ImportPlan parts;
    QString partsError;
    try {
        SetSmallestImportPart(std::max<qint64>(1, bytes.size() / 4), 4);
        parts = PlanImport(bytes);
    } catch (const CsvError& e) {
        partsError = e.message();
    }
    if (partsError != error || parts.rows.size() != plan.rows.size() ||
        parts.encoding != plan.encoding || parts.ignoredColumns != plan.ignoredColumns)
        __builtin_trap();
    if (!error.isEmpty())
        return 0;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const ImportRow a = plan.rows[i];
        const ImportRow b = parts.rows[i];
        if (a.line != b.line || a.record.bytes != b.record.bytes || a.problems != b.problems ||
            plan.rows.key(i) != parts.rows.key(i))
            __builtin_trap();
    }
    std::optional<ImportLayout> layout;
    CsvReader rows(plan.separator, LineEndOf(bytes), 1, 0, [&](const CsvRow& row) {
        if (!layout) {
            QStringList ignored;
            layout = FindColumns(row, plan.separator, LineEndOf(bytes), &ignored);
            return true;
        }
        const ImportRow quick = ReadImportRow(row, *layout);
        const ImportRow full = ReadImportRowInFull(row, *layout);
        if (quick.record.bytes != full.record.bytes || quick.problems != full.problems ||
            quick.deleted != full.deleted)
            __builtin_trap();
        return true;
    });
    try {
        rows.feed(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        rows.finish();
    } catch (const CsvError&) {
    }
    QByteArray again = SlipCsvWriter::header();
    for (ImportRow row : plan.rows) {
        row.record.setText(SlipField::NUMERO, QStringLiteral("0")); // no row is blank
        SlipCsvWriter::appendRow(again, row.record, QString(), QString());
    }
    const ImportPlan read = PlanImport(again);
    if (read.rows.size() != plan.rows.size())
        __builtin_trap();
    for (qsizetype i = 0; i < read.rows.size(); ++i) {
        for (SlipField field : SlipFieldsInCopyOrder()) {
            if (read.rows[i].record.stored(field) != plan.rows[i].record.stored(field))
                __builtin_trap();
        }
    }
    return 0;
}
