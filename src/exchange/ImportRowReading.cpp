/*
 * Turns the header row of a CSV file into a column layout, and a later row into the slip it would
 * become, with its problems in Italian. FindColumns comes first, since reading a row needs the
 * layout it returns. ReadImportRow tries a short path that copies plain bytes into the record, and
 * when that path refuses the row, reads it again from the start through ReadImportRowInFull. The
 * full path gathers decoded texts by field, checks and completes them, and only then stores them
 * in the record. No state is kept from one row to the next.
 */
#include "exchange/ImportRowReading.h"

#include "amount/WordsField.h"
#include "exchange/CsvText.h"
#include "exchange/ImportAmount.h"
#include "register/Cp1252.h"
#include "register/FieldText.h"

#include <QHash>

namespace {

constexpr int CapDigits = 5;

// A character Windows-1252 has no byte for.
bool Unstorable(char32_t c)
{
    // fromUnicode answers '?' for a character it cannot map, so a typed question mark is let
    // through first; otherwise it would count as unstorable.
    return c != U'?' && Cp1252::fromUnicode(c) == '?';
}

// A control character (a line break, a tab, a NUL): the register holds it,
// but no edit box of the slip shows it and the slip would print it oddly.
bool Control(char32_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Accents typed as a letter and a combining mark become one character, as
// the register stores them; a text without marks is so already.
QString Composed(const QString& text)
{
    // Below U+0300, where the combining marks begin, form C changes nothing, so the usual text is
    // returned as it is. An e followed by U+0300 becomes the single character è, which
    // Windows-1252 has, instead of an e and a '?'.
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

using FieldTexts = std::array<QString, 15>; // by SlipField

// The texts of a row in its own encoding.
struct RowCells
{
    // References only: the row and the layout must outlive this object.
    const CsvRow& row;
    const ImportLayout& layout;
    Coding coding;

    QString operator()(SlipColumn column) const
    {
        // -1 stands for a column the header lacks, and an index past the end for a row shorter
        // than the header. Both read as an empty text, the same as an empty cell.
        const int i = layout.at[std::size_t(column)];
        return i >= 0 && i < row.size() ? DecodeAs(row.cell(i), coding) : QString();
    }
};

// A text with the separator and no quotes splits in two: the columns after
// it hold their neighbours' texts and the last one is lost.
void MarkSplitText(const CsvRow& row, const ImportLayout& layout, ImportRow& out)
{
    // Blank fields at the end are not counted. Under a header of 12, a row of 14 fields with the
    // last one blank counts 13 and is marked; with the last two blank it counts 12 and passes.
    qsizetype fields = row.size();
    while (fields > layout.headerFields && row.cell(fields - 1).trimmed().isEmpty())
        --fields;
    if (fields > layout.headerFields)
        out.problems.append(
            QStringLiteral("la riga ha %1 campi, l'intestazione %2: un testo che contiene il "
                           "separatore (%3) va tra virgolette, e i campi dopo di esso sono fuori "
                           "posto")
                .arg(fields)
                .arg(layout.headerFields)
                .arg(SeparatorName(layout.separator)));
}

FieldTexts TextsOf(const RowCells& cells)
{
    // Indexed by field, not by column: a column without a field of its own gives nothing here, and
    // the full read fetches Importo and Cancellato through the cells themselves.
    FieldTexts texts;
    for (int c = 0; c < SlipColumnCount; ++c) {
        SlipField field;
        if (ColumnField(SlipColumn(c), &field))
            texts[std::size_t(field)] = WithoutFormulaGuard(cells(SlipColumn(c)));
    }
    return texts;
}

// Marks a row read in an encoding the rest of the file does not have, or in
// none, on the fields whose letters it may have changed.
void MarkCoding(Coding coding, Coding odd, const FieldTexts& texts, ImportRow& row)
{
    // Pure ASCII reads the same in both encodings, so such a row reaches the return unmarked,
    // whatever the rest of the file is.
    QString text;
    if (coding == Coding::Neither)
        text = QStringLiteral("byte che non sono lettere né in UTF-8 né in Windows-1252 "
                              "(mostrati come ?)");
    else if (coding == odd && coding == Coding::Cp1252)
        text = QStringLiteral("riga letta come Windows-1252, mentre il resto del file è UTF-8: "
                              "controllate le lettere accentate");
    else if (coding == odd && coding == Coding::Utf8)
        text = QStringLiteral("riga letta come UTF-8, mentre il resto del file è Windows-1252: "
                              "controllate le lettere accentate");
    else
        return;
    // Appended once for the row, and the fields are then added beside it, so the message does not
    // repeat for each of them.
    row.problems.append(text);
    for (SlipField field : SlipFieldsInCopyOrder()) {
        // Bytes that could not be decoded show as '?', so a '?' counts like an accented letter; a
        // question mark really typed in the row marks its field too.
        bool wide = false;
        for (QChar c : texts[std::size_t(field)])
            wide = wide || c.unicode() >= 0x80 || c == QLatin1Char('?');
        if (wide && !row.problemFields.contains(field))
            row.problemFields.append(field);
    }
}

void ReadDeletedMark(const RowCells& cells, ImportRow& row)
{
    if (cells.layout.at[std::size_t(SlipColumn::Cancellato)] < 0)
        return;
    const QString mark = cells(SlipColumn::Cancellato).trimmed();
    // Folding the mark as a header name lets «sì» match "si". An unknown word leaves the row live
    // and adds a problem.
    const QString folded = NormalizedHeader(mark);
    if (folded == QLatin1String("si") || folded == QLatin1String("x") ||
        folded == QLatin1String("*") || folded == QLatin1String("cancellato"))
        row.deleted = true;
    else if (!folded.isEmpty() && folded != QLatin1String("no"))
        row.addProblem(SlipField::STATO,
                       QStringLiteral("Cancellato «%1» non è né «sì» né vuoto: il bollettino è "
                                      "preso come non cancellato")
                           .arg(mark));
}

// A spreadsheet reads 00100 as the number 100.
void ReadCap(QString& cap, ImportRow& row)
{
    // The text is changed in place, so the completed form is what StoreFields stores: 100 lacks
    // two digits and becomes 00100. A CAP with other characters is reported and kept as written;
    // one of more than five digits is left to the length check in StoreField.
    if (!AllDigits(cap))
        row.addProblem(SlipField::CAP, QStringLiteral("CAP «%1» non è un numero").arg(cap));
    else if (!cap.isEmpty() && cap.size() < CapDigits) {
        const QString whole = cap.rightJustified(CapDigits, QLatin1Char('0'));
        row.addProblem(
            SlipField::CAP,
            QStringLiteral("CAP «%1» completato con gli zeri iniziali: %2").arg(cap, whole));
        cap = whole;
    }
}

// The text as the register can hold it: each character Windows-1252 lacks
// shown as '?', and cut to the field.
void StoreField(SlipField field, QString value, ImportRow& row)
{
    bool bad = false;
    bool control = false;
    for (QChar c : value) {
        if (c.isSurrogate() || Unstorable(c.unicode()))
            bad = true;
        else if (Control(c.unicode()))
            control = true;
    }
    if (bad) {
        QString shown;
        shown.reserve(value.size());
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
                ++i; // one character, one '?'
            shown.append(c.isSurrogate() || Unstorable(c.unicode()) ? QLatin1Char('?') : c);
        }
        // Replaced before the length is measured: an "a", an emoji and a "b" are 4 QChars, but
        // "a?b" is 3, and that is the length compared with the capacity.
        value = shown;
        row.addProblem(field, QStringLiteral("%1: caratteri che il registro non può contenere "
                                             "(mostrati come ?)")
                                  .arg(FieldHeader(field)));
    }
    // Only reported: the control characters stay in the text that is stored.
    if (control)
        row.addProblem(field, QStringLiteral("%1: caratteri di controllo (a capo, tabulazione "
                                             "o NUL)")
                                  .arg(FieldHeader(field)));
    const int capacity = InfoOf(field).capacity;
    // The words are made from the amount, not typed in the file, so they are cut to the field
    // without a problem.
    if (field != SlipField::IMPLETT && value.size() > capacity)
        row.addProblem(field, QStringLiteral("%1: testo di %2 caratteri, il campo ne contiene "
                                             "%3 (tagliato)")
                                  .arg(FieldHeader(field))
                                  .arg(value.size())
                                  .arg(capacity));
    value.truncate(capacity);
    row.record.setText(field, value);
}

void StoreFields(const FieldTexts& texts, ImportRow& row)
{
    // The copy order must give IMPORTO and CENTES before IMPLETT, because the words are made from
    // what the record already holds; otherwise they would come from an empty amount.
    for (SlipField field : SlipFieldsInCopyOrder()) {
        // The words come last, from the amount as it will be stored.
        StoreField(field,
                   field == SlipField::IMPLETT
                       ? WordsFieldTextOrEmpty(row.record.text(SlipField::IMPORTO),
                                               row.record.text(SlipField::CENTES))
                       : Composed(texts[std::size_t(field)]),
                   row);
    }
}

// What a column of formulas copied down past the list leaves behind.
void MarkOnlyAmount(ImportRow& row)
{
    // Looks at the stored record, so it must run after StoreFields. The words do not count as
    // content, being made from the amount. A row without any amount starts as false and is not
    // marked here, even if wholly empty.
    bool onlyAmount = !row.record.stored(SlipField::IMPORTO).empty() ||
                      !row.record.stored(SlipField::CENTES).empty();
    for (SlipField field : SlipFieldsInCopyOrder()) {
        if (field != SlipField::IMPORTO && field != SlipField::CENTES &&
            field != SlipField::IMPLETT && !row.record.stored(field).empty())
            onlyAmount = false;
    }
    if (onlyAmount)
        row.addProblem(SlipField::INTEST1, QStringLiteral("la riga ha solo l'importo: nessun "
                                                          "conto, intestatario, causale o "
                                                          "esecutore"));
}

// Printable ASCII that needs none of the checks: no apostrophe in front.
bool PlainText(QByteArrayView text, int capacity)
{
    if (text.size() > capacity || (!text.isEmpty() && text.front() == FormulaGuard))
        return false;
    for (char c : text) {
        // Bytes from 0x80 up are refused whether char is signed or not: as negative numbers they
        // fall below 0x20, as positive ones above 0x7E.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool Digits(QByteArrayView text)
{
    // An empty text passes, so callers check for emptiness or length themselves.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool NotZero(QByteArrayView digits)
{
    for (char c : digits) {
        if (c != '0')
            return true;
    }
    return false;
}

// The common row: plain ASCII, an amount in euro and two cent digits (or
// none), a whole CAP, nothing in Importo or Cancellato, no field too long.
// It becomes its slip straight from its bytes, without a problem; any other
// row goes through every check.
bool ReadPlainRow(const CsvRow& row, const ImportLayout& layout, bool words, ImportRow& out)
{
    // Even a blank field beyond the header sends the row to the full read, where MarkSplitText
    // decides whether it matters. A row with fewer fields may stay here.
    if (row.size() > layout.headerFields || CodingOf(row) != Coding::Ascii)
        return false;
    const auto cell = [&](SlipColumn column) {
        const int i = layout.at[std::size_t(column)];
        return i >= 0 && i < row.size() ? row.cell(i) : QByteArrayView();
    };
    if (!cell(SlipColumn::Importo).isEmpty() || !cell(SlipColumn::Cancellato).isEmpty())
        return false;
    const QByteArrayView euro = cell(SlipColumn::Euro);
    const QByteArrayView cents = cell(SlipColumn::Centesimi);
    const bool amount = !euro.isEmpty() || !cents.isEmpty();
    // 1234 with 50 passes. 1.234, one cent digit, cents without euro, euro without cents, or 0
    // with 00 all go to the full read, which can interpret or report them.
    if (amount && (euro.isEmpty() || cents.size() != 2 || !Digits(euro) || !Digits(cents) ||
                   !(NotZero(euro) || NotZero(cents))))
        return false;
    const QByteArrayView cap = cell(SlipColumn::Cap);
    if (!cap.isEmpty() && (cap.size() != CapDigits || !Digits(cap)))
        return false;
    // The same rule as MarkOnlyAmount, taken from the cells; such a row is refused here so that
    // the full read adds the problem.
    bool onlyAmount = amount;
    for (int c = 0; c < SlipColumnCount; ++c) {
        SlipField field;
        if (!ColumnField(SlipColumn(c), &field) || field == SlipField::IMPLETT)
            continue;
        const QByteArrayView text = cell(SlipColumn(c));
        if (!PlainText(text, InfoOf(field).capacity))
            return false;
        // Stored as the loop goes, so a later refusal leaves `out` partly filled and the caller
        // must not use it.
        out.record.setStored(field, std::string_view(text.data(), std::size_t(text.size())));
        onlyAmount = onlyAmount &&
                     (text.isEmpty() || field == SlipField::IMPORTO || field == SlipField::CENTES);
    }
    if (onlyAmount)
        return false;
    // Without `words` the field stays empty on this path only; the full read takes no such flag
    // and always makes the words.
    if (amount && words)
        out.record.setText(SlipField::IMPLETT, WordsFieldTextOrEmpty(QString::fromLatin1(euro),
                                                                     QString::fromLatin1(cents)));
    out.line = row.line;
    return true;
}

} // namespace

ImportLayout FindColumns(const CsvRow& header, char separator, char lineEnd, QStringList* ignored)
{
    QHash<QString, SlipColumn> known;
    for (int c = 0; c < SlipColumnCount; ++c)
        known.insert(NormalizedHeader(ColumnHeader(SlipColumn(c))), SlipColumn(c));
    ImportLayout layout;
    // 0 is a real column, the first, so a missing one needs -1.
    layout.at.fill(-1);
    layout.headerFields = header.size();
    layout.separator = separator;
    layout.lineEnd = lineEnd;
    const Coding coding = CodingOf(header);
    bool anySlipColumn = false;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = DecodeAs(header.cell(i), coding);
        const auto found = known.constFind(NormalizedHeader(name));
        // The first column of a name wins: in CAP;Via;CAP the CAP stays at index 0, and the second
        // is listed as ignored, like an unknown name. Blank names are passed over unlisted.
        if (found == known.constEnd() || layout.at[std::size_t(*found)] >= 0) {
            if (!name.trimmed().isEmpty())
                ignored->append(name.trimmed());
            continue;
        }
        layout.at[std::size_t(*found)] = int(i);
        SlipField field;
        // Importo counts although it is tested apart from the field columns, so a file that names
        // only that one is accepted.
        anySlipColumn =
            anySlipColumn || ColumnField(*found, &field) || *found == SlipColumn::Importo;
    }
    if (!anySlipColumn)
        throw CsvError(QStringLiteral(
            "La prima riga del file non nomina nessuna colonna dei bollettini (Conto, Euro, "
            "Centesimi, Importo, Intestato a 1, Causale 1, Eseguito da 1, Via, CAP, Località, "
            "...). Aggiungete la riga d'intestazione e importate di nuovo il file."));
    return layout;
}

bool BlankRow(const CsvRow& row)
{
    // Looks at the raw bytes, so a row of separators such as ;;; is not blank, while a row of tabs
    // is, whatever the separator. A row without bytes is blank.
    for (char c : row.bytes) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    return true;
}

ImportRow ReadImportRow(const CsvRow& row, const ImportLayout& layout, bool words)
{
    ImportRow out;
    // After a refusal this `out` is dropped, with whatever fields it was given; the full read
    // starts from a fresh one.
    if (ReadPlainRow(row, layout, words, out))
        return out;
    return ReadImportRowInFull(row, layout);
}

ImportRow ReadImportRowInFull(const CsvRow& row, const ImportLayout& layout)
{
    ImportRow out;
    out.line = row.line;
    const RowCells cells{row, layout, CodingOf(row)};
    MarkSplitText(row, layout, out);
    FieldTexts texts = TextsOf(cells);
    MarkCoding(cells.coding, layout.odd, texts, out);
    ReadDeletedMark(cells, out);
    // From here the order counts: amount and CAP are settled before StoreFields copies the texts,
    // or a CAP of 100 would be stored without its zeros, and MarkOnlyAmount needs the record
    // filled.
    ReadImportAmount(texts[std::size_t(SlipField::IMPORTO)], texts[std::size_t(SlipField::CENTES)],
                     cells(SlipColumn::Importo).trimmed(), texts[std::size_t(SlipField::IMPLETT)],
                     out);
    ReadCap(texts[std::size_t(SlipField::CAP)], out);
    StoreFields(texts, out);
    MarkOnlyAmount(out);
    return out;
}
