#pragma once
// The user's regional settings: how numbers and dates are written in the data and shown.
// One value is made at start-up (from the system locale or a named one) and handed to
// every parser and formatter; SQL text always uses a point, whatever these say.
#include <optional>
#include <string>
#include <string_view>

namespace korvalin {

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

struct RegionalSettings {
    std::string name = "C";       // locale name, e.g. "en_US", "de_DE"
    char decimalSeparator = '.';
    char thousandsSeparator = ',';
    DateOrder dateOrder = DateOrder::MonthDayYear;
    char dateSeparator = '/';

    // The settings of the system locale (LC_ALL/LANG as Qt reads them).
    static RegionalSettings System();
    // The settings of a named locale ("de_DE", "en_GB", "C"); nullopt when unknown.
    static std::optional<RegionalSettings> Named(std::string_view name);
};

// A calendar date with an optional time of day.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    bool hasTime = false;

    // "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when a time other than midnight is present.
    std::string ToIso() const;
    static std::optional<DateTime> FromIso(std::string_view iso);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Two-digit years: 00..29 are 2000..2029, 30..99 are 1930..1999.
inline constexpr int kTwoDigitYearPivot = 30;

// Parses a number written under the settings: optional sign, digits with optional
// thousands separators in groups of three, the decimal separator, an optional exponent.
// Blanks around it are allowed. nullopt when the text is not such a number.
std::optional<double> ParseNumber(std::string_view text, const RegionalSettings& rs);

// Parses a date: ISO "YYYY-MM-DD" (optionally with a time), the settings' short date order
// with '/', '-' or '.' between the parts, and English month names ("Jan 2 2024",
// "2-Jan-2024", "January 2, 2024"). A time "HH:MM[:SS]" may follow after a blank.
// nullopt when the text is not a valid date.
std::optional<DateTime> ParseDate(std::string_view text, const RegionalSettings& rs);

// The date as the settings' short date format writes it (e.g. "1/2/2024", "02.01.2024").
std::string ShortDateText(const DateTime& d, const RegionalSettings& rs);

}  // namespace korvalin
