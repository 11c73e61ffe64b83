/*
 * Computes test dates by plain integer arithmetic from 2024-01-01, without the system clock or
 * time zone. TradingDayIso maps a weekday index to a calendar day and leaves the formatting to
 * DayIso, while DayText uses a simplified calendar of its own.
 */
#include "support/TradingDays.h"

#include <cstdio>

namespace korvalin::test {

std::string DayIso(int day) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2024, month = 0;
    auto length = [&] {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return kMonthDays[month] + (month == 1 && leap ? 1 : 0);
    };
    // Day 60 loses January's 31 and stops at 29, the length of February 2024: 2024-02-29.
    while (day > length()) {
        day -= length();
        if (++month == 12) {
            month = 0;
            ++year;
        }
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month + 1, day);
    return buffer;
}

// Index 7 is one whole week plus two days: 7 + 2 + 1 = day 10, a Wednesday.
std::string TradingDayIso(int index) {
    // Whole weeks of five weekdays from a Monday.
    return DayIso(index / 5 * 7 + index % 5 + 1);
}

std::string DayText(int day, db::TypeCode type) {
    // Day 336 gives 12-28, the last day with a valid month.
    const int month = 1 + (day - 1) / 28, dayOfMonth = 1 + (day - 1) % 28;
    char buffer[48];
    switch (type) {
        case db::TypeCode::Date:
            std::snprintf(buffer, sizeof buffer, "2024-%02d-%02d", month, dayOfMonth);
            break;
        case db::TypeCode::Double:
            std::snprintf(buffer, sizeof buffer, "2024%02d%02d", month, dayOfMonth);
            break;
        default:
            std::snprintf(buffer, sizeof buffer, "D%03d", day);
            break;
    }
    return buffer;
}

}  // namespace korvalin::test
