// A long statement stops when the interrupt check says so, raising Interrupted (no failure),
// while the statements that end or undo a transaction run to their end.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "support/TempDir.h"

namespace korvalin::db {
namespace {

using test::TempDir;

// Counts a million rows: millions of engine steps, unless it is stopped.
constexpr const char* kLongCount =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) SELECT COUNT(*) FROM n";
// Rewrites every row: a long write.
constexpr const char* kLongUpdate = "UPDATE T SET v = v + 1";

// Installs a check that asks to stop from its `stopAt`-th ask on (0: never) and counts the asks.
class CheckScope {
public:
    explicit CheckScope(int stopAt) : previous_(SetInterruptCheck(&Ask)) {
        stopAt_ = stopAt;
        asks_ = 0;
    }
    ~CheckScope() { SetInterruptCheck(previous_); }
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;
    static int asks() { return asks_; }

private:
    static bool Ask() {
        const int n = ++asks_;
        return stopAt_ > 0 && n >= stopAt_;
    }
    static inline std::atomic<int> asks_{0};
    static inline int stopAt_ = 0;
    InterruptCheck previous_;
};

class InterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Database db = Database::Create(path);
        db.execute("CREATE TABLE T (v INTEGER)");
        db.execute(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
            "INSERT INTO T SELECT x FROM n");
        db.close();
    }
    // The sum of T's values as the file holds them.
    long long Sum() {
        Database db = Database::Open(path, OpenOptions{.readOnly = true});
        Statement st = db.prepare("SELECT SUM(v) FROM T");
        st.step();
        return st.columnInt(0);
    }
    static constexpr long long kSum = 20000LL * 20001 / 2;

    TempDir dir;
    std::string path = dir.file("Test.mdb");
};

TEST_F(InterruptTest, EveryWayOfRunningAStatementRaisesInterrupted) {
    const std::vector<std::pair<const char*, std::function<void(Database&)>>> ways = {
        {"execute", [](Database& db) { db.execute(kLongCount); }},
        {"execute with parameters",
         [](Database& db) { db.execute(kLongUpdate + std::string(" WHERE v > ?"), {Value::Number(0)}); }},
        {"step", [](Database& db) { db.prepare(kLongCount).step(); }},
        {"query", [](Database& db) { db.query(kLongCount); }},
    };
    for (const auto& [name, run] : ways) {
        SCOPED_TRACE(name);
        const CheckScope stop(3);
        Database db = Database::Open(path);
        EXPECT_THROW(run(db), Interrupted);
        // Stopped at the ask that said so: the engine went no further.
        EXPECT_EQ(CheckScope::asks(), 3);
        db.close();
    }
}

TEST_F(InterruptTest, AStatementNotStoppedRunsToItsEnd) {
    const CheckScope never(0);
    Database db = Database::Open(path);
    Statement st = db.prepare(kLongCount);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 1000000);
    EXPECT_GT(CheckScope::asks(), 100);  // asked all along
}

TEST_F(InterruptTest, AnInterruptedWriteLeavesTheFileAsItWasAndTheCloseSucceeds) {
    {
        const CheckScope stop(5);
        Database db = Database::Open(path);
        db.execute("INSERT INTO T VALUES (1000000)");  // before the stop, in the same transaction
        EXPECT_THROW(db.execute(kLongUpdate), Interrupted);
        EXPECT_NO_THROW(db.close());
    }
    EXPECT_EQ(Sum(), kSum);
}

TEST_F(InterruptTest, UninterruptibleStatementsRunUnderAStandingRequest) {
    {
        const CheckScope always(1);
        Database db = Database::Open(path);
        {
            const Uninterruptible outer(db);
            { const Uninterruptible inner(db); }
            // Still under the outer guard: neither a long write nor its rollback is stopped.
            db.execute("SAVEPOINT Change");
            EXPECT_NO_THROW(db.execute(kLongUpdate));
            EXPECT_NO_THROW(db.execute("ROLLBACK TO Change"));
            EXPECT_EQ(CheckScope::asks(), 0);
        }
        // Past the guard the request stops statements again.
        EXPECT_THROW(db.execute(kLongCount), Interrupted);
        db.close();
    }
    EXPECT_EQ(Sum(), kSum);
}

}  // namespace
}  // namespace korvalin::db
