#include <gtest/gtest.h>

#include <stdexcept>

#include "db/Database.h"
#include "db/RowVisitor.h"
#include "support/TempDir.h"

namespace korvalin::db {
namespace {

struct VisitorFixture {
    test::TempDir dir;
    Database db = Database::Create(dir.file("t.mdb"));
    VisitorFixture() {
        db.execute("CREATE TABLE t (a, b)");
        db.execute("INSERT INTO t VALUES (7, 'x'), (2.5, NULL), ('12', X'00'), (NULL, 3)");
    }
};

// Every row reaches the visitor with its storage classes and values, none leaves SQLite.
TEST(RowVisitor, SeesEveryRowInsideTheStatement) {
    VisitorFixture f;
    std::vector<std::string> seen;
    RowVisitor visitor(f.db, "Visit", 2, [&](std::span<const ArgView> args) {
        std::string row;
        for (const ArgView& a : args) {
            switch (a.type()) {
                case StorageClass::Integer:
                    row += "int " + std::to_string(a.integer());
                    break;
                case StorageClass::Real:
                    row += "real " + std::to_string(a.number());
                    break;
                case StorageClass::Text:
                    row += "text " + std::string(a.text()) + "=" + std::to_string(a.number());
                    break;
                case StorageClass::Blob:
                    row += "blob " + std::to_string(a.text().size());
                    break;
                case StorageClass::Null:
                    row += "null";
                    break;
            }
            row += ";";
        }
        seen.push_back(row);
        return true;
    });
    Statement st = f.db.prepare("SELECT a FROM t WHERE Visit(a, b) ORDER BY rowid");
    EXPECT_TRUE(visitor.run(st));
    EXPECT_EQ(seen, (std::vector<std::string>{"int 7;text x=0.000000;", "real 2.500000;null;",
                                              "text 12=12.000000;blob 1;", "null;int 3;"}));
    // The function's value lets no row out.
    Statement rows = f.db.prepare("SELECT count(*) FROM t WHERE Visit(a, b)");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.columnInt(0), 0);
}

// A visitor that says stop ends the statement at that row; one that throws has its
// exception come out of run(); a plain SQL fault stays an engine failure.
TEST(RowVisitor, StopsAndFailsTheStatement) {
    VisitorFixture f;
    int calls = 0;
    bool throwAtSecond = false;
    RowVisitor visitor(f.db, "Visit", 1, [&](std::span<const ArgView>) {
        ++calls;
        if (calls == 2 && throwAtSecond) throw std::runtime_error("visitor fault");
        return calls < 2;
    });
    Statement st = f.db.prepare("SELECT 1 FROM t WHERE Visit(a)");
    EXPECT_FALSE(visitor.run(st));
    EXPECT_EQ(calls, 2);

    calls = 0;
    throwAtSecond = true;
    Statement again = f.db.prepare("SELECT 1 FROM t WHERE Visit(a)");
    try {
        visitor.run(again);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "visitor fault");  // the visitor's own, not the engine's failure
    }

    calls = -100;
    Statement bad = f.db.prepare("SELECT 1 FROM t WHERE Visit(a) AND json('{')");
    EXPECT_THROW(visitor.run(bad), DbError);
}

}  // namespace
}  // namespace korvalin::db
