#pragma once
// The dates the test histories are built on, all counted from Monday 2024-01-01.
#include <string>

#include "db/Value.h"

namespace korvalin::test {

// The ISO date of calendar day `day` (1 = 2024-01-01, 2 = 2024-01-02, ...; any year).
std::string DayIso(int day);
// The ISO date of trading day `index`, weekdays only (0 = 2024-01-01, 5 = 2024-01-08, ...).
std::string TradingDayIso(int index);
// Day `day` (1-based) as a trade date of the given column type, in date order: ISO dates of
// months cut to 28 days for DATE (29 = 2024-02-01), the same as the number 20240201 for
// DOUBLE, "D029" for TEXT.
std::string DayText(int day, db::TypeCode type);

}  // namespace korvalin::test
