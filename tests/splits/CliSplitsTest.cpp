/*
 * Drives the splits commands through RunCli and checks both what they report, by exit status and
 * output, and what they leave in the database. The commands in a test work on one database, so
 * each step builds on the rows and events left by the steps before it, and reordering them changes
 * the expected values. The first test follows events from estimate through set, delete and update
 * to remove; the second checks when an event for an unknown stock is stored.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "SplitsTestSupport.h"
#include "support/CliRunner.h"

namespace korvalin {
namespace {

using test::CliRun;
using test::RunCli;

TEST(CliSplits, EditsEventsAndRunsTheCommandsWithTheirExitStatus) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    // The price falls from 50 to 25 after day 1 while the volume doubles, which the estimation
    // takes as a split with factor 2.
    test::AddStock(rows, "AAA", {50, 25, 25}, {1000, 2000, 2000});
    test::MakeHistoryDb(t.dbPath, rows);
    // The commands below get either this folder or the database path itself; both must lead to the
    // same database.
    const std::string folder = t.dir.path().string();

    EXPECT_EQ(RunCli({"splits", "estimate", folder}).status, 0);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-01|2"}));
    EXPECT_EQ(RunCli({"splits", "set", t.dbPath, "AAA", "1/2/2024", "1.5"}).status, 0);
    // The factor 0 is refused and leaves the stored 1.5 alone, as the coefficients after the
    // update show.
    EXPECT_EQ(RunCli({"splits", "set", t.dbPath, "AAA", "1/2/2024", "0"}).status, 1);
    // A day without a quote of the stock (a weekend; a stock History lacks, forced) is stored
    // for a later import, but said and ended with status 1: the update would pass it over.
    for (const auto& [symbol, date] : {std::pair{"AAA", "1/6/2024"}, std::pair{"BBB", "1/2/2024"}}) {
        std::vector<std::string> args = {"splits", "set", t.dbPath, symbol, date, "2"};
        if (std::string(symbol) == "BBB") args.push_back("--force");
        const CliRun noDay = RunCli(args, true);
        EXPECT_EQ(noDay.status, 1) << symbol << " " << date;
        EXPECT_NE(noDay.out.find(std::string(symbol) + " has no trading day on " + date), std::string::npos)
            << noDay.out;
        // Status 0 proves the event was stored despite the status 1 above. It also clears the
        // event, so the later update sees only the 1.5 of AAA.
        EXPECT_EQ(RunCli({"splits", "delete", folder, symbol, date}).status, 0);
    }
    EXPECT_EQ(RunCli({"splits", "delete", folder, "AAA", "2024-01-01"}).status, 0);
    // The event is already gone, and deleting nothing counts as a failure.
    EXPECT_EQ(RunCli({"splits", "delete", folder, "AAA", "2024-01-01"}).status, 1);
    EXPECT_EQ(RunCli({"splits", "update", folder}).status, 0);
    // The event is dated on the last day before the split, so day 2 and the older day 1 get 1.5,
    // while day 3 does not.
    EXPECT_EQ(test::Coefficients(t.dbPath), (std::vector<std::string>{"AAA 1 1.5", "AAA 2 1.5"}));
    const CliRun list = RunCli({"splits", "list", folder});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("   AAA              1/2/2024        1.5"), std::string::npos) << list.out;
    EXPECT_EQ(RunCli({"splits", "remove", folder}).status, 0);
    EXPECT_TRUE(test::Coefficients(t.dbPath).empty());

    // A missing database is refused, not created; every action names it the same way.
    for (const char* action : {"list", "estimate", "update"}) {
        const CliRun missing = RunCli({"splits", action, t.dir.file("missing.mdb")}, true);
        EXPECT_EQ(missing.status, 1) << action;
        EXPECT_NE(missing.out.find("no History.mdb at"), std::string::npos) << missing.out;
    }
    EXPECT_FALSE(std::filesystem::exists(t.dir.file("missing.mdb")));
    EXPECT_EQ(RunCli({"splits", "frobnicate", folder}).status, 1);
}

// An event of a stock History holds no quote of (a mistyped symbol) is refused with nothing
// written, unless forced; the symbol is compared as the event would store it.
TEST(CliSplits, AnEventOfAStockHistoryLacksIsStoredOnlyWhenForced) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    test::AddStock(rows, "AAA", {50, 50, 50}, {1000, 1000, 1000});
    test::MakeHistoryDb(t.dbPath, rows);
    // The cases run in order on one database, so the events list also holds what earlier cases
    // stored. The lower-case aaa is refused because case counts, while the blanks around AAA are
    // dropped. The option --force may stand before or after the path, but not twice.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string shown;                // in the output
        std::vector<std::string> events;  // SplitsEvents afterwards
    } cases[] = {
        {{"set", t.dbPath, "AAB", "1/2/2024", "2"},
         1,
         "Warning message. AAB is no stock in History; the split event was not stored.\nkorvalin-cli splits set: "
         "--force",
         {}},
        {{"set", t.dbPath, "aaa", "1/2/2024", "2"}, 1, "aaa is no stock in History", {}},
        {{"set", t.dbPath, " AAA ", "1/2/2024", "2"}, 0, "SplitsEvents: ", {"AAA|2024-01-02|2"}},
        {{"set", t.dbPath, "AAB", "1/2/2024", "3", "--force"},
         1,
         "AAB has no trading day on 1/2/2024",
         {"AAA|2024-01-02|2", "AAB|2024-01-02|3"}},
        {{"set", "--force", t.dbPath, "AAB", "1/3/2024", "3", "--force"},
         1,
         "korvalin-cli splits: the option --force is given twice",
         {"AAA|2024-01-02|2", "AAB|2024-01-02|3"}},
        {{"update", "--force", t.dbPath},
         1,
         "korvalin-cli splits: --force goes with splits set",
         {"AAA|2024-01-02|2", "AAB|2024-01-02|3"}},
    };
    for (const auto& c : cases) {
        // The case holds the words after splits, beginning with the action.
        std::vector<std::string> args = {"splits"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = RunCli(args, true);
        EXPECT_EQ(run.status, c.status) << c.shown << run.out;
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
        // Checked after refusals as well, so a command that fails but still writes an event is
        // caught.
        EXPECT_EQ(test::Events(t.dbPath), c.events) << c.shown;
    }
}

}  // namespace
}  // namespace korvalin
