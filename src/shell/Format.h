#pragma once
// The number renderings of the report and the verification file, written once here.
// Rounding is half away from zero on the exact binary value of the number, so 2.675
// (stored as 2.67499999...) prints as 2.67.
#include <string>

#include "shell/RegionalSettings.h"

namespace korvalin {

// The pattern "0.00" (decimals = 2), "0.0", "0.0000": at least one integer digit, exactly
// `decimals` decimals, the settings' decimal separator; no minus sign on a rounded zero.
std::string FormatFixed(double value, int decimals, const RegionalSettings& rs);

// The pattern "0.": the number rounded to a whole number, followed by the decimal separator.
std::string FormatWholePoint(double value, const RegionalSettings& rs);

// The sign-place form: decimal text with a point and up to 15 significant digits ("1.5",
// "20200105"), with one blank before a number that is not negative and the minus sign in
// that place otherwise.
std::string SignPlaceText(double value);
// The print style: the sign-place form followed by one blank.
std::string PrintStyleText(double value);

// A number text written with a point (GeneralNumberText, SignPlaceText) as a person reads it:
// the point becomes the settings' decimal separator. Texts for SQL or for files that a
// program reads keep the point.
std::string ShownNumberText(std::string pointText, const RegionalSettings& rs);

// A whole number with its digits grouped by three with the settings' thousands separator
// ("12,340" or "12.340"), the minus sign before a negative one.
std::string GroupedWholeText(long long value, const RegionalSettings& rs);

// A time of day as the program writes it everywhere: "HH:MM:SS" on the 24-hour clock.
std::string TimeOfDayText(const DateTime& t);

// The decimal digits of value rounded half away from zero to `decimals` places, with a
// point: the shared core of the patterns above.
std::string RoundDecimalText(double value, int decimals);

}  // namespace korvalin
