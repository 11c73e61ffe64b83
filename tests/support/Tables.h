#pragma once
// Readers of a database's tables for the checks of the tests: every value as text, numbers
// in their SQL text form ("12.5", "3"), null as "NULL".
#include <string>
#include <vector>

#include "db/Value.h"

namespace korvalin::test {

using Table = std::vector<std::vector<std::string>>;

// Every row of a query, each field as text, in the order the query gives them.
Table Rows(const std::string& dbPath, const std::string& sql, const std::vector<db::Value>& params = {});
// "Name TYPE" of each column of a table, in order, the type as the type word it maps to
// (DATE, DOUBLE, SINGLE, SHORT, INTEGER, TEXT).
std::vector<std::string> Columns(const std::string& dbPath, const std::string& table);
// "Name Type" of each column of a table, in order, the type word as declared (letter case included).
std::vector<std::string> DeclaredColumns(const std::string& dbPath, const std::string& table);
// The names of the tables of a database, in name order.
std::vector<std::string> Tables(const std::string& dbPath);

}  // namespace korvalin::test
