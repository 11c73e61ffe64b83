/*
 * Loads the DateNum range, the count of distinct symbols and a display text per trading day into
 * the session's calendar, and turns a day typed by the user back into a DateNum. LoadCalendar
 * comes first: it sets the bounds and sizes TradeDateTexts, then has LoadTradeDateTexts fill it.
 * ResolveDay depends on those bounds but reads the trade dates from the database again, because it
 * compares stored values, not display texts.
 */
#include "setup/Calendar.h"

#include <algorithm>
#include <cstdlib>

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "shell/Format.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {
constexpr std::size_t kDateTextLimit = 100;
constexpr long kDateTextMargin = 10;  // date texts beyond the last DateNum, all "empty date"

std::string HistoryTableName(const Session& s) {
    return s.HistoryDbName.empty() ? std::string(history::kHistoryDbName) : s.HistoryDbName;
}

// A whole number of at most nine digits (a DateNum as typed).
bool WholeNumber(const std::string& text, long& value) {
    // Nine digits at most keep the value below the limit of a 32-bit long, so std::stol cannot
    // throw for range; the digit check below rules out signs and blanks.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stol(text);
    return true;
}
}  // namespace

// A whole number inside the loaded range is accepted without opening the database. One outside it
// is not rejected yet, since it may still equal a trade date that is stored as a number.
ResolvedDay ResolveDay(const Session& s, const std::string& text, bool from) {
    const TradingCalendar& c = s.Analysis.Calendar;
    long number = 0;
    if (WholeNumber(text, number) && number >= c.lowerDateNum && number <= c.upperDateNum) return {number, true};
    ResolvedDay resolved{0, false};
    const auto date = ParseDate(text, s.Regional);
    char* end = nullptr;
    const double numeric = std::strtod(text.c_str(), &end);
    // The whole text must have been consumed, so "12abc" is no number. Empty text needs its own
    // test because strtod then stops at the terminator too.
    const bool isNumber = end && *end == '\0' && !text.empty();
    db::Database db = db::Database::Open(s.HistoryDbPath);
    for (auto r = db.query(std::string("SELECT TradeDate, DateNum FROM ") + history::kTradeDates + " ORDER BY DateNum");
         !r.eof(); r.moveNext()) {
        const db::Value v = r.field(0);
        const long d = static_cast<long>(r.field(1).number);
        if (d < c.lowerDateNum || d > c.upperDateNum) continue;
        int order = 2;  // -1 before, 0 equal, 1 after the text; 2 not comparable
        if (v.isDate() && date) {
            // The first ten characters of an ISO date are year, month and day, so text order is
            // date order and a time of day is ignored.
            const std::string day = v.text.substr(0, 10), wanted = date->ToIso().substr(0, 10);
            order = day < wanted ? -1 : (day == wanted ? 0 : 1);
        } else if (v.isNumber() && isNumber) {
            order = v.number < numeric ? -1 : (v.number == numeric ? 0 : 1);
        } else if (v.asText() == text) {
            // Other text can only match exactly; without an order it never selects a neighbouring
            // day.
            order = 0;
        }
        if (order != 2) resolved.readable = true;
        if (order == 0) return {d, true};
        // Relies on the rows coming in DateNum order: `from` keeps the first later day, otherwise
        // each earlier day overwrites the one before. With day 5 on 1 March and day 6 on 4 March,
        // 2 March gives 6 for `from` and 5 for the end. Zero can mean "none yet" because the lower
        // bound is at least 1.
        if (from && order == 1 && resolved.dateNum == 0) resolved.dateNum = d;
        if (!from && order == -1) resolved.dateNum = d;
    }
    return resolved;
}

std::string TradeDateText(const db::Value& value, const Session& s) {
    if (value.isNumber()) {
        std::string text = RoundDecimalText(value.number, 0);
        if (!text.empty() && text.front() == ' ') text.erase(0, 1);
        return text.substr(0, kDateTextLimit);
    }
    if (value.isDate()) {
        if (auto d = DateTime::FromIso(value.text)) return ShortDateText(*d, s.Regional);
        return value.text;
    }
    return value.asText();
}

void LoadCalendar(Session& s) {
    TradingCalendar& cal = s.Analysis.Calendar;
    ProgressReset(s);
    s.ErrorPosition = 1;
    {
        db::Database db = db::Database::Open(s.HistoryDbPath);
        const std::string table = db::QuoteName(HistoryTableName(s));
        db::Result range = db.query(" SELECT  MIN(DateNum) As Expr1, MAX(DateNum) As Expr2  FROM " + table + "; ");
        const db::Value lower = range.field("Expr1");
        const db::Value upper = range.field("Expr2");
        // MIN and MAX over an empty table still return one row, with both values null.
        cal.HistoryEmpty = lower.isNull() || upper.isNull();
        cal.lowerDateNum = cal.HistoryEmpty ? 1 : static_cast<long>(lower.asDouble());
        cal.upperDateNum = cal.HistoryEmpty ? 1 : static_cast<long>(upper.asDouble());
        // The bounds are raised in this order so that upper never ends below lower: a stored range
        // of -2 to 0 becomes 1 to 1.
        if (cal.lowerDateNum < 1) cal.lowerDateNum = 1;
        if (cal.lowerDateNum > cal.upperDateNum) cal.upperDateNum = cal.lowerDateNum;

        db::Statement symbols = db.prepare("SELECT COUNT(*) FROM ( SELECT DISTINCT Symbol FROM " + table + " )");
        symbols.step();
        cal.HistorySymbolCount = static_cast<long>(symbols.columnInt(0));
        symbols = db::Statement();
        db.close();
    }
    ProgressEnd(s);
    // One entry more than the highest index, as index 0 is unused: an upper bound of 250 gives 261
    // entries, 0 to 260.
    cal.TradeDateTexts.assign(static_cast<std::size_t>(cal.upperDateNum + kDateTextMargin) + 1, kEmptyDateText);
    cal.TradeDateTexts[0].clear();
    LoadTradeDateTexts(s);
}

void LoadTradeDateTexts(Session& s) {
    TradingCalendar& cal = s.Analysis.Calendar;
    const long upper = cal.upperDateNum;
    if (cal.TradeDateTexts.size() < static_cast<std::size_t>(upper) + 1)
        cal.TradeDateTexts.resize(static_cast<std::size_t>(upper) + 1, kEmptyDateText);
    // Resetting first keeps a text of an earlier load from surviving on a day that has no row now.
    std::fill(cal.TradeDateTexts.begin() + 1, cal.TradeDateTexts.begin() + upper + 1, std::string(kEmptyDateText));
    s.ErrorPosition = 5;
    {
        db::Database db = db::Database::Open(s.HistoryDbPath);
        db::Result rows = db.query(std::string("SELECT * FROM ") + history::kTradeDates + " ORDER BY DateNum; ");
        const int dateNumField = rows.fieldIndex(history::kDateNum);
        const int tradeDateField = rows.fieldIndex(history::kTradeDate);
        for (; !rows.eof(); rows.moveNext()) {
            const db::Value d = rows.field(dateNumField);
            if (!d.isNumber()) continue;
            const long dateNum = static_cast<long>(d.number);
            // A trading day whose quotes were all removed later lies past the array.
            if (dateNum < 1 || static_cast<std::size_t>(dateNum) >= cal.TradeDateTexts.size()) continue;
            cal.TradeDateTexts[static_cast<std::size_t>(dateNum)] = TradeDateText(rows.field(tradeDateField), s);
        }
        db.close();
    }
    s.ui.ProcessEvents();
}

}  // namespace korvalin
