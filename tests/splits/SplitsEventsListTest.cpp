// Split events to and from a SYMBOL,DATE,FACTOR list: a written list reads back as the same
// table, every line is checked before anything is written, and a refused line is named by
// its number and reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SplitsTestSupport.h"
#include "db/Database.h"
#include "db/Error.h"
#include "splits/SplitsEventsList.h"
#include "splits/SplitsEventsTable.h"
#include "support/CliRunner.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using splits::SplitsEventsTable;
using test::CliRun;
using test::RunCli;

// The lines of an output that begin with "Line ", in order.
std::vector<std::string> LineRefusals(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.starts_with("Line ")) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A history of AAA (days 1..5), BBB (days 1..3) and "C,D" (days 1..5), a symbol that needs
// quotes in a list.
struct ListSession : test::SplitsTestSession {
    explicit ListSession(db::TypeCode type = db::TypeCode::Date) : type(type) {
        std::vector<test::QuoteRow> rows;
        test::AddStock(rows, "AAA", {10, 11, 12, 13, 14}, {100, 100, 100, 100, 100}, type);
        test::AddStock(rows, "BBB", {20, 21, 22}, {50, 50, 50}, type);
        test::AddStock(rows, "C,D", {5, 5, 5, 5, 5}, {10, 10, 10, 10, 10}, type);
        test::MakeHistoryDb(dbPath, rows, type);
    }
    std::vector<splits::EventsRow> Rows(const std::string& path) const {
        return SplitsEventsTable(path, RegionalSettings{}).ReadRows();
    }
    // A copy of the history in a folder of its own, its SplitsEvents emptied.
    std::string FreshCopy(const std::string& folder) const {
        fs::create_directories(dir.file(folder));
        const std::string copy = dir.file(folder + "/History.mdb");
        fs::copy_file(dbPath, copy);
        db::Database db = db::Database::Open(copy);
        db.execute("DELETE FROM SplitsEvents");
        db.close();
        return copy;
    }
    db::TypeCode type;
};

TEST(SplitsEventsList, AnExportedListImportedIntoAFreshCopyGivesTheSameTable) {
    for (const db::TypeCode type : {db::TypeCode::Date, db::TypeCode::Double, db::TypeCode::Text}) {
        SCOPED_TRACE(static_cast<int>(type));
        ListSession t(type);
        SplitsEventsTable table(t.dbPath, RegionalSettings{});
        // Factors whose single-precision values have no short decimal form, in no sorted order.
        for (const auto& [symbol, day, factor] :
             {std::tuple{"BBB", 2, "2"}, std::tuple{"AAA", 4, "1.1"}, std::tuple{"C,D", 3, "0.3333333"},
              std::tuple{"AAA", 2, "1e-3"}, std::tuple{"AAA", 5, "16777217"}})
            ASSERT_FALSE(table.SetEvent(symbol, test::DayText(day, type), factor).refused);
        const auto before = t.Rows(t.dbPath);
        ASSERT_EQ(before.size(), 5u);

        const std::string list = t.dir.file("events.csv");
        const CliRun exported = RunCli({"splits", "export", t.dbPath, list}, true);
        ASSERT_EQ(exported.status, 0) << exported.out;
        EXPECT_NE(exported.out.find("5 events exported"), std::string::npos) << exported.out;
        const std::string bytes = test::ReadAll(list);
        EXPECT_TRUE(bytes.starts_with("SYMBOL,DATE,FACTOR\r\n")) << bytes;
        EXPECT_NE(bytes.find("\"C,D\","), std::string::npos) << bytes;
        // Without a file the same list goes to standard output.
        EXPECT_EQ(RunCli({"splits", "export", t.dbPath}).out, bytes);

        const std::string copy = t.FreshCopy("copy");
        const CliRun imported = RunCli({"splits", "import", copy, list}, true);
        EXPECT_EQ(imported.status, 0) << imported.out;
        EXPECT_EQ(t.Rows(copy), before) << bytes;
        // Read under a decimal-comma locale too: the written list has points, which such a
        // locale reads as thousands separators.
        const std::string comma = t.FreshCopy("copy-de");
        const auto read = splits::ImportSplitsEventsList(comma, list, *RegionalSettings::Named("de_DE"), false);
        EXPECT_TRUE(read.refused.empty());
        EXPECT_EQ(t.Rows(comma), before) << bytes;
    }
}

