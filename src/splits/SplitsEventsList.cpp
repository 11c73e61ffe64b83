#include "splits/SplitsEventsList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "db/Database.h"
#include "db/Error.h"
#include "history/HistorySchema.h"
#include "shell/TextFile.h"
#include "splits/SplitsEventsTable.h"

namespace korvalin::splits {

namespace {

// The list's events are checked in a temporary table whose columns take the types of
// SplitsEvents, so that a value compares with History as the update will compare the event.
constexpr const char* kDropListTable = "DROP TABLE IF EXISTS temp.ListEvents";
constexpr const char* kInsertListEvent =
    "INSERT INTO temp.ListEvents( Line, Symbol, TradeDate, SplitsCoef ) VALUES ( ?, ?, ?, ? )";
constexpr const char* kIndexListTable = "CREATE INDEX temp.ListEventsBySymbol ON ListEvents( Symbol )";
// One pass over History (CROSS JOIN keeps it the outer table; the small list is looked up by
// its index): a line without a row is an unknown stock, one whose rows miss its day is no
// trading day of the stock.
constexpr const char* kTradingDays =
    "SELECT l.Line, IFNULL(MAX(h.TradeDate = l.TradeDate), 0) FROM History AS h "
    "CROSS JOIN temp.ListEvents AS l ON l.Symbol = h.Symbol GROUP BY l.Line";
constexpr const char* kRepeatedInList =
    "SELECT l.Line, MIN(o.Line) FROM temp.ListEvents AS l JOIN temp.ListEvents AS o "
    "ON o.Symbol = l.Symbol AND o.TradeDate = l.TradeDate AND o.Line < l.Line GROUP BY l.Line";
constexpr const char* kInTable =
    "SELECT l.Line FROM temp.ListEvents AS l WHERE EXISTS ( SELECT 1 FROM SplitsEvents AS e "
    "WHERE e.Symbol = l.Symbol AND e.TradeDate = l.TradeDate )";
constexpr const char* kDeleteListEvent = "DELETE FROM temp.ListEvents WHERE Line = ?";
// One statement, so that a failure in the middle of it leaves SplitsEvents as it was.
constexpr const char* kWriteListEvents =
    "INSERT INTO SplitsEvents( Symbol, TradeDate, SplitsCoef ) "
    "SELECT Symbol, TradeDate, SplitsCoef FROM temp.ListEvents ORDER BY Line";
constexpr const char* kSelectEvents = "SELECT Symbol, TradeDate, SplitsCoef FROM SplitsEvents ORDER BY rowid";

constexpr const char* kHeaderNames[3] = {"SYMBOL", "DATE", "FACTOR"};
constexpr const char* kBlanks = " \t";

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(kBlanks);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(kBlanks) - a + 1);
}

struct Record {
    long line = 0;
    std::vector<std::string> fields;
    bool unclosed = false;
};

// The separator of the list: ';' when the first line that is not blank holds one.
char SeparatorOf(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.find_first_not_of(kBlanks) != std::string_view::npos)
            return line.find(';') != std::string_view::npos ? ';' : ',';
        start = end + 1;
    }
    return ',';
}

// The records of the text, each with the line it starts on. A quoted field may hold the
// separator, line breaks and doubled quotes.
std::vector<Record> Records(std::string_view text, char separator) {
    std::vector<Record> records;
    long line = 1;
    size_t i = 0;
    while (i < text.size()) {
        Record r;
        r.line = line;
        std::string field;
        bool quoted = false;  // inside quotes
        for (;;) {
            if (i == text.size()) {
                r.unclosed = quoted;
                break;
            }
            const char c = text[i++];
            if (quoted) {
                if (c == '"' && i < text.size() && text[i] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    if (c == '\n' || (c == '\r' && (i == text.size() || text[i] != '\n'))) ++line;
                    field += c;
                }
            } else if (c == '"' && Trimmed(field).empty()) {
                field.clear();
                quoted = true;
            } else if (c == separator) {
                r.fields.push_back(std::move(field));
                field.clear();
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
                ++line;
                break;
            } else {
                field += c;
            }
        }
        r.fields.push_back(std::move(field));
        records.push_back(std::move(r));
    }
    return records;
}

