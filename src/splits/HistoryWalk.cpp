#include "splits/HistoryWalk.h"

#include "db/Database.h"
#include "import/HistorySchema.h"

namespace korvalin::splits {

namespace {

// SQLite's order of values: null, then numbers, then texts in byte order.
int CompareSqlValues(const db::Value& x, const db::Value& y) {
    auto rank = [](const db::Value& v) { return v.isNull() ? 0 : v.isNumber() ? 1 : 2; };
    const int rx = rank(x), ry = rank(y);
    if (rx != ry) return rx < ry ? -1 : 1;
    if (rx == 1) return x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
    if (rx == 2) return x.text.compare(y.text) < 0 ? -1 : x.text == y.text ? 0 : 1;
    return 0;
}

std::string SelectList(const WalkSpec& spec) {
    std::string sql = "SELECT rowid, " + db::QuoteName(history::kSymbol) + ", " + db::QuoteName(spec.dayColumn);
    for (const auto& c : spec.valueColumns) sql += ", " + db::QuoteName(c);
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
    db::Statement st = db.prepare(SelectList(spec) + " ORDER BY " + db::QuoteName(history::kSymbol) + " ASC, " +
                                  db::QuoteName(spec.dayColumn) + " DESC");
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

bool WalkStorageOrder(db::Database& db, const WalkSpec& spec, const WalkVisitor& visit) {
    db::Statement st = db.prepare(SelectList(spec) + " ORDER BY rowid");
    std::string symbol;
    db::Value lastDay;
    std::vector<WalkRow> rows;  // the current stock, oldest first
    auto flush = [&] {
        for (size_t i = rows.size(); i-- > 0;) visit(symbol, i + 1 == rows.size(), rows[i]);
        rows.clear();
    };
    while (st.step()) {
        if (st.columnIsNull(1) || st.columnIsNull(2)) return false;
        db::Value day = st.columnValue(2);
        if (rows.empty() || st.columnText(1) != symbol) {
            std::string next = st.columnText(1);
            if (!rows.empty() && next < symbol) return false;
            flush();
            symbol = std::move(next);
        } else if (CompareSqlValues(day, lastDay) < 0) {
            return false;
        }
        lastDay = std::move(day);
        rows.push_back(ReadRow(st, spec.valueColumns.size()));
    }
    flush();
    return true;
}

}  // namespace

bool WalkHistory(db::Database& db, const WalkSpec& spec, WalkMode mode, const WalkVisitor& visit) {
    return mode == WalkMode::Sorted ? WalkSorted(db, spec, visit) : WalkStorageOrder(db, spec, visit);
}

}  // namespace korvalin::splits
