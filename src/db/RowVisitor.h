#pragma once
// A SQL function of the connection that hands its arguments to C++ code inside SQLite's
// virtual machine: `SELECT 1 FROM t WHERE name(a, b) ...` visits every row of a scan
// without handing one row out, which costs about as much again as reading the row.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "db/Database.h"

namespace korvalin::db {

struct VisitorCall;

// One argument of the current call; valid only during the call.
class ArgView {
public:
    StorageClass type() const { return type_; }
    bool isNull() const { return type_ == StorageClass::Null; }
    // As the column readers of Statement give it: a text or a number converted as SQLite does.
    std::int64_t integer() const;
    double number() const;
    // Converts a number in place (ask type() first, which the view has read already).
    std::string_view text() const;

private:
    friend struct VisitorCall;
    void* value_ = nullptr;  // the sqlite3_value
    StorageClass type_ = StorageClass::Null;
};

// Called once for each evaluation of the function; returns false to stop the statement.
using ArgVisitor = std::function<bool(std::span<const ArgView> args)>;

// Registers `name` with `argCount` arguments on the connection for the life of the object.
// The function's value is always 0, so in a WHERE clause it lets no row out.
class RowVisitor {
public:
    RowVisitor(Database& db, std::string name, int argCount, ArgVisitor visit);
    ~RowVisitor();
    RowVisitor(const RowVisitor&) = delete;
    RowVisitor& operator=(const RowVisitor&) = delete;

    // Steps the statement (which calls the function) to its end. Returns false when the
    // visitor stopped it; an exception the visitor threw comes out here.
    bool run(Statement& st);

    struct State;  // defined with the function in RowVisitor.cpp

private:
    Database& db_;
    std::unique_ptr<State> state_;
};

}  // namespace korvalin::db