bool Blank(const Record& r) {
    return !r.unclosed && r.fields.size() == 1 && Trimmed(r.fields[0]).empty();
}

bool IsHeader(const Record& r) {
    if (r.fields.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        std::string name = Trimmed(r.fields[i]);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name != kHeaderNames[i]) return false;
    }
    return true;
}

// One line that holds an event, read: the values as the table stores them, or why not.
struct ListEvent {
    long line = 0;
    std::string symbol;
    std::string dateText;  // as written, for the messages
    db::Value tradeDate;
    double factor = 0;
    std::string refusal;  // empty while the line is good
};

ListEvent ReadEvent(const Record& r, db::TypeCode dateType, const RegionalSettings& rs) {
    ListEvent e;
    e.line = r.line;
    if (r.unclosed) {
        e.refusal = kListQuoteText;
        return e;
    }
    if (r.fields.size() != 3) {
        e.refusal = kListFieldsText;
        return e;
    }
    e.dateText = Trimmed(r.fields[1]);
    const auto symbol = ParseSymbol(r.fields[0]);
    const auto date = ParseTradeDate(r.fields[1], dateType, rs);
    const auto factor = ParseSplitFactor(r.fields[2], rs);
    if (!symbol)
        e.refusal = kSymbolRefusedText;
    else if (!date)
        e.refusal = TradeDateRefusedText(e.dateText, dateType);
    else if (!factor)
        e.refusal = kFactorRefusedText;
    else {
        e.symbol = *symbol;
        e.tradeDate = *date;
        e.factor = *factor;
    }
    return e;
}

std::string ColumnType(const std::vector<db::Database::ColumnInfo>& columns, const char* name, db::TypeCode fallback) {
    for (const auto& c : columns) {
        if (c.name.size() != std::string_view(name).size()) continue;
        if (std::equal(c.name.begin(), c.name.end(), name, [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
            }))
            return db::DeclaredTypeOf(c.type);
    }
    return db::DeclaredTypeOf(fallback);
}

// A field of a written list, quoted when it holds the separator, a quote or a line break.
std::string ListField(const std::string& text) {
    if (text.find_first_of(",;\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A number as the list writes it: the shortest text with a point that the import reads back
// as the value. A factor is a single-precision value, and its shortest text as one ("1.1")
// is taken when it reads back exactly; else the shortest text of the double.
std::string ListNumber(double v, bool single) {
    if (single && std::isfinite(v)) {
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v));
        if (ec == std::errc()) {
            double back = 0;
            const auto [e2, ec2] = std::from_chars(buffer, end, back);
            if (ec2 == std::errc() && e2 == end && db::ToSingle(back) == v) return std::string(buffer, end);
        }
    }
    return db::NumberToSqlText(v);
}

std::string ListValue(const db::Value& v, bool single) {
    if (v.isNumber()) return ListNumber(v.number, single);
    return v.asText();  // a date as ISO text, a text as it is, null as nothing
}

}  // namespace

std::string UnknownStockText(const std::string& symbol) {
    return "History holds no stock " + symbol + ".";
}

std::string NoTradingDayOfStockText(const std::string& symbol, const std::string& date) {
    return symbol + " has no trading day on " + date + " in History.";
}

std::string RepeatedEventText(const std::string& symbol, const std::string& date, long firstLine) {
    return "The event of " + symbol + " on " + date + " is on line " + std::to_string(firstLine) + " already.";
}

std::string EventInTableText(const std::string& symbol, const std::string& date) {
    return "SplitsEvents holds an event of " + symbol + " on " + date + " already.";
}

std::string ListLineRefusalText(const ListLineRefusal& refusal) {
    return "Line " + std::to_string(refusal.line) + ": " + refusal.reason;
}

