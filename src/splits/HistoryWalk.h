#pragma once
// The walk of the split commands over History: every stock in ascending Symbol order and,
// within a stock, from the newest row to the oldest by a day column (DateNum or TradeDate).
//
// History is written by the import in symbol and day order, so the walk first reads it in
// storage order (a plain scan), keeping one stock's rows at a time and handing them out
// newest first. Only when that order does not hold does it fall back to a sorted query,
// which gives the same rows in the same order (rows of one stock on the same day in any
// order) but sorts the whole table first.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvalin::db {
class Database;
}

namespace korvalin::splits {

// One row as a walk hands it out: its rowid and up to two numeric columns.
struct WalkRow {
    std::int64_t rowid = 0;
    double a = 0.0;
    double b = 0.0;
    bool aNull = false;
    bool bNull = false;
};

struct WalkSpec {
    std::string dayColumn;                  // "DateNum" or "TradeDate": newest first by this column
    std::vector<std::string> valueColumns;  // one or two numeric columns, read into a and b
};

// Called for every row in walk order; newStock is true for the newest row of each stock
// (and for every row whose Symbol is null, since null equals nothing).
using WalkVisitor = std::function<void(const std::string& symbol, bool newStock, const WalkRow& row)>;

enum class WalkMode { StorageOrder, Sorted };

// Walks History in the given mode. In storage order it stops and returns false as soon as
// the rows are not in symbol and day order; the caller then discards what it collected and
// walks again sorted. A sorted walk always returns true.
bool WalkHistory(db::Database& db, const WalkSpec& spec, WalkMode mode, const WalkVisitor& visit);

// A row where a newest-first walk meets a new value of the first value column.
struct ValueChange {
    std::string symbol;
    std::int64_t rowid = 0;
    double value = 0.0;
    double previous = 0.0;  // the value met before it (or the initial value)
};

// Called on the calling thread with the number of rows read since the last call.
using RowsRead = std::function<void(long rows)>;

// The changes of the first value column that the storage-order walk would meet: within each
// stock from the newest row to the oldest, every non-null value that differs from the last
// one met, which is `initial` after the stock's newest row (that row never counts).
//
// Reads History in storage order over `threads` rowid ranges at once, each range on its own
// read-only connection to db's file in a thread of its own, and joins the ranges on the
// calling thread; db's open transaction keeps writers out meanwhile, and must not have
// changed History itself (the other connections see only what is committed). Returns nullopt when
// the rows are not in symbol and day order (the caller then walks sorted). The result is the
// same for every thread count.
std::optional<std::vector<ValueChange>> ValueChangesInStorageOrder(db::Database& db, const WalkSpec& spec,
                                                                   double initial, unsigned threads,
                                                                   const RowsRead& rowsRead);

// The rowids from History's first row to its last: its row count when the rows are numbered
// densely, as the import numbers them; 0 when it is empty. Two look-ups, where COUNT(*)
// reads the whole table.
long HistoryRowidSpan(db::Database& db);

// The threads worth giving a scan of `rows` rows: one per core up to eight, fewer for a
// small table.
unsigned ScanThreads(long rows);

}  // namespace korvalin::splits
