/*
 * Checks the typed texts of a split event, converts them to the values that SplitsEvents stores,
 * and sets or deletes the event. A parser returns nothing for a text it refuses, and the edit then
 * returns a refusal with its message before any write. The database is opened before the date is
 * read because the type of the TradeDate column decides how the date is parsed. The edits change
 * SplitsEvents alone; the coefficients in History stay as they are.
 */
#include "splits/SplitsEventsEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "db/Database.h"
#include "import/HistorySchema.h"

namespace korvalin::splits {

namespace {

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    // For a text of blanks alone there is no start position, and substr would throw.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

db::TypeCode TradeDateType(db::Database& db) {
    const auto columns = db.columns(history::kSplitsEvents);
    for (const auto& c : columns)
        if (SameName(c.name, history::kTradeDate)) return c.type;
    throw DbError(db::SqliteErrorBase + 1, columns.empty() ? "no such table: SplitsEvents"
                                                           : "no such column: SplitsEvents.TradeDate");
}

}  // namespace

std::optional<double> ParseSplitFactor(const std::string& text, const RegionalSettings& rs) {
    const auto v = ParseNumber(Trimmed(text), rs);
    if (!v || !std::isfinite(*v) || !(*v > 0)) return std::nullopt;
    const double single = db::ToSingle(*v);
    // Checked again because a finite positive double may not fit a single: 1e-60 would become 0.
    // The caller gets the rounded value, the one to be stored.
    if (!std::isfinite(single) || !(single > 0)) return std::nullopt;
    return single;
}

// The result has the kind of value the column holds, so that the WHERE clauses of the edits can
// match stored dates. In a text column any text that is not blank is accepted as typed, without a
// check that it is a date.
std::optional<db::Value> ParseTradeDate(const std::string& text, db::TypeCode columnType, const RegionalSettings& rs) {
    const std::string typed = Trimmed(text);
    switch (columnType) {
        case db::TypeCode::Date:
            if (const auto d = ParseDate(typed, rs)) return db::Value::Date(d->ToIso());
            return std::nullopt;
        case db::TypeCode::Double:
        case db::TypeCode::Single:
        case db::TypeCode::Long:
        case db::TypeCode::Short:
            if (const auto v = ParseNumber(typed, rs); v && std::isfinite(*v)) return db::Value::Number(*v);
            return std::nullopt;
        case db::TypeCode::Text:
            break;
    }
    if (typed.empty()) return std::nullopt;
    return db::Value::Text(typed);
}

std::optional<std::string> ParseSymbol(const std::string& text) {
    std::string symbol = Trimmed(text);
    if (symbol.empty()) return std::nullopt;
    return symbol;
}

// The grouping follows the switch of ParseTradeDate: a column that is neither Date nor Text
// expects a number, so the message speaks of a number.
std::string TradeDateRefusedText(const std::string& text, db::TypeCode columnType) {
    const bool number = columnType != db::TypeCode::Date && columnType != db::TypeCode::Text;
    return "'" + text + "'" + (number ? kNumberRefusedText : kDateRefusedText);
}

db::TypeCode EventsTradeDateType(const std::string& databasePath) {
    db::Database db = db::Database::Open(databasePath);
    return TradeDateType(db);
}

EventEdit SetSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                         const std::string& factorText, const RegionalSettings& rs) {
    const auto stock = ParseSymbol(symbol);
    if (!stock) return {true, kSymbolRefusedText, 0};
    db::Database db = db::Database::Open(databasePath);
    const db::TypeCode type = TradeDateType(db);
    const auto date = ParseTradeDate(dateText, type, rs);
    if (!date) return {true, TradeDateRefusedText(dateText, type), 0};
    const auto factor = ParseSplitFactor(factorText, rs);
    if (!factor) return {true, kFactorRefusedText, 0};
    // An update comes first so that setting an existing event replaces its factor instead of
    // adding a second row. If several rows share the symbol and date, all of them change and are
    // counted.
    db.execute("UPDATE SplitsEvents SET SplitsCoef = ? WHERE Symbol = ? AND TradeDate = ?",
               {db::Value::Number(*factor), db::Value::Text(*stock), *date});
    long rows = static_cast<long>(db.changes());
    // SQLite counts matched rows even when the factor stays the same, so 0 means that the event
    // does not exist yet.
    if (rows == 0) {
        db.execute("INSERT INTO SplitsEvents (Symbol, TradeDate, SplitsCoef) VALUES (?, ?, ?)",
                   {db::Value::Text(*stock), *date, db::Value::Number(*factor)});
        rows = 1;
    }
    db.close();
    return {false, {}, rows};
}

EventEdit DeleteSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                            const RegionalSettings& rs) {
    const auto stock = ParseSymbol(symbol);
    if (!stock) return {true, kSymbolRefusedText, 0};
    db::Database db = db::Database::Open(databasePath);
    const db::TypeCode type = TradeDateType(db);
    const auto date = ParseTradeDate(dateText, type, rs);
    if (!date) return {true, TradeDateRefusedText(dateText, type), 0};
    // Deleting an event that does not exist is no refusal; the edit then reports 0 rows.
    db.execute("DELETE FROM SplitsEvents WHERE Symbol = ? AND TradeDate = ?", {db::Value::Text(*stock), *date});
    const long rows = static_cast<long>(db.changes());
    db.close();
    return {false, {}, rows};
}

}  // namespace korvalin::splits