ListImport ImportSplitsEventsList(const std::string& databasePath, const std::string& listPath,
                                  const RegionalSettings& rs, bool skipRefused) {
    std::string text = ReadFileBytes(listPath);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const char separator = SeparatorOf(text);
    // A comma-separated list has point decimals (see the header).
    RegionalSettings fieldSettings = rs;
    if (separator == ',') {
        fieldSettings.decimalSeparator = '.';
        fieldSettings.thousandsSeparator = ',';
    }

    db::Database db = db::Database::Open(databasePath);
    const db::TypeCode dateType = TradeDateType(db);
    std::vector<ListEvent> events;
    bool first = true;
    for (const Record& r : Records(text, separator)) {
        if (Blank(r)) continue;
        const bool header = first && IsHeader(r);
        first = false;
        if (!header) events.push_back(ReadEvent(r, dateType, fieldSettings));
    }

    const auto columns = db.columns(history::kSplitsEvents);
    db.execute(kDropListTable);
    db.execute("CREATE TEMP TABLE ListEvents( Line INTEGER, Symbol " +
               ColumnType(columns, history::kSymbol, db::TypeCode::Text) + ", TradeDate " +
               db::DeclaredTypeOf(dateType) + ", SplitsCoef " +
               ColumnType(columns, history::kSplitsCoef, db::TypeCode::Single) + " )");
    db.execute(kIndexListTable);
    std::map<long, ListEvent*> byLine;
    {
        db::Statement insert = db.prepare(kInsertListEvent);
        for (ListEvent& e : events) {
            if (!e.refusal.empty()) continue;
            byLine[e.line] = &e;
            insert.bind(1, static_cast<std::int64_t>(e.line));
            insert.bind(2, std::string_view(e.symbol));
            insert.bind(3, e.tradeDate);
            insert.bind(4, e.factor);
            insert.run();
        }
    }
    // The checks, each refusal kept for the first reason found in this order.
    auto refuse = [&](long line, std::string reason) {
        ListEvent* e = byLine.at(line);
        if (e->refusal.empty()) e->refusal = std::move(reason);
    };
    {
        std::map<long, bool> stockDay;  // line -> History has a row of the stock on that day
        db::Statement days = db.prepare(kTradingDays);
        while (days.step()) stockDay[days.columnInt(0)] = days.columnInt(1) != 0;
        for (auto& [line, e] : byLine) {
            const auto found = stockDay.find(line);
            if (found == stockDay.end())
                refuse(line, UnknownStockText(e->symbol));
            else if (!found->second)
                refuse(line, NoTradingDayOfStockText(e->symbol, e->dateText));
        }
    }
    {
        db::Statement repeated = db.prepare(kRepeatedInList);
        while (repeated.step()) {
            const ListEvent* e = byLine.at(repeated.columnInt(0));
            refuse(e->line, RepeatedEventText(e->symbol, e->dateText, repeated.columnInt(1)));
        }
    }
    {
        db::Statement inTable = db.prepare(kInTable);
        while (inTable.step()) {
            const ListEvent* e = byLine.at(inTable.columnInt(0));
            refuse(e->line, EventInTableText(e->symbol, e->dateText));
        }
    }

    ListImport result;
    result.events = static_cast<long>(events.size());
    for (const ListEvent& e : events)
        if (!e.refusal.empty()) result.refused.push_back({e.line, e.refusal});
    if (result.refused.empty() || skipRefused) {
        {
            db::Statement remove = db.prepare(kDeleteListEvent);
            for (const ListLineRefusal& r : result.refused) {
                remove.bind(1, static_cast<std::int64_t>(r.line));
                remove.run();
            }
        }
        db.execute(kWriteListEvents);
        result.written = static_cast<long>(db.changes());
    }
    db.execute(kDropListTable);
    db.close();
    return result;
}

std::string SplitsEventsListText(const std::string& databasePath, long* events) {
    db::Database db = db::Database::Open(databasePath, {.readOnly = true});
    TradeDateType(db);  // the table and its columns are there
    std::string text = std::string(kListHeaderText) + "\r\n";
    long rows = 0;
    {
        db::Statement select = db.prepare(kSelectEvents);
        while (select.step()) {
            text += ListField(ListValue(select.columnValue(0), false)) + ',';
            text += ListField(ListValue(select.columnValue(1), false)) + ',';
            text += ListField(ListValue(select.columnValue(2), true)) + "\r\n";
            ++rows;
        }
    }
    db.close();
    if (events) *events = rows;
    return text;
}

void WriteSplitsEventsList(const std::string& listPath, const std::string& text) {
    std::FILE* file = std::fopen(listPath.c_str(), "wb");
    if (!file) throw FileError(err::PathFileAccess, listPath);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) throw FileError(err::DeviceIoError, listPath);
}

}  // namespace korvalin::splits
