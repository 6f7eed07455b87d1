#pragma once

#include "exchange/ImportPlan.h"

// The euro and cents of an imported row from its Euro, Centesimi and Importo
// columns (and its words, which tell 05 from 50 where a spreadsheet wrote 5):
// an Importo beside Euro and Centesimi that disagrees, an empty Euro with
// cents, a one-digit Centesimi, a 0,00 slip and every text that is no
// amount are marked on `row`.
void ReadImportAmount(QString& euro, QString& cents, const QString& amount, const QString& words,
                      ImportRow& row);
