/*
 * Turns data into pieces ready for HTML: date texts pass through the same escaping as names and
 * paths, while a day count goes in as it is, being a formatted number.
 */
#include "report/ReportText.h"

#include "setup/AnalysisState.h"
#include "shell/Errors.h"
#include "shell/Format.h"

namespace korvalin {

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    // Room for the unescaped length; each reference makes the result longer, so the string may
    // still grow.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ReportDateText(const TradingCalendar& calendar, long dateNum) {
    const auto& texts = calendar.TradeDateTexts;
    // Element 0 is refused: with 251 elements, DateNum 1 to 250 are valid and 251 throws.
    if (dateNum < 1 || static_cast<std::size_t>(dateNum) >= texts.size())
        throw Error(err::SubscriptOutOfRange, StandardErrorDescription(err::SubscriptOutOfRange) + " (TradeDateTexts(" +
                                                  std::to_string(dateNum) + "))");
    return HtmlEscaped(texts[static_cast<std::size_t>(dateNum)]);
}

std::string DayCountLine(long days) {
    return " (" + PrintStyleText(static_cast<double>(days)) + " trading days)";
}

}  // namespace korvalin
