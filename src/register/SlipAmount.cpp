/*
 * Reads the amount of a stored slip and prepares the slip for display, changing only copies.
 */
#include "register/SlipAmount.h"

#include "amount/WordsField.h"
#include "register/SlipRecord.h"

namespace SlipAmount {

qint64 centsOf(const SlipRecord& record)
{
    return SlipCents(record.stored(SlipField::IMPORTO), record.stored(SlipField::CENTES));
}

QString shownWords(const SlipRecord& record)
{
    QString stored = record.text(SlipField::IMPLETT);
    if (record.stored(SlipField::CENTES).size() != 1)
        return stored;
    // Empty words mean none could be composed from the amount, and the stored ones are kept.
    const QString words =
        WordsFieldTextOrEmpty(record.text(SlipField::IMPORTO), record.text(SlipField::CENTES));
    return words.isEmpty() ? stored : words;
}

SlipRecord asShown(const SlipRecord& record)
{
    if (record.stored(SlipField::CENTES).size() != 1)
        return record;
    SlipRecord shown = record;
    shown.setText(SlipField::CENTES, TwoCentDigits(record.text(SlipField::CENTES)));
    // Taken from the original record: the copy already has its new cents, and shownWords would
    // return the stored words for it.
    shown.setText(SlipField::IMPLETT, shownWords(record));
    return shown;
}

bool isBlank(const SlipRecord& record)
{
    return record.text(SlipField::CCNR).trimmed().isEmpty() && centsOf(record) == 0;
}

} // namespace SlipAmount
