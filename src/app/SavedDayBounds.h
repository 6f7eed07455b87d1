#pragma once

#include "search/RegisterSearch.h"

#include <QDate>
#include <QString>

#include <optional>

class RegisterCatalogue;
class RegisterReader;
class SlipDatesIndex;

// A day as typed in the bounds of "Salvati dal … al" ("1/3/2026",
// "01/03/2026"); empty is no bound.
struct DayBound
{
    bool ok = true;
    std::optional<QDate> day;
};

DayBound ParseDay(const QString& text);

// Keeps of `found` the slips saved from `from` to `to`, both days included,
// by a date that still belongs to the slip; the totals counted again.
void KeepSavedBetween(RegisterFound& found, const DayBound& from, const DayBound& to,
                      const SlipDatesIndex& dates, RegisterReader& reader,
                      const RegisterCatalogue& catalogue);
