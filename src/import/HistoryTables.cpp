#include "import/HistoryTables.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "db/Database.h"
#include "history/HistorySchema.h"
#include "import/RowAppender.h"
#include "shell/Cancellation.h"
#include "shell/Errors.h"
#include "shell/Failures.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

using db::Database;
using db::TypeCode;
using db::Value;

// ---------------------------------------------------------------- the row store

std::uint32_t HistoryRowStore::SymbolId(std::string_view symbol) {
    // Lines usually come stock by stock: the last stock is checked first.
    if (haveLast_ && symbol == lastSymbol_) return lastSymbolId_;
    std::string key(symbol);
    auto [it, added] = symbolIds_.try_emplace(key, static_cast<std::uint32_t>(symbols_.size()));
    if (added) symbols_.push_back(key);
    lastSymbol_ = std::move(key);
    lastSymbolId_ = it->second;
    haveLast_ = true;
    return it->second;
}

void HistoryRowStore::Add(std::string_view symbol, std::string_view date, double price, double volume) {
    const std::uint32_t s = SymbolId(symbol);
    std::string key(date);
    auto [it, added] = textDateIds_.try_emplace(key, static_cast<std::uint32_t>(textDates_.size()));
    if (added) textDates_.push_back(std::move(key));
    rows_.push_back({s, it->second, price, volume});
}

void HistoryRowStore::Add(std::string_view symbol, double date, double price, double volume) {
    const std::uint32_t s = SymbolId(symbol);
    date += 0.0;  // the engine keeps no negative zero
    auto [it, added] = numberDateIds_.try_emplace(date, static_cast<std::uint32_t>(numberDates_.size()));
    if (added) numberDates_.push_back(date);
    rows_.push_back({s, it->second, price, volume});
}

void HistoryRowStore::Clear() {
    std::vector<Row>().swap(rows_);
    symbols_.clear();
    symbolIds_.clear();
    textDates_.clear();
    textDateIds_.clear();
    numberDates_.clear();
    numberDateIds_.clear();
    haveLast_ = false;
}

// ---------------------------------------------------------------- limits

// The limit is SQL text: its number text must not follow the locale of the process.
std::string LimitText(float limit) { return " " + db::GeneralNumberText(static_cast<double>(limit), 7); }

double LimitValue(float limit) {
    const std::string text = LimitText(limit);
    double value = 0.0;
    std::from_chars(text.data() + 1, text.data() + text.size(), value);
    return value;
}

