/*
 * Builds the database in two passes: the distinct dates are first sorted and numbered from 1, then
 * the tables are created and filled using those numbers. The date type chosen by the caller
 * decides the declared column type, the stored value and the sort order together.
 */
#include "support/HistoryFixture.h"

#include <algorithm>
#include <map>

#include "db/Database.h"
#include "history/HistorySchema.h"

namespace korvalin::test {

void MakeHistoryDb(const std::string& path, const std::vector<QuoteRow>& rows, db::TypeCode dateType) {
    using db::Value;
    auto dateValue = [&](const std::string& d) {
        switch (dateType) {
            case db::TypeCode::Date: return Value::Date(d);
            case db::TypeCode::Double: return Value::Number(std::stod(d));
            default: return Value::Text(d);
        }
    };
    // Date order of the column type: numeric for DOUBLE, text (= date) order otherwise.
    auto less = [&](const std::string& a, const std::string& b) {
        // As text "10" would come before "9"; as numbers 9 comes first. For DOUBLE, std::stod
        // throws on a date that does not start with a number.
        return dateType == db::TypeCode::Double ? std::stod(a) < std::stod(b) : a < b;
    };
    std::vector<std::string> dates;
    for (const auto& r : rows) dates.push_back(r.date);
    std::sort(dates.begin(), dates.end(), less);
    // unique removes only neighbouring duplicates, so it needs the sort above. DOUBLE dates 10, 9,
    // 10 become 9, 10, numbered 1 and 2, with counts 1 and 2.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    std::map<std::string, long> dateNum, count;
    for (size_t i = 0; i < dates.size(); ++i) dateNum[dates[i]] = static_cast<long>(i) + 1;
    for (const auto& r : rows) ++count[r.date];

    db::Database db = db::Database::Create(path);
    const std::string type = history::TradeDateDeclaredType(dateType);
    db.execute("CREATE TABLE History (Symbol TEXT, TradeDate " + type +
               ", Price DOUBLE, Volume DOUBLE, SplitsCoef SINGLE, DateNum INTEGER)");
    db.execute("CREATE TABLE TradeDates (TradeDate " + type + ", SymbolCount INTEGER, DateNum INTEGER)");
    db.execute("CREATE TABLE SplitsEvents (Symbol TEXT, TradeDate " + type + ", SplitsCoef SINGLE)");
    for (const auto& d : dates)
        db.execute("INSERT INTO TradeDates VALUES (?, ?, ?)",
                   {dateValue(d), Value::Number(static_cast<double>(count[d])), Value::Number(static_cast<double>(dateNum[d]))});
    std::vector<QuoteRow> sorted = rows;
    // Rows go in by symbol, then date number; the stable sort keeps rows equal in both in the
    // order given.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QuoteRow& a, const QuoteRow& b) {
        if (a.symbol != b.symbol) return a.symbol < b.symbol;
        return dateNum[a.date] < dateNum[b.date];
    });
    // Every coefficient starts as the literal 1, which takes no parameter, so the fifth one bound
    // is DateNum.
    db::Statement insert = db.prepare("INSERT INTO History VALUES (?, ?, ?, ?, 1, ?)");
    for (const auto& r : sorted) {
        insert.bind(1, Value::Text(r.symbol));
        insert.bind(2, dateValue(r.date));
        insert.bind(3, r.price);
        insert.bind(4, r.volume);
        insert.bind(5, static_cast<std::int64_t>(dateNum[r.date]));
        insert.run();
    }
    db.close();
}

}  // namespace korvalin::test
