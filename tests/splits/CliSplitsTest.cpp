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
    test::AddStock(rows, "AAA", {50, 25, 25}, {1000, 2000, 2000});
    test::MakeHistoryDb(t.dbPath, rows);
    const std::string folder = t.dir.path().string();

    EXPECT_EQ(RunCli({"splits", "estimate", folder}).status, 0);
    EXPECT_EQ(test::Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-01|2"}));
    EXPECT_EQ(RunCli({"splits", "set", t.dbPath, "AAA", "1/2/2024", "1.5"}).status, 0);
    EXPECT_EQ(RunCli({"splits", "set", t.dbPath, "AAA", "1/2/2024", "0"}).status, 1);
    // A day without a quote of the stock (a weekend, another stock's day) is stored for a later
    // import, but said and ended with status 1: the update would pass it over.
    for (const auto& [symbol, date] : {std::pair{"AAA", "1/6/2024"}, std::pair{"BBB", "1/2/2024"}}) {
        const CliRun noDay = RunCli({"splits", "set", t.dbPath, symbol, date, "2"}, true);
        EXPECT_EQ(noDay.status, 1) << symbol << " " << date;
        EXPECT_NE(noDay.out.find(std::string(symbol) + " has no trading day on " + date), std::string::npos)
            << noDay.out;
        EXPECT_EQ(RunCli({"splits", "delete", folder, symbol, date}).status, 0);
    }
    EXPECT_EQ(RunCli({"splits", "delete", folder, "AAA", "2024-01-01"}).status, 0);
    EXPECT_EQ(RunCli({"splits", "delete", folder, "AAA", "2024-01-01"}).status, 1);
    EXPECT_EQ(RunCli({"splits", "update", folder}).status, 0);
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

}  // namespace
}  // namespace korvalin