namespace {

// The statements of the chain, in the engine's dialect; SELECT ... INTO is selectInto.
constexpr const char* kSelectPositive = "SELECT History1.* FROM History1 WHERE Price>0 AND Volume>0";
constexpr const char* kAddSplitsCoef = "ALTER TABLE History2 ADD COLUMN SplitsCoef SINGLE";
constexpr const char* kSetSplitsCoef = "UPDATE History2 SET SplitsCoef=1";
constexpr const char* kSelectSplitsEvents =
    "SELECT History2.Symbol, History2.TradeDate, History2.SplitsCoef FROM History2 WHERE History2.SplitsCoef=0";
constexpr const char* kEmptySplitsEvents = "DELETE FROM SplitsEvents";
constexpr const char* kSelectTradeDates1 =
    "SELECT TradeDate, Count(*) As SymbolCount FROM History2 GROUP BY TradeDate ORDER BY TradeDate";
constexpr const char* kAverageSymbolCount = "SELECT avg(SymbolCount) As SymbolCountAvg FROM TradeDates1";
constexpr const char* kSelectTradeDatesHead = "SELECT TradeDates1.* FROM TradeDates1 WHERE SymbolCount>";
constexpr const char* kSelectTradeDatesTail = " ORDER BY TradeDate";
constexpr const char* kAddDateNum = "ALTER TABLE TradeDates ADD COLUMN DateNum Integer";
constexpr const char* kWalkTradeDates = "SELECT rowid FROM TradeDates ORDER BY TradeDate";
constexpr const char* kSetDateNum = "UPDATE TradeDates SET DateNum=? WHERE rowid=?";
constexpr const char* kSelectHistory3 =
    "SELECT History2.*, TradeDates.DateNum FROM History2, TradeDates WHERE History2.TradeDate=TradeDates.TradeDate "
    "ORDER BY History2.Symbol, History2.TradeDate";
constexpr const char* kDropHistory2 = "DROP TABLE History2";
constexpr const char* kSelectDaysCount =
    "SELECT History3.Symbol, Count(History3.DateNum) as DaysCount FROM History3 GROUP BY History3.Symbol";
constexpr const char* kAverageDaysCount = "SELECT avg(DaysCount) As AvgDaysCount From DaysCount";
constexpr const char* kSelectHistoryHead =
    "SELECT History3.* FROM History3, DaysCount WHERE History3.Symbol=DaysCount.Symbol AND DaysCount.DaysCount>=";
constexpr const char* kSelectHistoryTail = " ORDER BY History3.Symbol, History3.DateNum";
constexpr const char* kDropHistory3 = "DROP TABLE History3";
constexpr const char* kSelectNotANumber =
    "SELECT History1.Symbol, History1.TradeDate FROM History1 WHERE typeof(History1.Price) IN ('text', 'blob') "
    "OR typeof(History1.Volume) IN ('text', 'blob') LIMIT 1";
constexpr const char* kSelectNotAnIsoDate =
    "SELECT History1.Symbol, History1.TradeDate FROM History1 WHERE typeof(History1.TradeDate) IN ('text', 'blob') "
    "AND NOT (History1.TradeDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' OR History1.TradeDate GLOB "
    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]') LIMIT 1";

// Declared types of the columns the chain adds.
constexpr const char* kSplitsCoefType = "SINGLE";
constexpr const char* kDateNumType = "Integer";
constexpr const char* kCountType = "INTEGER";

// The average of step g or n; an empty table has none, and the chain fails there.
double ReadAverage(Database& db, const char* sql) {
    db::Result r = db.query(sql);
    const Value v = r.field(0);
    if (v.isNull()) throw DbError(94, "Invalid use of Null");
    return v.asDouble();
}

void LiteralChain(Session& s, Database& db) {
    // The sorts of a large History1 spill to temporary files instead of growing in memory
    // (about 1 GB for 7.5 million rows otherwise); the time stays the same.
    db.execute("PRAGMA temp_store = FILE");
    db.selectInto(history::kHistory2, kSelectPositive);
    ProgressStep(s);  // a
    db.execute(kAddSplitsCoef);
    ProgressStep(s);  // b
    db.execute(kSetSplitsCoef);
    ProgressStep(s);  // c
    db.selectInto(history::kSplitsEvents, kSelectSplitsEvents);
    ProgressStep(s);  // d
    db.execute(kEmptySplitsEvents);
    ProgressStep(s);  // e
    // The counts are whole numbers, so the new column is INTEGER; the rows are copied as
    // they are (a user's dates in a form of their own are not converted on the way).
    db.selectInto(history::kTradeDates1, kSelectTradeDates1);
    ProgressStep(s);  // f
    const float dayLimit = static_cast<float>(0.5 * ReadAverage(db, kAverageSymbolCount));
    ProgressStep(s);  // g
    db.selectInto(history::kTradeDates, std::string(kSelectTradeDatesHead) + LimitText(dayLimit) + kSelectTradeDatesTail);
    ProgressStep(s);  // h
    db.execute(kAddDateNum);
    ProgressStep(s);  // i
    {
        std::vector<std::int64_t> rowids;
        db::Statement walk = db.prepare(kWalkTradeDates);
        while (walk.step()) rowids.push_back(walk.columnInt(0));
        db::Statement set = db.prepare(kSetDateNum);
        for (size_t i = 0; i < rowids.size(); ++i) {
            set.bind(1, static_cast<std::int64_t>(i + 1));
            set.bind(2, rowids[i]);
            set.run();
        }
    }
    ProgressStep(s);  // j
    db.selectInto(history::kHistory3, kSelectHistory3);
    ProgressStep(s);  // k
    db.execute(kDropHistory2);
    ProgressStep(s);  // l
    db.selectInto(history::kDaysCount, kSelectDaysCount);
    ProgressStep(s);  // m
    const float stockLimit = static_cast<float>(0.9 * ReadAverage(db, kAverageDaysCount));
    ProgressStep(s);  // n
    db.selectInto(history::kHistory, std::string(kSelectHistoryHead) + LimitText(stockLimit) + kSelectHistoryTail);
    ProgressStep(s);  // o
    db.execute(kDropHistory3);
    ProgressStep(s);  // p
}

