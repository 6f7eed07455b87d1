#pragma once

#include "amount/WordsField.h"
#include "register/SlipRecord.h"

#include <QStringList>

// A slip as SALVA stores it: the fields cut to their capacities, the words
// composed from the amount, the bytes past each text zero. The texts are
// ESEG1 ESEG2 INTEST1 INTEST2 VIA CAP LOCAL CCNR IMPORTO CENTES CAUSAL1 CAUSAL2.
inline SlipRecord SavedSlip(qint64 index, const QStringList& texts)
{
    SlipRecord slip;
    slip.setText(SlipField::STATO, QStringLiteral(" "));
    slip.setText(SlipField::NUMERO, QString::number(index));
    const auto& order = SlipFieldsInCopyOrder();
    for (int i = 0; i < 12; ++i)
        slip.setText(order[std::size_t(i)], texts.value(i));
    slip.setText(SlipField::IMPLETT, WordsFieldTextOrEmpty(slip.text(SlipField::IMPORTO),
                                                           slip.text(SlipField::CENTES)));
    return slip;
}
