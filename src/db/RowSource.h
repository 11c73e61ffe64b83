#pragma once
// A read-only table of the connection over rows the program holds in memory, so that one
// INSERT ... SELECT moves millions of them into a table: binding each value of each row
// would cost more than the B-tree work itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Value.h"

namespace korvalin::db {

class Database;

// The one cell of the current row a statement asks for; the reader gives it one value.
struct CellAccess;
class Cell {
public:
    void set(std::int64_t v);
    void set(double v);
    void set(std::string_view text);  // copied
    void setNull();

private:
    friend struct CellAccess;
    explicit Cell(void* context) : context_(context) {}
    void* context_;  // the statement's result slot
};

// One column of a row source: its name and the declared type it reports (the values are
// as the reader gives them; the target table's columns convert them on insert).
struct RowSourceColumn {
    std::string name;
    TypeCode type;
};

// Gives the value of `column` (0-based) of `row` (0 .. rowCount - 1). An exception it
// throws fails the statement that reads the source (SQLite's C frames cannot pass it on).
using CellReader = std::function<void(std::size_t row, int column, Cell& cell)>;

// Registers `name` as a table of `columns` with `rowCount` rows for the life of the object;
// SELECT ... FROM name reads them in row order through `reader`. The rows (whatever the
// reader reads) and the Database object must stay unchanged meanwhile; one source of a
// name at a time.
class RowSource {
public:
    RowSource(Database& db, std::string name, std::vector<RowSourceColumn> columns, std::size_t rowCount,
              CellReader reader);
    ~RowSource();
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    const std::string& name() const;

    struct State;  // defined with the module in RowSource.cpp

private:
    Database& db_;
    std::unique_ptr<State> state_;
};

}  // namespace korvalin::db
