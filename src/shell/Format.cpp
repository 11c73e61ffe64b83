/*
 * Builds number and time texts. The fixed-decimal forms share RoundDecimalText, which rounds on
 * the decimal digits, while the sign-place forms rest on db::GeneralNumberText. Functions that
 * take RegionalSettings put its separators in once the digits are settled.
 */
#include "shell/Format.h"

#include <cmath>

#include "db/Value.h"

namespace korvalin {

std::string RoundDecimalText(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    // The exact decimal expansion of the binary value: with enough digits the text is
    // exact, and rounding it by hand gives half-away-from-zero.
    const std::string digits = db::FixedNumberText(std::fabs(value), decimals + 40);
    const auto point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    // The first dropped digit decides alone: 0.125 to 2 decimals looks at the 5 and gives 0.13.
    const bool roundUp = frac[decimals] >= '5';
    std::string kept = intPart + frac.substr(0, decimals);
    if (roundUp) {
        // Carries through trailing nines: 9.96 to 1 decimal holds "99", which turns into "00" and
        // then gets a leading 1.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                ++kept[i];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    // Counted after the carry, so a gained digit falls to the integer part: "100" with 1 decimal
    // becomes "10.0".
    const size_t intLen = kept.size() - static_cast<size_t>(decimals);
    std::string out = kept.substr(0, intLen);
    if (decimals > 0) out += "." + kept.substr(intLen);
    // A value such as -0.004 to 2 decimals leaves only zeros and so gets no minus sign.
    bool zero = true;
    for (char c : out)
        if (c >= '1' && c <= '9') zero = false;
    if (value < 0 && !zero) out.insert(out.begin(), '-');
    return out;
}

std::string SignPlaceText(double value) {
    std::string text(1, value < 0 ? '-' : ' ');
    // The sign's place is filled already, so only the magnitude is written here.
    text += db::GeneralNumberText(value < 0 ? -value : value, 15, db::LetterCase::Upper);
    return text;
}

std::string PrintStyleText(double value) { return SignPlaceText(value) + " "; }

std::string FormatFixed(double value, int decimals, const RegionalSettings& rs) {
    std::string text = RoundDecimalText(value, decimals);
    if (decimals > 0) text[text.find('.')] = rs.decimalSeparator;
    return text;
}

std::string FormatWholePoint(double value, const RegionalSettings& rs) {
    return RoundDecimalText(value, 0) + rs.decimalSeparator;
}

std::string ShownNumberText(std::string pointText, const RegionalSettings& rs) {
    // Every point is replaced, so a text whose digits are already grouped with points must not
    // come here.
    for (char& c : pointText)
        if (c == '.') c = rs.decimalSeparator;
    return pointText;
}

std::string GroupedWholeText(long long value, const RegionalSettings& rs) {
    // The magnitude as unsigned: the most negative value has no positive counterpart.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // Looks at how many digits are still to come: in 12340 three remain at i = 2, which gives
        // "12,340" with a comma. The test i > 0 keeps 123 from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += rs.thousandsSeparator;
        text += digits[i];
    }
    return text;
}

std::string TimeOfDayText(const DateTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buffer;
}

}  // namespace korvalin
