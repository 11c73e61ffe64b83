/*
 * Turns what a database holds into plain strings, so that a test can compare whole tables with one
 * equality check. Rows, Columns and DeclaredColumns each open the database by path and let the
 * local handle go at return, so no open database passes to the caller. Tables is a query through
 * Rows.
 */
#include "support/Tables.h"

#include "db/Database.h"

namespace korvalin::test {

Table Rows(const std::string& dbPath, const std::string& sql, const std::vector<db::Value>& params) {
    db::Database db = db::Database::Open(dbPath);
    Table out;
    for (db::Result r = db.query(sql, params); !r.eof(); r.moveNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < r.fieldCount(); ++i) {
            const db::Value v = r.field(i);
            // The null test comes first, so a null field is told from a text without characters.
            row.push_back(v.isNull() ? "NULL" : v.asText());
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<std::string> Columns(const std::string& dbPath, const std::string& table) {
    db::Database db = db::Database::Open(dbPath);
    std::vector<std::string> out;
    for (const auto& c : db.columns(table)) out.push_back(c.name + " " + db::DeclaredTypeOf(c.type));
    return out;
}

std::vector<std::string> DeclaredColumns(const std::string& dbPath, const std::string& table) {
    db::Database db = db::Database::Open(dbPath);
    std::vector<std::string> out;
    for (const auto& c : db.columns(table)) out.push_back(c.name + " " + c.declaredType);
    return out;
}

std::vector<std::string> Tables(const std::string& dbPath) {
    std::vector<std::string> out;
    // The single selected column is why r[0] exists in each row.
    for (const auto& r : Rows(dbPath, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
        out.push_back(r[0]);
    return out;
}

}  // namespace korvalin::test