std::string CreateTableText(const std::string& table, const std::vector<std::pair<std::string, std::string>>& columns) {
    std::string sql = "CREATE TABLE " + db::QuoteName(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += db::QuoteName(columns[i].first) + " " + columns[i].second;
    }
    return sql + ")";
}

}  // namespace

// The chain done in memory on the collected rows; only the tables it leaves are written.
class FastHistoryChain {
public:
    FastHistoryChain(Session& s, Database& db, HistoryRowStore& store, const std::vector<Database::ColumnInfo>& history1)
        : s_(s), db_(db), store_(store), history1_(history1) {}

    void Run() {
        const bool numberDates = store_.dateType_ == TypeCode::Double;
        const size_t dateCount = numberDates ? store_.numberDates_.size() : store_.textDates_.size();
        const size_t symbolCount = store_.symbols_.size();
        const std::string dateType = DeclaredType(history::kTradeDate);
        const std::string symbolType = DeclaredType(history::kSymbol);

        // a to c: History2 is the store itself, every SplitsCoef 1.
        ProgressStep(s_);
        ProgressStep(s_);
        ProgressStep(s_);
        // d, e: SplitsEvents with the types of its source columns, empty.
        db_.execute(CreateTableText(history::kSplitsEvents, {{history::kSymbol, symbolType},
                                                            {history::kTradeDate, dateType},
                                                            {history::kSplitsCoef, kSplitsCoefType}}));
        ProgressStep(s_);
        ProgressStep(s_);

        // f: stocks per day, in date order.
        std::vector<std::int64_t> perDate(dateCount, 0);
        for (const auto& r : store_.rows_) ++perDate[r.date];
        std::vector<std::uint32_t> dateOrder(dateCount);
        std::iota(dateOrder.begin(), dateOrder.end(), 0u);
        if (numberDates) {
            const auto& d = store_.numberDates_;
            std::sort(dateOrder.begin(), dateOrder.end(), [&](std::uint32_t a, std::uint32_t b) { return d[a] < d[b]; });
        } else {
            const auto& d = store_.textDates_;
            std::sort(dateOrder.begin(), dateOrder.end(), [&](std::uint32_t a, std::uint32_t b) { return d[a] < d[b]; });
        }
        db_.execute(CreateTableText(history::kTradeDates1, {{history::kTradeDate, dateType}, {history::kSymbolCount, kCountType}}));
        {
            RowAppender out(db_, history::kTradeDates1, 2);
            for (const std::uint32_t d : dateOrder) {
                BindDate(out, 0, d);
                out.SetInt(1, perDate[d]);
                out.EndRow();
            }
            out.Finish();
        }
        ProgressStep(s_);

        // g: DayLimit from the average number of stocks per day.
        std::int64_t total = 0;
        for (const auto n : perDate) total += n;
        const double average = static_cast<double>(total) / static_cast<double>(dateCount);
        const double dayLimit = LimitValue(static_cast<float>(0.5 * average));
        ProgressStep(s_);

        // h to j: market days numbered in date order.
        std::vector<std::int64_t> dateNum(dateCount, 0);
        db_.execute(CreateTableText(history::kTradeDates, {{history::kTradeDate, dateType},
                                                          {history::kSymbolCount, kCountType},
                                                          {history::kDateNum, kDateNumType}}));
        {
            RowAppender out(db_, history::kTradeDates, 3);
            std::int64_t next = 0;
            for (const std::uint32_t d : dateOrder) {
                if (!(static_cast<double>(perDate[d]) > dayLimit)) continue;
                dateNum[d] = ++next;
                BindDate(out, 0, d);
                out.SetInt(1, perDate[d]);
                out.SetInt(2, next);
                out.EndRow();
            }
            out.Finish();
        }
        ProgressStep(s_);
        ProgressStep(s_);
        ProgressStep(s_);
        // k, l: the rows on market days with their numbers (History3), kept in memory.
        ProgressStep(s_);
        ProgressStep(s_);

        // m: market days per stock, for the stocks that have any, in stock order.
        std::vector<std::int64_t> perSymbol(symbolCount, 0);
        for (const auto& r : store_.rows_)
            if (dateNum[r.date] > 0) ++perSymbol[r.symbol];
        std::vector<std::uint32_t> symbolOrder(symbolCount);
        std::iota(symbolOrder.begin(), symbolOrder.end(), 0u);
        const auto& names = store_.symbols_;
        std::sort(symbolOrder.begin(), symbolOrder.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
        db_.execute(CreateTableText(history::kDaysCount, {{history::kSymbol, symbolType}, {history::kDaysCountColumn, kCountType}}));
        std::int64_t stocks = 0, days = 0;
        {
            RowAppender out(db_, history::kDaysCount, 2);
            for (const std::uint32_t sym : symbolOrder) {
                if (perSymbol[sym] == 0) continue;
                out.SetText(0, names[sym]);
                out.SetInt(1, perSymbol[sym]);
                out.EndRow();
                ++stocks;
                days += perSymbol[sym];
            }
            out.Finish();
        }
        ProgressStep(s_);

        // n: StockLimit from the average number of market days per stock.
        const double stockLimit =
            LimitValue(static_cast<float>(0.9 * (static_cast<double>(days) / static_cast<double>(stocks))));
        ProgressStep(s_);

        // o: History, stock by stock in name order, each stock's rows in day order.
        WriteHistory(symbolOrder, perSymbol, dateNum, stockLimit);
        store_.Clear();
        ProgressStep(s_);
        // p: History3 is gone with the memory.
        ProgressStep(s_);
    }

private:
    std::string DeclaredType(const char* name) const {
        for (const auto& c : history1_)
            if (c.name == name) return c.declaredType;
        throw DbError(db::ErrItemNotFound, std::string("Item not found in this collection: ") + name);
    }

    void BindDate(RowAppender& out, int column, std::uint32_t date) {
        if (store_.dateType_ == TypeCode::Double) out.SetNumber(column, store_.numberDates_[date]);
        else out.SetText(column, store_.textDates_[date]);
    }

    void WriteHistory(const std::vector<std::uint32_t>& symbolOrder, const std::vector<std::int64_t>& perSymbol,
                      const std::vector<std::int64_t>& dateNum, double stockLimit) {
        // Which of the collected values goes into each column of History1, in its order.
        enum class Role { Symbol, TradeDate, Price, Volume };
        std::vector<std::pair<std::string, std::string>> columns;
        std::vector<Role> roles;
        for (const auto& c : history1_) {
            columns.emplace_back(c.name, c.declaredType);
            if (c.name == history::kSymbol) roles.push_back(Role::Symbol);
            else if (c.name == history::kTradeDate) roles.push_back(Role::TradeDate);
            else if (c.name == history::kPrice) roles.push_back(Role::Price);
            else roles.push_back(Role::Volume);
        }
        columns.emplace_back(history::kSplitsCoef, kSplitsCoefType);
        columns.emplace_back(history::kDateNum, kDateNumType);
        db_.execute(CreateTableText(history::kHistory, columns));

        // Places of the kept stocks' rows: a counting sort by stock rank keeps the file
        // order within a stock; each stock's rows are then put in day order.
        const size_t symbolCount = symbolOrder.size();
        std::vector<std::int64_t> start(symbolCount + 1, -1);
        std::int64_t kept = 0;
        for (const std::uint32_t sym : symbolOrder) {
            if (perSymbol[sym] > 0 && static_cast<double>(perSymbol[sym]) >= stockLimit) {
                start[sym] = kept;
                kept += perSymbol[sym];
            }
        }
        std::vector<std::uint32_t> order(static_cast<size_t>(kept));
        {
            std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
            const auto& rows = store_.rows_;
            for (size_t i = 0; i < rows.size(); ++i) {
                const auto& r = rows[i];
                if (dateNum[r.date] > 0 && start[r.symbol] >= 0)
                    order[static_cast<size_t>(fill[r.symbol]++)] = static_cast<std::uint32_t>(i);
            }
        }
        const auto& rows = store_.rows_;
        for (const std::uint32_t sym : symbolOrder) {
            if (start[sym] < 0) continue;
            auto first = order.begin() + start[sym];
            auto last = first + perSymbol[sym];
            auto byDay = [&](std::uint32_t a, std::uint32_t b) { return dateNum[rows[a].date] < dateNum[rows[b].date]; };
            if (!std::is_sorted(first, last, byDay)) std::stable_sort(first, last, byDay);
        }

        RowAppender out(db_, history::kHistory, static_cast<int>(columns.size()));
        const int splitsColumn = static_cast<int>(roles.size());
        size_t written = 0;
        for (const std::uint32_t index : order) {
            const auto& r = rows[index];
            for (size_t c = 0; c < roles.size(); ++c) {
                const int column = static_cast<int>(c);
                switch (roles[c]) {
                    case Role::Symbol: out.SetText(column, store_.symbols_[r.symbol]); break;
                    case Role::TradeDate: BindDate(out, column, r.date); break;
                    case Role::Price: out.SetNumber(column, r.price); break;
                    case Role::Volume: out.SetNumber(column, r.volume); break;
                }
            }
            out.SetNumber(splitsColumn, 1.0);
            out.SetInt(splitsColumn + 1, dateNum[r.date]);
            out.EndRow();
            if ((++written & 0x3ffff) == 0) {
                s_.ui.ProcessEvents();
                ThrowIfCancelRequested();
            }
        }
        out.Finish();
    }

    Session& s_;
    Database& db_;
    HistoryRowStore& store_;
    const std::vector<Database::ColumnInfo>& history1_;
};

namespace {

// The collected rows stand for History1 only when it has exactly the four columns of a
// text import with the trade date type the rows were collected with.
bool StoreFitsHistory1(const HistoryRowStore& store, const std::vector<Database::ColumnInfo>& columns) {
    if (store.rowCount() == 0 || columns.size() != 4) return false;
    int found = 0;
    for (const auto& c : columns) {
        if (c.name == history::kSymbol && c.type == TypeCode::Text) ++found;
        else if (c.name == history::kTradeDate && c.type == store.dateType()) ++found;
        else if ((c.name == history::kPrice || c.name == history::kVolume) && c.type == TypeCode::Double) ++found;
    }
    return found == 4;
}

// The type of the column of that name (letter cases aside), if there is one.
std::optional<TypeCode> FieldTypeIfAny(const std::vector<Database::ColumnInfo>& columns, std::string_view name) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& c : columns)
        if (same(c.name, name)) return c.type;
    return std::nullopt;
}

