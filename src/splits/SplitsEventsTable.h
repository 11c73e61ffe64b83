#pragma once
// The table SplitsEvents of one History.mdb, the one way into it for the events grid, the
// command line and the estimation. The table has no key: rows are known by their rowid, so
// that a change or a deletion takes the one row meant and not every identical copy. Typed
// input is checked: a trade date is read under the regional settings and stored as its
// column type stores it, a factor must be a positive number (stored in single precision),
// a symbol loses the blanks around it. Refusals are results; engine failures throw.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "db/Value.h"
#include "shell/RegionalSettings.h"

namespace korvalin::splits {

inline constexpr const char* kFactorRefusedText = "The split factor must be a positive number.";
inline constexpr const char* kDateRefusedText = " is not a date.";
inline constexpr const char* kNumberRefusedText = " is not a number.";
inline constexpr const char* kSymbolRefusedText = "The split event needs a stock symbol.";
inline constexpr const char* kEventsChangedText =
    "SplitsEvents was changed meanwhile and has been read again; nothing was changed.";

// The type of the TradeDate column of SplitsEvents in the open database; throws a DbError
// when the table or the column is missing.
db::TypeCode TradeDateType(db::Database& db);

// The stock symbol typed by a user, without the blanks around it (the import trims them off
// every symbol, so an event typed with them would match no row); nullopt when it is empty.
std::optional<std::string> ParseSymbol(const std::string& text);

// The factor typed by a user, rounded to single precision as SplitsEvents stores it;
// nullopt when it is not a positive number.
std::optional<double> ParseSplitFactor(const std::string& text, const RegionalSettings& rs);

// A trade date typed by a user, as a column of the given type stores it: a date as ISO
// text (a midnight time dropped), a number for DOUBLE, the text without the blanks around
// it for TEXT. nullopt when it does not read (or is empty).
std::optional<db::Value> ParseTradeDate(const std::string& text, db::TypeCode columnType, const RegionalSettings& rs);
// The message for a trade date that does not read as the column's type.
std::string TradeDateRefusedText(const std::string& text, db::TypeCode columnType);

// The one statement that adds an event to SplitsEvents, prepared once on an open database
// (the estimation inserts all its events through one).
class EventInsert {
public:
    explicit EventInsert(db::Database& db);
    // Inserts one event and returns its rowid.
    std::int64_t Insert(std::string_view symbol, const db::Value& tradeDate, double factor);

private:
    db::Database* db_;
    db::Statement insert_;
};

// The columns of a row, in the order the grid shows them.
enum EventsColumn : int { kEventsSymbol = 0, kEventsTradeDate = 1, kEventsFactor = 2 };
inline constexpr int kEventsColumnCount = 3;

// One row of SplitsEvents as read: Symbol, TradeDate, SplitsCoef.
struct EventsRow {
    std::int64_t rowid = 0;  // 0: a new row, not in the table yet
    std::array<db::Value, kEventsColumnCount> values;
    bool isNew() const { return rowid == 0; }
    friend bool operator==(const EventsRow&, const EventsRow&) = default;
};

// The answer to one typed cell.
struct CellEdit {
    enum class Outcome {
        Ignored,  // an empty cell left empty: nothing changes, nothing is said
        Kept,     // confirmed with the text it shows: the value stays as it is
        Stored,   // `row` is the row now (a new row reaches the table once it is complete)
        Refused,  // `message` says why; nothing changes
        Changed,  // the row is no longer as shown (kEventsChangedText); nothing changes
    };
    Outcome outcome = Outcome::Ignored;
    std::string message;
    EventsRow row;
};

// The answer to a stock-and-day edit or a deletion.
struct EventEdit {
    bool refused = false;
    std::string message;  // why it was refused
    long rows = 0;        // rows inserted, changed or deleted
    // Set only: false when History holds no row of the stock on that day, so that the
    // update passes the event over (it is stored all the same: a re-import may bring the day).
    bool tradingDay = true;
};

class SplitsEventsTable {
public:
    // Opens SplitsEvents of the database at the path and reads the declared type of its
    // TradeDate; throws a DbError when the file is missing, is no database or has no table.
    SplitsEventsTable(std::string databasePath, RegionalSettings regional);

    const std::string& path() const { return path_; }
    db::TypeCode tradeDateType() const { return tradeDateType_; }

    // Every row in rowid order (the TradeDate type read again: a new import may change it).
    std::vector<EventsRow> ReadRows();
    // The rows read again, with the new row of `shown` kept at the end; nullopt when the
    // table holds just the rows shown, in the same TradeDate type (the grid then keeps its
    // selection and current cell).
    std::optional<std::vector<EventsRow>> ReadChanged(const std::vector<EventsRow>& shown);

    // The text shown for a cell: a factor with up to seven significant digits, a numeric
    // trade date with up to fifteen, a date in the short date form (a time other than
    // midnight after it), any other value as it is.
    std::string ShownText(const EventsRow& row, int column) const;

    // Sets one cell of a row as shown from typed text. A stored row is changed by its rowid,
    // and only while it still holds the values shown; a new row is inserted once its symbol,
    // trade date and factor are all given.
    CellEdit SetCell(const EventsRow& row, int column, const std::string& text);
    // Deletes the stored rows given (new rows are only dropped), all or, when one of them no
    // longer holds the values shown, none (then `refused` with kEventsChangedText).
    EventEdit DeleteRows(const std::vector<EventsRow>& rows);

    // Gives the stock's event on that day the factor: changes the rows with this symbol and
    // day, or inserts one when there is none.
    EventEdit SetEvent(const std::string& symbol, const std::string& dateText, const std::string& factorText);
    // Deletes the stock's events on that day.
    EventEdit DeleteEvent(const std::string& symbol, const std::string& dateText);

private:
    // True when the value is shown formatted (and so perhaps rounded), not as its own text.
    bool Formatted(const db::Value& value, int column) const;
    std::optional<db::Value> Typed(const std::string& text, int column, std::string& refusal) const;

    std::string path_;
    RegionalSettings regional_;
    db::TypeCode tradeDateType_ = db::TypeCode::Date;
};

// SplitsEventsTable(databasePath, rs).SetEvent(...), an empty symbol refused before the
// file is opened.
EventEdit SetSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                         const std::string& factorText, const RegionalSettings& rs);
// SplitsEventsTable(databasePath, rs).DeleteEvent(...), an empty symbol refused first.
EventEdit DeleteSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                            const RegionalSettings& rs);

}  // namespace korvalin::splits
