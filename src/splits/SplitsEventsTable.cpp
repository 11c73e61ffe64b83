/*
 * Reads, shows and changes the rows of SplitsEvents, for a grid that edits single cells and for
 * callers that name a stock and a day. Typed text first goes through the parsers, which give
 * values of the kind the TradeDate column stores or nothing, and then a refusal message is
 * returned. Grid changes go by rowid, after StillAsShown has compared the stored row;
 * stock-and-day changes go by equality of symbol and date. Each method of SplitsEventsTable that
 * touches the table opens the database anew, so the object keeps just the path, the settings and
 * the TradeDate type last read.
 */
#include "splits/SplitsEventsTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "history/HistorySchema.h"
#include "shell/Format.h"

namespace korvalin::splits {

namespace {

constexpr const char* kInsertEvent = " INSERT INTO SplitsEvents( Symbol, TradeDate, SplitsCoef ) VALUES ( ?, ?, ? ); ";
// RowOf reads by position, so this select and the next must give the rowid first and then the
// three columns in the order of EventsColumn.
constexpr const char* kSelectRows = "SELECT rowid, Symbol, TradeDate, SplitsCoef FROM SplitsEvents ORDER BY rowid";
constexpr const char* kSelectRow = "SELECT rowid, Symbol, TradeDate, SplitsCoef FROM SplitsEvents WHERE rowid = ?";
constexpr const char* kDeleteRow = "DELETE FROM SplitsEvents WHERE rowid = ?";
// Matches by symbol and day, without a rowid: when the table holds copies of an event, this
// changes all of them, and the deletion below removes all of them.
constexpr const char* kUpdateEvent = "UPDATE SplitsEvents SET SplitsCoef = ? WHERE Symbol = ? AND TradeDate = ?";
constexpr const char* kDeleteEvent = "DELETE FROM SplitsEvents WHERE Symbol = ? AND TradeDate = ?";
// Whether the update would find the event: it matches History rows by the same equality.
constexpr const char* kTradingDay = "SELECT 1 FROM History WHERE Symbol = ? AND TradeDate = ? LIMIT 1";
// Indexed by EventsColumn; SetCell takes the name of the column to update from here, so the order
// must stay that of the enum.
const char* const kColumnNames[kEventsColumnCount] = {history::kSymbol, history::kTradeDate, history::kSplitsCoef};

// Cuts the characters of `blanks` off both ends and leaves those inside. For " AB " the first kept
// position is 1 and the last 2, so two characters are copied. A text of nothing but blanks gives
// an empty one. Line breaks count as blanks only when the caller passes them.
std::string Trimmed(const std::string& s, const char* blanks = " \t") {
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// SQLite takes column names in any letter case, so a table declared with "tradedate" must be found
// too.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // above 127; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The statement must stand on a row, that is, step() has just returned true. Column 0 is the
// rowid, so value c comes from column c + 1.
EventsRow RowOf(const db::Statement& select) {
    EventsRow row;
    row.rowid = select.columnInt(0);
    for (int c = 0; c < kEventsColumnCount; ++c) row.values[static_cast<size_t>(c)] = select.columnValue(c + 1);
    return row;
}

// The row with this rowid as the table holds it now; nullopt when there is none.
std::optional<EventsRow> StoredRow(db::Database& db, std::int64_t rowid) {
    db::Statement select = db.prepare(kSelectRow);
    select.bind(1, rowid);
    if (!select.step()) return std::nullopt;
    return RowOf(select);
}

// Whether the table still holds the row as it was read. A rowid alone could name another
// event by now: an estimation refills the table and reuses the rowids, a new import builds
// another file under the same name.
bool StillAsShown(db::Database& db, const EventsRow& row) {
    // Compares the rowid and all three values, so a change to any cell since the row was read
    // counts, not just one to the cell being edited.
    const auto stored = StoredRow(db, row.rowid);
    return stored && *stored == row;
}

// A number with up to `digits` significant digits and the settings' decimal separator.
std::string NumberText(double v, int digits, const RegionalSettings& rs) {
    return ShownNumberText(db::GeneralNumberText(v, digits), rs);
}

// A text that holds a number in its plain form ("12", "1.5", blanks around it allowed).
std::optional<double> PlainNumber(const std::string& text) {
    const std::string t = Trimmed(text, " \t\n\r\v\f");
    double v = 0;
    // from_chars ignores the locale: the point is the decimal separator here whatever the settings
    // say. The whole text must be used up: "1.5" reads, while "1,5" stops at the comma and "1.5x"
    // at the x, and both give nullopt.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

db::TypeCode TradeDateType(db::Database& db) {
    const auto columns = db.columns(history::kSplitsEvents);
    for (const auto& c : columns)
        if (SameName(c.name, history::kTradeDate)) return c.type;
    // An empty column list is taken as a missing table; a list without TradeDate means that the
    // table is there but the column is not.
    throw DbError(db::SqliteErrorBase + 1,
                  columns.empty() ? "no such table: SplitsEvents" : "no such column: SplitsEvents.TradeDate");
}

std::optional<double> ParseSplitFactor(const std::string& text, const RegionalSettings& rs) {
    const auto v = ParseNumber(Trimmed(text), rs);
    if (!v || !std::isfinite(*v) || !(*v > 0)) return std::nullopt;
    // Checked again after rounding, since a good double can leave the single range: 1e-60 becomes
    // 0 and 1e300 becomes infinite, and neither may be stored as a factor.
    const double single = db::ToSingle(*v);
    if (!std::isfinite(single) || !(single > 0)) return std::nullopt;
    return single;
}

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
        // A TEXT column takes any text that is not empty, with no attempt to read it as a date. It
        // must therefore be typed just as History spells the day, or the equality match finds no
        // row.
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

std::string TradeDateRefusedText(const std::string& text, db::TypeCode columnType) {
    // A TEXT column refuses only an empty text, and that case shares the date message. The text is
    // quoted as typed, with its blanks.
    const bool number = columnType != db::TypeCode::Date && columnType != db::TypeCode::Text;
    return "'" + text + "'" + (number ? kNumberRefusedText : kDateRefusedText);
}

// ---------------------------------------------------------------- EventInsert

EventInsert::EventInsert(db::Database& db) : db_(&db), insert_(db.prepare(kInsertEvent)) {}

// All three parameters are bound on every call, so nothing of the event before remains in the
// reused statement. The rowid is the connection's last one and has to be fetched before anything
// else is inserted through it.
std::int64_t EventInsert::Insert(std::string_view symbol, const db::Value& tradeDate, double factor) {
    insert_.bind(1, symbol);
    insert_.bind(2, tradeDate);
    insert_.bind(3, factor);
    insert_.run();
    return db_->lastInsertRowid();
}

// ---------------------------------------------------------------- SplitsEventsTable

SplitsEventsTable::SplitsEventsTable(std::string databasePath, RegionalSettings regional)
    : path_(std::move(databasePath)), regional_(std::move(regional)) {
    // Opened only to fail early when the file, table or column is missing and to learn the column
    // type; no connection is held between calls.
    db::Database db = db::Database::Open(path_);
    tradeDateType_ = TradeDateType(db);
    db.close();
}

std::vector<EventsRow> SplitsEventsTable::ReadRows() {
    db::Database db = db::Database::Open(path_);
    tradeDateType_ = TradeDateType(db);
    std::vector<EventsRow> rows;
    {
        // The inner block ends the statement before the database is closed below.
        db::Statement select = db.prepare(kSelectRows);
        while (select.step()) rows.push_back(RowOf(select));
    }
    db.close();
    return rows;
}

std::optional<std::vector<EventsRow>> SplitsEventsTable::ReadChanged(const std::vector<EventsRow>& shown) {
    // Must be copied before ReadRows, which overwrites tradeDateType_; taken later, the comparison
    // below would never see a change of type.
    const db::TypeCode typeBefore = tradeDateType_;
    std::vector<EventsRow> read = ReadRows();
    for (const EventsRow& r : shown)
        if (r.isNew()) read.push_back(r);
    // The new rows were appended to both sides of the comparison, so they make no difference as
    // long as they stand last in `shown`. With rows 1, 2 and a new one shown, an unchanged table
    // gives nullopt; if row 2 is gone, the result is row 1 and the new row.
    if (tradeDateType_ == typeBefore && read == shown) return std::nullopt;
    return read;
}

// Has to agree with ShownText: SetCell relies on it to tell a cell merely confirmed from one typed
// anew. A symbol is shown as its own text, and so is a date in a TEXT column, so these go through
// Typed even when unchanged.
bool SplitsEventsTable::Formatted(const db::Value& value, int column) const {
    if (value.isNull() || column == kEventsSymbol) return false;
    if (column == kEventsFactor) return value.isNumber();
    switch (tradeDateType_) {
        case db::TypeCode::Date:
            return !value.isNumber() && DateTime::FromIso(value.text).has_value();
        case db::TypeCode::Text:
            return false;
        default:
            return value.isNumber();
    }
}

// A column outside the three makes at() throw std::out_of_range.
std::string SplitsEventsTable::ShownText(const EventsRow& row, int column) const {
    const db::Value& value = row.values.at(static_cast<size_t>(column));
    if (value.isNull()) return {};
    if (column == kEventsFactor || (column == kEventsTradeDate && tradeDateType_ == db::TypeCode::Double)) {
        // A factor is a single-precision value and is shown with its seven digits (1.1, not
        // 1.10000002384186); a numeric trade date with up to 15.
        const bool factor = column == kEventsFactor;
        const std::optional<double> v =
            value.isNumber() ? std::optional<double>(value.number) : PlainNumber(value.text);
        // A value that is no number, such as a text left in the factor column, falls through and
        // is shown as its own text.
        if (v) return NumberText(factor ? db::ToSingle(*v) : *v, factor ? 7 : 15, regional_);
    }
    if (column == kEventsTradeDate && tradeDateType_ == db::TypeCode::Date && !value.isNumber()) {
        if (const auto d = DateTime::FromIso(value.text)) {
            std::string text = ShortDateText(*d, regional_);
            // The date part of the ISO text, as in "2024-03-05", takes ten characters, so the rest
            // from position 10 is the time.
            if (d->hasTime) text += d->ToIso().substr(10);
            return text;
        }
    }
    return value.asText();
}

// `refusal` is written only when nullopt is returned. Any column other than factor and trade date
// is treated as the symbol, so the caller checks the range first.
std::optional<db::Value> SplitsEventsTable::Typed(const std::string& text, int column, std::string& refusal) const {
    if (column == kEventsFactor) {
        if (const auto v = ParseSplitFactor(text, regional_)) return db::Value::Number(*v);
        refusal = kFactorRefusedText;
        return std::nullopt;
    }
    if (column == kEventsTradeDate) {
        if (auto v = ParseTradeDate(text, tradeDateType_, regional_)) return v;
        refusal = TradeDateRefusedText(text, tradeDateType_);
        return std::nullopt;
    }
    if (auto symbol = ParseSymbol(text)) return db::Value::Text(std::move(*symbol));
    refusal = kSymbolRefusedText;
    return std::nullopt;
}

CellEdit SplitsEventsTable::SetCell(const EventsRow& row, int column, const std::string& text) {
    // Must come first: the array access below has no bounds check of its own.
    if (column < 0 || column >= kEventsColumnCount)
        throw DbError(db::ErrItemNotFound, "Item not found in this collection.");
    const db::Value& old = row.values[static_cast<size_t>(column)];
    // An editor left without typing in an empty cell (of a new row) changes nothing.
    if (old.isNull() && Trimmed(text, " \t\n\r\v\f").empty()) return {CellEdit::Outcome::Ignored, {}, row};
    // A cell confirmed as it shows keeps its value: the text is a rounding of it (seven digits
    // of a factor, fifteen of a numeric date, a date without its midnight time), and stored
    // back it changed the factor or matched no History row any more. A number column holding
    // a text takes it anew.
    if (Formatted(old, column) && text == ShownText(row, column)) return {CellEdit::Outcome::Kept, {}, row};
    std::string refusal;
    const auto typed = Typed(text, column, refusal);
    if (!typed) return {CellEdit::Outcome::Refused, refusal, row};

    // Works on a copy, so that the outcomes which change nothing can hand back the row as it was
    // given.
    EventsRow changed = row;
    changed.values[static_cast<size_t>(column)] = *typed;
    db::Database db = db::Database::Open(path_);
    if (!row.isNew()) {
        if (!StillAsShown(db, row)) return {CellEdit::Outcome::Changed, kEventsChangedText, row};
        // SQL cannot take a column name as a bound parameter, so the name is built into the text;
        // it comes from the fixed list, while the typed value is bound.
        db::Statement update =
            db.prepare("UPDATE SplitsEvents SET " + db::QuoteName(kColumnNames[column]) + " = ? WHERE rowid = ?");
        update.bind(1, *typed);
        update.bind(2, row.rowid);
        update.run();
    } else {
        const auto& v = changed.values;
        // An unfinished new row goes back to the caller with rowid 0 and the cell filled in, and
        // the caller passes it in again with the next cell. Given symbol, date and factor in turn,
        // the first two calls write nothing to the table and the third inserts the row.
        const bool complete =
            !v[kEventsSymbol].asText().empty() && !v[kEventsTradeDate].isNull() && !v[kEventsFactor].isNull();
        if (!complete) return {CellEdit::Outcome::Stored, {}, changed};
        changed.rowid = EventInsert(db).Insert(v[kEventsSymbol].text, v[kEventsTradeDate], v[kEventsFactor].number);
    }
    // The row as the table holds it now (its column types may have converted the value).
    if (auto stored = StoredRow(db, changed.rowid)) changed = std::move(*stored);
    db.close();
    return {CellEdit::Outcome::Stored, {}, changed};
}

// Goes over the rows twice: all are compared with the table before the first is deleted, so a row
// found changed leaves the others in place too.
EventEdit SplitsEventsTable::DeleteRows(const std::vector<EventsRow>& rows) {
    db::Database db = db::Database::Open(path_);
    for (const EventsRow& r : rows)
        if (!r.isNew() && !StillAsShown(db, r)) return {true, kEventsChangedText, 0};
    long deleted = 0;
    {
        db::Statement remove = db.prepare(kDeleteRow);
        for (const EventsRow& r : rows) {
            if (r.isNew()) continue;
            remove.bind(1, r.rowid);
            remove.run();
            deleted += static_cast<long>(db.changes());
        }
    }
    db.close();
    return {false, {}, deleted};
}

// Updates first and inserts only when no row matched, so an event already there is not doubled.
EventEdit SplitsEventsTable::SetEvent(const std::string& symbol, const std::string& dateText,
                                      const std::string& factorText) {
    const auto stock = ParseSymbol(symbol);
    if (!stock) return {true, kSymbolRefusedText, 0};
    db::Database db = db::Database::Open(path_);
    // Read again on this connection before the date is parsed: the date must have the form the
    // column has now to match stored rows.
    tradeDateType_ = TradeDateType(db);
    const auto date = ParseTradeDate(dateText, tradeDateType_, regional_);
    if (!date) return {true, TradeDateRefusedText(dateText, tradeDateType_), 0};
    const auto factor = ParseSplitFactor(factorText, regional_);
    if (!factor) return {true, kFactorRefusedText, 0};
    db.execute(kUpdateEvent, {db::Value::Number(*factor), db::Value::Text(*stock), *date});
    // Read before the insert below can alter the count. SQLite counts the rows an UPDATE matches
    // even when the value was the same already, so giving the same factor twice does not insert a
    // second event.
    long rows = static_cast<long>(db.changes());
    if (rows == 0) {
        EventInsert(db).Insert(*stock, *date, *factor);
        rows = 1;
    }
    // Only reported to the caller: by now the event is stored, whether or not History has the day.
    bool tradingDay = false;
    {
        db::Statement day = db.prepare(kTradingDay);
        day.bind(1, std::string_view(*stock));
        day.bind(2, *date);
        tradingDay = day.step();
    }
    db.close();
    return {false, {}, rows, tradingDay};
}

// Finding no such event is not a refusal: the answer then has refused false and rows 0. History is
// not consulted, so tradingDay keeps its default.
EventEdit SplitsEventsTable::DeleteEvent(const std::string& symbol, const std::string& dateText) {
    const auto stock = ParseSymbol(symbol);
    if (!stock) return {true, kSymbolRefusedText, 0};
    db::Database db = db::Database::Open(path_);
    tradeDateType_ = TradeDateType(db);
    const auto date = ParseTradeDate(dateText, tradeDateType_, regional_);
    if (!date) return {true, TradeDateRefusedText(dateText, tradeDateType_), 0};
    db.execute(kDeleteEvent, {db::Value::Text(*stock), *date});
    const long rows = static_cast<long>(db.changes());
    db.close();
    return {false, {}, rows};
}

EventEdit SetSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                         const std::string& factorText, const RegionalSettings& rs) {
    if (!ParseSymbol(symbol)) return {true, kSymbolRefusedText, 0};
    // The constructor opens and closes the file once to check the table; SetEvent then opens it
    // again for the change.
    return SplitsEventsTable(databasePath, rs).SetEvent(symbol, dateText, factorText);
}

EventEdit DeleteSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                            const RegionalSettings& rs) {
    if (!ParseSymbol(symbol)) return {true, kSymbolRefusedText, 0};
    return SplitsEventsTable(databasePath, rs).DeleteEvent(symbol, dateText);
}

}  // namespace korvalin::splits