TypeCode FieldType(const std::vector<Database::ColumnInfo>& columns, std::string_view name) {
    if (const auto type = FieldTypeIfAny(columns, name)) return *type;
    throw DbError(db::ErrItemNotFound, "Item not found in this collection: " + std::string(name));
}

// Ends the connection's transaction without its changes. SQLite may have ended it itself
// (a full disk rolls the transaction back), so a ROLLBACK that finds none is no failure.
void RollBack(Database& db) noexcept {
    try {
        const db::Uninterruptible whole(db);
        db.execute("ROLLBACK");
    } catch (const Error&) {
    }
}

// A History1 of the wrong column types ends the session with a message of its own (not
// the error handler's): the database is closed with what it holds, the log names the
// mismatch and is closed without its end line. Returns the message to show.
const char* EndOnTypeMismatch(Session& s, Database& db, const char* message, const char* logLine) {
    db.close();
    s.LogFile.WriteLine(logLine);
    s.LogFile.CloseAbruptly();
    return message;
}

}  // namespace

std::optional<FatalEnd> BuildHistoryTables(Session& s, const std::string& databasePath,
                                           const HistoryBuildOptions& options) {
    const char* mismatch = nullptr;  // the message of a type mismatch that ended the build
    std::optional<FatalEnd> fatal = RunGuarded(s, [&] {
        ProgressBegin(s, 20);
        ProgressReset(s);
        ProgressStep(s);
        s.ErrorPosition = kPositionBuildHistory;
        Database db = Database::Open(databasePath, db::OpenOptions{.journal = options.userDatabase});
        ProgressStep(s);

        // Type test of the imported fields.
        if (!db.tableExists(history::kHistory1)) throw DbError(db::SqliteErrorBase + 1, "no such table: History1");
        const std::vector<Database::ColumnInfo> history1 = db.columns(history::kHistory1);
        const TypeCode price = FieldType(history1, history::kPrice);
        const TypeCode volume = FieldType(history1, history::kVolume);
        const TypeCode symbol = FieldType(history1, history::kSymbol);
        s.ui.ProcessEvents();
        if (price != TypeCode::Double || volume != TypeCode::Double) {
            mismatch = EndOnTypeMismatch(s, db, kTypeMismatchText, kTypeMismatchLog);
            return;
        }
        if (symbol != TypeCode::Text) {
            mismatch = EndOnTypeMismatch(s, db, kSymbolMismatchText, kSymbolMismatchLog);
            return;
        }
        // A user's DOUBLE column may still hold texts or blobs (SQLite keeps what it cannot
        // convert). They would pass "Price>0" and be read as 0 or as their leading digits
        // later, so they are a type mismatch as well; the log names the first such row.
        if (options.userDatabase) {
            // Ends the import on the first row the statement finds, named in the log.
            auto endOnFirstRow = [&](const char* sql, const std::string& logText) {
                std::optional<std::string> row;
                {
                    db::Statement bad = db.prepare(sql);
                    if (bad.step()) row = bad.columnValue(0).asText() + "  " + bad.columnValue(1).asText();
                }
                if (!row) return false;
                s.LogFile.WriteLine(logText + *row);
                mismatch = EndOnTypeMismatch(s, db, kTypeMismatchText, kTypeMismatchLog);
                return true;
            };
            if (endOnFirstRow(kSelectNotANumber, kNotANumberLog)) return;
            // A DATE trade date is numbered in the order of its ISO text; a text in another
            // form ("01/15/2021") would number the days out of date order.
            if (FieldTypeIfAny(history1, history::kTradeDate) == TypeCode::Date &&
                endOnFirstRow(kSelectNotAnIsoDate, kNotADateLog))
                return;
        }
        ProgressStep(s);

        // The last step that may cancel comes before the commit: once the tables are
        // committed (and the new file put in place) the import is done.
        if (options.rows && StoreFitsHistory1(*options.rows, history1)) {
            FastHistoryChain(s, db, *options.rows, history1).Run();
            ProgressStep(s);
        } else {
            if (options.rows) options.rows->Clear();
            try {
                LiteralChain(s, db);
                ProgressStep(s);
            } catch (...) {
                // A user's own database is left as it was: tables made before the failure
                // or the cancel (History2, SplitsEvents, ...) would make every later attempt fail.
                if (options.userDatabase) RollBack(db);
                throw;
            }
        }
        db.close();
        if (!options.replacePath.empty()) db::ReplaceDatabase(databasePath, options.replacePath);
        ProgressEnd(s);

        if (options.showHistoryDbPath) options.showHistoryDbPath();
        s.ui.ProcessEvents();
        s.ui.MessageBox(kImportDoneText, kAppTitle);
        s.ui.ProcessEvents();
    });
    if (fatal || !mismatch) return fatal;
    return FatalEnd{s.ErrorPosition, err::TypeMismatch, mismatch, mismatch, false};
}

}  // namespace korvalin
