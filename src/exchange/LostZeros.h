#pragma once

#include "exchange/SlipCsv.h"

class RegisterReader;

// Puts back the leading zeros a spreadsheet took from a number: an account
// number that is a slip's of the register once its zeros are put back takes
// the register's (unless two accounts could be it), and a one-digit
// Centesimi that makes the row a slip of the register as 0 and the digit is
// read so; each is marked.
void RestoreLostZeros(ImportPlan& plan, RegisterReader& reader);
