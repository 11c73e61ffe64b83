#include "splits/HistoryWalk.h"

#include <string_view>

#include "db/Database.h"
#include "history/HistorySchema.h"

namespace korvalin::splits {

namespace {

// A column named with its table: SQLite takes an unknown bare "Name" for the text 'Name',
// so a History without one of the columns would be walked as if every value were 0.
std::string Column(const std::string& name) { return db::QuoteName(history::kHistory) + "." + db::QuoteName(name); }

std::string SelectList(const WalkSpec& spec) {
    std::string sql = "SELECT rowid, " + Column(history::kSymbol) + ", " + Column(spec.dayColumn);
    for (const auto& c : spec.valueColumns) sql += ", " + Column(c);
    return sql + " FROM " + db::QuoteName(history::kHistory);
}

WalkRow ReadRow(const db::Statement& st, size_t valueCount) {
    WalkRow row;
    row.rowid = st.columnInt(0);
    if (valueCount > 0) {
        row.aNull = st.columnIsNull(3);
        row.a = row.aNull ? 0.0 : st.columnDouble(3);
    }
    if (valueCount > 1) {
        row.bNull = st.columnIsNull(4);
        row.b = row.bNull ? 0.0 : st.columnDouble(4);
    }
    return row;
}

bool WalkSorted(db::Database& db, const WalkSpec& spec, const WalkVisitor& visit) {
    db::Statement st =
        db.prepare(SelectList(spec) + " ORDER BY " + Column(history::kSymbol) + " ASC, " + Column(spec.dayColumn) + " DESC");
    std::string previous;
    bool first = true;
    while (st.step()) {
        const bool symbolNull = st.columnIsNull(1);
        std::string symbol = st.columnText(1);
        const bool newStock = first || symbolNull || symbol != previous;
        first = false;
        visit(symbol, newStock, ReadRow(st, spec.valueColumns.size()));
        previous = std::move(symbol);
    }
    return true;
}

// The day column's value as SQLite orders it: storage class (1 number, 2 text), then value.
struct DayKey {
    int rank = 0;
    double number = 0.0;
    std::string text;
};

bool WalkStorageOrder(db::Database& db, const WalkSpec& spec, const WalkVisitor& visit) {
    // This scan reads every row of History, so it compares the symbol and the day in place
    // (text views of the row) instead of copying them into values.
    db::Statement st = db.prepare(SelectList(spec) + " ORDER BY rowid");
    const size_t valueCount = spec.valueColumns.size();

    std::string symbol;
    DayKey last;
    std::vector<WalkRow> rows;  // the current stock, oldest first
    auto flush = [&] {
        for (size_t i = rows.size(); i-- > 0;) visit(symbol, i + 1 == rows.size(), rows[i]);
        rows.clear();
    };
    while (st.step()) {
        // The storage classes first: reading a column as text converts a number in place.
        const db::StorageClass symbolClass = st.columnStorageClass(1), dayClass = st.columnStorageClass(2);
        if (symbolClass == db::StorageClass::Null || dayClass == db::StorageClass::Null ||
            dayClass == db::StorageClass::Blob)
            return false;
        const std::string_view current = st.columnTextView(1);
        DayKey day;
        day.rank = dayClass == db::StorageClass::Text ? 2 : 1;
        bool newStock = rows.empty() || current != symbol;
        if (newStock && !rows.empty() && current < std::string_view(symbol)) return false;
        if (day.rank == 1) {
            day.number = st.columnDouble(2);
        }
        if (!newStock) {
            // Within a stock the day must not go back.
            if (day.rank < last.rank) return false;
            if (day.rank == last.rank) {
                if (day.rank == 1 ? day.number < last.number : st.columnTextView(2) < last.text) return false;
            }
        } else {
            flush();
            symbol.assign(current);
        }
        last.rank = day.rank;
        last.number = day.number;
        if (day.rank == 2) last.text.assign(st.columnTextView(2));
        rows.push_back(ReadRow(st, valueCount));
    }
    flush();
    return true;
}

}  // namespace

bool WalkHistory(db::Database& db, const WalkSpec& spec, WalkMode mode, const WalkVisitor& visit) {
    return mode == WalkMode::Sorted ? WalkSorted(db, spec, visit) : WalkStorageOrder(db, spec, visit);
}

}  // namespace korvalin::splits
