#pragma once
// Building the tables of History.mdb from History1: SplitsEvents (empty), TradeDates1
// (stocks per day), TradeDates (market days numbered 1, 2, 3, ...), DaysCount (market days
// per stock) and History (the rows of the stocks with enough market days, ordered by
// stock and day, SplitsCoef 1). The intermediate tables History2 and History3 do not
// remain.
//
// Two ways lead to the same tables: the chain of set statements run on the engine (for a
// user's own History1), and, for a History1 the import has just loaded, the same counting
// done in memory on the rows collected while the lines streamed in, with History written
// in one ordered pass.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/Value.h"
#include "shell/Failures.h"

namespace korvalin {

struct Session;

// The rows of History1 with a positive price and volume, as the import loads them.
class HistoryRowStore {
public:
    // dateType: the declared type of TradeDate in History1 (Date, Double or Text).
    explicit HistoryRowStore(db::TypeCode dateType) : dateType_(dateType) {}

    void Reserve(size_t rows) { rows_.reserve(rows); }
    // Dates as ISO text (DATE) or text (TEXT).
    void Add(std::string_view symbol, std::string_view date, double price, double volume);
    // Dates as numbers (DOUBLE).
    void Add(std::string_view symbol, double date, double price, double volume);

    db::TypeCode dateType() const { return dateType_; }
    size_t rowCount() const { return rows_.size(); }
    // Frees the memory.
    void Clear();

private:
    friend class FastHistoryChain;
    struct Row {
        std::uint32_t symbol;
        std::uint32_t date;
        double price;
        double volume;
    };
    std::uint32_t SymbolId(std::string_view symbol);

    db::TypeCode dateType_;
    std::vector<std::string> symbols_;
    std::unordered_map<std::string, std::uint32_t> symbolIds_;
    std::vector<std::string> textDates_;
    std::unordered_map<std::string, std::uint32_t> textDateIds_;
    std::vector<double> numberDates_;
    std::unordered_map<double, std::uint32_t> numberDateIds_;
    std::vector<Row> rows_;
    std::string lastSymbol_;
    std::uint32_t lastSymbolId_ = 0;
    bool haveLast_ = false;
};

struct HistoryBuildOptions {
    // The user's own database keeps SQLite's rollback journal.
    bool userDatabase = false;
    // The rows collected while History1 was loaded; the statements run on the engine without them.
    HistoryRowStore* rows = nullptr;
    // Shows HistoryDbPath in the main menu before the closing message.
    std::function<void()> showHistoryDbPath;
    // When set, the finished database takes the place of this file (ReplaceDatabase) before
    // the closing message; a build that fails or ends on a type mismatch leaves it as it was.
    std::string replacePath;
};

// Runs guarded: any failure gives the fatal end with the error report at position 31. A
// Price or Volume that is not DOUBLE, or a Symbol that is not TEXT, gives a fatal end with
// its own message (after its log line). Ends with the closing message when it succeeds.
std::optional<FatalEnd> BuildHistoryTables(Session& s, const std::string& databasePath,
                                           const HistoryBuildOptions& options = {});

// The limit written into a statement: a blank and the single-precision value with up to
// seven significant digits (" 22.75"); LimitValue is the number the engine reads from it.
std::string LimitText(float limit);
double LimitValue(float limit);

inline constexpr long kPositionBuildHistory = 31;
inline constexpr long kPositionCreateImportTable = 32;
inline constexpr long kPositionImportTextFile = 33;

inline constexpr const char* kTypeMismatchText =
    "Fatal data type mismatch!  Check control panel date and number format setting, please!  End of program follows!";
inline constexpr const char* kTypeMismatchLog = "Fatal data type mismatch!";
// Names the first row of a user's History1 whose price or volume is stored as a text or blob.
inline constexpr const char* kNotANumberLog = "Price or Volume not a number in History1: ";
// Names the first row of a user's History1 whose DATE trade date is a text not in ISO form.
inline constexpr const char* kNotADateLog = "TradeDate not a date in History1: ";
inline constexpr const char* kSymbolMismatchText =
    "Fatal stock data type mismatch!  You have selected numeric column as stock name! End of program follows!";
inline constexpr const char* kSymbolMismatchLog = "Fatal Symbol data type mismatch!";
inline constexpr const char* kImportDoneText =
    "End of historical data importing!    Do not forget stock splits adjustment!";

}  // namespace korvalin
