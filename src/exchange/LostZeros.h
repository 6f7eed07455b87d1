#pragma once

#include "exchange/ImportPlan.h"

class RegisterReader;

// Puts back the leading zeros a spreadsheet took from a number: an account
// number that is a slip's of the register once its zeros are put back takes
// the register's (unless two accounts could be it), and a one-digit
// Centesimi that makes the row a slip of the register as 0 and the digit is
// read so; each is marked.
void RestoreLostZeros(ImportPlan& plan, RegisterReader& reader);

// What RestoreLostZeros found, put on a row read again from the file:
// `zeros` before its account; its one cents digit as 0 and the digit, as the
// register's slip `slip` has it.
void PutAccountZeros(ImportRow& row, int zeros);
void PutCentsZero(ImportRow& row, qint64 slip);
