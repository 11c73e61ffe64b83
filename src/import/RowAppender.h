#pragma once
// Appends rows of values to one table through a prepared statement that inserts many rows
// at a time (far fewer engine round trips than one statement per row). Values are bound
// as they are: numbers as numbers, texts as texts; the caller converts by column type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace korvalin {

class RowAppender {
public:
    // columnCount: the number of columns of the table, filled in their order.
    RowAppender(db::Database& db, const std::string& table, int columnCount, int rowsPerStatement = 64);

    void SetNumber(int column, double v);
    void SetInt(int column, std::int64_t v);
    void SetText(int column, std::string_view text);
    void SetNull(int column);
    // Completes the current row (columns not set are NULL).
    void EndRow();
    // Writes the rows still waiting. Must be called before the appender goes away.
    void Finish();
    std::int64_t rowsWritten() const { return written_; }

private:
    struct Cell {
        enum class Kind { Null, Number, Int, Text } kind = Kind::Null;
        double number = 0;
        std::int64_t integer = 0;
        std::string text;
    };
    Cell& At(int column) { return cells_[static_cast<size_t>(pending_ * columns_ + column)]; }
    void Flush(db::Statement& stmt, int rows);

    db::Database& db_;
    std::string table_;
    int columns_;
    int batch_;
    db::Statement many_;
    std::vector<Cell> cells_;
    int pending_ = 0;
    std::int64_t written_ = 0;
};

}  // namespace korvalin