TEST(SplitsEventsList, EveryRefusedLineIsNamedAndNothingIsWrittenUnlessSkipped) {
    ListSession t;
    ASSERT_FALSE(SplitsEventsTable(t.dbPath, RegionalSettings{}).SetEvent("BBB", "2024-01-02", "2").refused);
    const std::vector<std::string> eventsBefore = test::Events(t.dbPath);

    struct Case {
        std::string line;
        std::string reason;  // empty: a good line
    };
    const std::vector<Case> cases = {
        {"AAA,2024-01-02,2", ""},
        {"AAA,2024-01-03", splits::kListFieldsText},
        {"AAA,2024-01-03,2,5", splits::kListFieldsText},  // a decimal comma in a comma-separated list
        {" ,2024-01-03,2", splits::kSymbolRefusedText},
        {" ,2024-01-03,\"2\r\n\"", splits::kSymbolRefusedText},  // a quoted line break: the next line is 2 on
        {"AAA,2024-13-03,2", "'2024-13-03' is not a date."},
        {"AAA,2024-01-03,0", splits::kFactorRefusedText},
        {"AAA,2024-01-03,-2", splits::kFactorRefusedText},
        {"AAA,2024-01-03,two", splits::kFactorRefusedText},
        {"ZZZ,2024-01-03,2", splits::UnknownStockText("ZZZ")},
        {"BBB,2024-01-05,2", splits::NoTradingDayOfStockText("BBB", "2024-01-05")},  // a day of the others only
        {"AAA,2024-01-06,2", splits::NoTradingDayOfStockText("AAA", "2024-01-06")},
        {"AAA,1/2/2024,3", splits::RepeatedEventText("AAA", "1/2/2024", 3)},  // the day of line 3, written otherwise
        {"BBB,2024-01-02,3", splits::EventInTableText("BBB", "2024-01-02")},
        {"\"C,D\",2024-01-04,1.5", ""},
        {"\"AAA,2024-01-04,2", splits::kListQuoteText},  // the open quote would take any line after it
    };
    // The header on line 1, a blank line 2 (counted, passed over), CR LF line ends.
    std::string text = "Symbol,Date,Factor\r\n\r\n";
    std::vector<std::string> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        const long line = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
        text += cases[i].line + "\r\n";
        if (!cases[i].reason.empty()) expected.push_back("Line " + std::to_string(line) + ": " + cases[i].reason);
    }
    const std::string list = t.dir.write("list.csv", text);

    const CliRun refused = RunCli({"splits", "import", t.dbPath, list}, true);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_EQ(LineRefusals(refused.out), expected) << refused.out;
    EXPECT_NE(refused.out.find("14 lines of the list refused; nothing was written to SplitsEvents."), std::string::npos)
        << refused.out;
    EXPECT_EQ(test::Events(t.dbPath), eventsBefore);

    const CliRun skipped = RunCli({"splits", "import", "--skip-bad", t.dbPath, list}, true);
    EXPECT_EQ(skipped.status, 1) << skipped.out;
    EXPECT_EQ(LineRefusals(skipped.out), expected) << skipped.out;
    EXPECT_NE(skipped.out.find("SplitsEvents: 2 events imported"), std::string::npos) << skipped.out;
    EXPECT_EQ(test::Events(t.dbPath),
              (std::vector<std::string>{"BBB|2024-01-02|2", "AAA|2024-01-02|2", "C,D|2024-01-04|1.5"}));
}

TEST(SplitsEventsList, TheSeparatorDecidesHowNumbersRead) {
    struct Case {
        const char* locale;
        const char* text;
        std::string event;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"C", "AAA,2024-01-02,1.125\n", "AAA|2024-01-02|1.125"},
        // A comma-separated list has point decimals whatever the locale ("1.125" is 1125 there).
        {"de_DE", "AAA,2024-01-02,1.125\n", "AAA|2024-01-02|1.125"},
        {"de_DE", "AAA,02.01.2024,2\n", "AAA|2024-01-02|2"},  // dates follow the locale
        {"de_DE", "SYMBOL;DATE;FACTOR\nAAA;02.01.2024;1,5\n", "AAA|2024-01-02|1.5"},
        {"en_US", "AAA;1/2/2024;1.5\n", "AAA|2024-01-02|1.5"},
        {"de_DE", "AAA;2024-01-02;1.5\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        ListSession t;
        const std::string list = t.dir.write("list.csv", c.text);
        const auto read = splits::ImportSplitsEventsList(t.dbPath, list, *RegionalSettings::Named(c.locale), false);
        EXPECT_EQ(read.refused.size(), c.event.empty() ? 1u : 0u);
        EXPECT_EQ(test::Events(t.dbPath), c.event.empty() ? std::vector<std::string>{} : std::vector{c.event});
    }
}

TEST(SplitsEventsList, AFailureWhileWritingLeavesTheTableAsItWas) {
    ListSession t;
    {
        // The engine refuses the second event of the list as it is written.
        db::Database db = db::Database::Open(t.dbPath);
        db.execute(
            "CREATE TRIGGER Refuse BEFORE INSERT ON SplitsEvents WHEN NEW.Symbol = 'BBB' "
            "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        db.close();
    }
    const std::string list = t.dir.write("list.csv", "AAA,2024-01-02,2\nBBB,2024-01-02,2\n");
    EXPECT_THROW(splits::ImportSplitsEventsList(t.dbPath, list, RegionalSettings{}, false), DbError);
    EXPECT_TRUE(test::Events(t.dbPath).empty());
    EXPECT_THROW(splits::ImportSplitsEventsList(t.dbPath, t.dir.file("missing.csv"), RegionalSettings{}, false),
                 FileError);
}

TEST(SplitsEventsList, TheListIsNeverWrittenOverTheHistory) {
    ListSession t;
    const std::string before = test::ReadAll(t.dbPath);
    const CliRun run = RunCli({"splits", "export", t.dir.path().string(), t.dbPath}, true);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("The list cannot be written over the history database."), std::string::npos) << run.out;
    EXPECT_EQ(test::ReadAll(t.dbPath), before);
    // The arguments of the two actions.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"splits", "import", t.dbPath},
                                                 {"splits", "export", t.dbPath, "--skip-bad"},
                                                 {"splits", "import", t.dbPath, "a.csv", "b.csv"}})
        EXPECT_EQ(RunCli(args).status, 1) << args[1] << ' ' << args.back();
}

}  // namespace
}  // namespace korvalin
