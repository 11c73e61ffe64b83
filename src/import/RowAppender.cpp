/*
 * Gathers rows cell by cell in memory and inserts them many at a time through one prepared
 * statement. EndRow counts a row and flushes when the batch is full; Finish writes a last, partly
 * filled batch with a shorter statement.
 */
#include "import/RowAppender.h"

#include <algorithm>

namespace korvalin {

namespace {
// Two columns and three rows give the groups (?,?),(?,?),(?,?). No column names are listed, so the
// values must match the table's columns in number and order.
std::string InsertText(const std::string& table, int columns, int rows) {
    std::string one = "(";
    for (int c = 0; c < columns; ++c) one += c ? ",?" : "?";
    one += ")";
    std::string sql = "INSERT INTO " + db::QuoteName(table) + " VALUES ";
    for (int r = 0; r < rows; ++r) {
        if (r) sql += ",";
        sql += one;
    }
    return sql;
}
}  // namespace

// A batch size of zero or less becomes 1.
RowAppender::RowAppender(db::Database& db, const std::string& table, int columnCount, int rowsPerStatement)
    : db_(db), table_(table), columns_(columnCount), batch_(std::max(1, rowsPerStatement)) {
    many_ = db.prepare(InsertText(table, columns_, batch_));
    cells_.resize(static_cast<size_t>(columns_ * batch_));
}

void RowAppender::SetNumber(int column, double v) {
    Cell& c = At(column);
    c.kind = Cell::Kind::Number;
    c.number = v;
}

void RowAppender::SetInt(int column, std::int64_t v) {
    Cell& c = At(column);
    c.kind = Cell::Kind::Int;
    c.integer = v;
}

void RowAppender::SetText(int column, std::string_view text) {
    Cell& c = At(column);
    c.kind = Cell::Kind::Text;
    c.text.assign(text);
}

void RowAppender::SetNull(int column) { At(column).kind = Cell::Kind::Null; }

void RowAppender::EndRow() {
    if (++pending_ < batch_) {
        for (int c = 0; c < columns_; ++c) At(c).kind = Cell::Kind::Null;
        return;
    }
    Flush(many_, batch_);
}

void RowAppender::Finish() {
    // Without this, an INSERT with no value groups would be prepared.
    if (pending_ == 0) return;
    db::Statement rest = db_.prepare(InsertText(table_, columns_, pending_));
    Flush(rest, pending_);
}

void RowAppender::Flush(db::Statement& stmt, int rows) {
    for (int i = 0; i < rows * columns_; ++i) {
        // Cells lie row after row and parameters count from 1: with 3 columns, the second row
        // starts at cell 3, parameter 4.
        const Cell& c = cells_[static_cast<size_t>(i)];
        switch (c.kind) {
            case Cell::Kind::Null: stmt.bindNull(i + 1); break;
            case Cell::Kind::Number: stmt.bind(i + 1, c.number); break;
            case Cell::Kind::Int: stmt.bind(i + 1, c.integer); break;
            case Cell::Kind::Text: stmt.bindStatic(i + 1, c.text); break;
        }
    }
    stmt.run();
    written_ += rows;
    pending_ = 0;
    // Columns not set in a later row are therefore written as null, not with an old value.
    for (auto& c : cells_) c.kind = Cell::Kind::Null;
}

}  // namespace korvalin
