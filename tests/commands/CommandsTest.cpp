#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/AnalysisCommands.h"
#include "commands/ImportCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/SplitsCommands.h"
#include "db/Database.h"
#include "import/HistoryTables.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin {
namespace {

using test::ScriptedUserInterface;
using test::TempDir;

// A session in a fresh program folder, with a History.mdb of the rows selected in a data folder.
struct CommandSession : test::TestSession {
    explicit CommandSession(const std::vector<test::QuoteRow>& rows = {}) : TestSession(test::StartLog::Yes) {
        if (rows.empty()) return;
        std::filesystem::create_directories(dir.file("data"));
        test::MakeHistoryDb(dir.file("data/History.mdb"), rows);
        EXPECT_TRUE(commands::SelectHistoryDatabase(s, dir.file("data")).refused());  // a folder is no file
        EXPECT_TRUE(commands::SelectHistoryDatabase(s, dir.file("data/History.mdb")).done());
    }
};

// Rows of one stock on `days` consecutive days from 2024-01-01, the price given per day.
std::vector<test::QuoteRow> Days(const std::string& symbol, int days, double price = 10.0) {
    std::vector<test::QuoteRow> rows;
    for (int d = 1; d <= days; ++d) rows.push_back({symbol, test::DayIso(d), price > 0 ? price + d * 0.25 : 0.0, 1000.0 + d});
    return rows;
}

TEST(MainMenuChecks, WarningsBeforeASelection) {
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    const std::pair<commands::Outcome, const char*> before[] = {
        {commands::CheckImportSelected(s), "Select historical file(s) for importing first!"},
        {commands::CheckHistoryForAnalysis(s), "Select historical database for market analysis first!"},
        {commands::CheckHistorySelected(s), "Select historical database for stock market analysis first!"},
    };
    for (const auto& [outcome, text] : before) {
        EXPECT_TRUE(outcome.refused()) << text;
        EXPECT_EQ(outcome.warning, text);
    }
    s.ImportPath = "/data/a.txt";
    s.HistoryDbFile = "History.mdb";
    EXPECT_TRUE(commands::CheckImportSelected(s).done());
    EXPECT_TRUE(commands::CheckHistoryForAnalysis(s).done());
    EXPECT_TRUE(commands::CheckHistorySelected(s).done());
    EXPECT_TRUE(ui.messages.empty());  // a command shows nothing itself
}

TEST(MainMenuChecks, FewerTradingDaysThanTheMinimumAreRefused) {
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    const commands::Outcome four = commands::CheckTradingDays(s, 3, 6);
    EXPECT_TRUE(four.refused());
    EXPECT_EQ(four.warning, "Not enough trading days in the History.mdb (at least  5)");
    EXPECT_TRUE(commands::CheckTradingDays(s, 3, 7).done());  // 5 days
}

// The preparation refuses an empty history and one too short with their warnings, and
// hands the calendar of a history long enough.
TEST(AnalysisCommand, PreparationRefusesAnEmptyOrShortHistory) {
    {
        CommandSession t;
        EXPECT_EQ(commands::PrepareAnalysis(t.s).warning, kW2Text);
    }
    {
        CommandSession t(Days("AAA", 4));
        const auto p = commands::PrepareAnalysis(t.s);
        EXPECT_TRUE(p.refused());
        EXPECT_EQ(p.warning, NotEnoughTradingDaysText(5));
    }
    {
        CommandSession t(Days("AAA", 5));
        const auto p = commands::PrepareAnalysis(t.s);
        EXPECT_TRUE(p.done()) << p.warning;
        EXPECT_EQ(p.calendar.upperDateNum, 5);
        EXPECT_EQ(p.calendar.HistorySymbolCount, 1);
    }
    {
        CommandSession t(Days("AAA", 5));
        db::Database db = db::Database::Open(t.s.HistoryDbPath);
        db.execute("DELETE FROM History");
        db.close();
        const auto p = commands::PrepareAnalysis(t.s);
        EXPECT_TRUE(p.refused());
        EXPECT_EQ(p.warning, kEmptyHistoryText);
    }
    EXPECT_TRUE(ScriptedUserInterface().messages.empty());
}

// A failure in the run is its fatal end: the error handler's report at the step's
// position, the log closed without its end line, nothing shown by the command itself.
TEST(AnalysisCommand, AFailureOfTheRunIsAFatalEnd) {
    auto rows = Days("AAA", 6);
    for (const auto& r : Days("ZERO", 6, 0)) rows.push_back(r);  // Q2 = 0: Q3 divides by zero
    CommandSession t(rows);
    ASSERT_TRUE(commands::PrepareAnalysis(t.s).done());
    ProcessingParameters parameters(t.s);
    parameters.SetProfitDemo();
    bool started = false;
    const auto run = commands::RunAnalysis(t.s, {parameters, {}, nullptr, [&] { started = true; }});
    EXPECT_TRUE(started);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.fatal->position, 9);
    EXPECT_EQ(run.fatal->number, 11);
    EXPECT_TRUE(run.fatal->text.starts_with("Korvalin error handler:\n\rPosition:  9  Error:  11   "))
        << run.fatal->text;
    EXPECT_TRUE(t.ui.messages.empty());
    EndSession(t.s);
    const auto log = t.LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().find("End of log file."), std::string::npos) << log.back();
}

// Days chosen on one history are not run on another: the calendar is read again first.
TEST(AnalysisCommand, DaysChosenOnAnotherHistoryAreRefused) {
    CommandSession t(Days("AAA", 8));
    ASSERT_TRUE(commands::PrepareAnalysis(t.s).done());
    const TradingCalendar chosen = t.s.Analysis.Calendar;
    ProcessingParameters parameters(t.s, chosen);
    parameters.SetProfitDemo();
    std::filesystem::remove(t.s.HistoryDbPath);
    test::MakeHistoryDb(t.s.HistoryDbPath, Days("AAA", 9));  // imported anew meanwhile
    const auto run = commands::RunAnalysis(t.s, {parameters, t.s.HistoryDbPath, &chosen, {}});
    EXPECT_TRUE(run.refused());
    EXPECT_EQ(run.warning, commands::kHistoryChangedText);
    EXPECT_FALSE(std::filesystem::exists(t.s.ResultsDbPath));

    std::filesystem::remove(t.s.HistoryDbPath);
    test::MakeHistoryDb(t.s.HistoryDbPath, Days("AAA", 8));  // the same calendar again
    const auto again = commands::RunAnalysis(t.s, {parameters, t.s.HistoryDbPath, &chosen, {}});
    EXPECT_TRUE(again.done()) << again.warning;
    EXPECT_EQ(again.stockCount, 1);
    EXPECT_TRUE(std::filesystem::exists(t.s.ResultsDbPath));
}

// The import: W1 without a file; text data give the analysis for the column dialog; a
// user's database of the wrong column types ends with its own message after its log line.
TEST(ImportCommand, StartRefusesAnalysesOrEndsFatally) {
    CommandSession t;
    EXPECT_EQ(commands::StartImport(t.s).warning, kW1Text);

    const std::string text = t.dir.write("text/q.csv", "A,2024-01-02,10,100\nA,2024-01-03,11,100\n");
    EXPECT_TRUE(commands::SelectImportData(t.s, {1, t.dir.file("text/none.csv")}).refused());
    ASSERT_TRUE(commands::SelectImportData(t.s, {1, text}).done());
    const auto start = commands::StartImport(t.s);
    ASSERT_TRUE(start.done());
    ASSERT_TRUE(start.analysis);
    EXPECT_EQ(start.analysis->LinesRead, 2);

    const std::string user = t.dir.file("user/History.mdb");
    std::filesystem::create_directories(t.dir.file("user"));
    {
        db::Database db = db::Database::Create(user);
        db.execute("CREATE TABLE History1 (Symbol TEXT, TradeDate DATE, Price TEXT, Volume DOUBLE)");
        db.execute("INSERT INTO History1 VALUES ('A', '2024-01-02', '10', 100)");
    }
    ASSERT_TRUE(commands::SelectImportData(t.s, {3, user}).done());
    const auto fatal = commands::StartImport(t.s);
    ASSERT_TRUE(fatal.ended());
    EXPECT_EQ(fatal.fatal->text, kTypeMismatchText);
    EXPECT_FALSE(fatal.fatal->errorReport);
    EXPECT_EQ(fatal.fatal->position, kPositionBuildHistory);
    EXPECT_TRUE(t.ui.messages.empty());
    EXPECT_EQ(t.LogLines().back(), kTypeMismatchLog);
}

// A choice of file the import cannot take is a refusal with its warning, nothing written.
TEST(ImportCommand, AFileThatCannotBeTakenIsRefusedWithItsWarning) {
    CommandSession t;
    const std::string path = t.dir.write("History.mdb", "S,2024-01-02,10,100\n");
    ASSERT_TRUE(commands::SelectImportData(t.s, {1, path}).done());
    const auto start = commands::StartImport(t.s);
    ASSERT_TRUE(start.analysis);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, start.analysis->ColumnTypes, t.s.Regional);
    ASSERT_TRUE(mapping);
    const auto outcome = commands::ImportWithColumns(t.s, {*mapping, {}});
    EXPECT_TRUE(outcome.refused());
    EXPECT_TRUE(outcome.warning.starts_with(kImportIsHistoryDbText)) << outcome.warning;
    EXPECT_EQ(test::ReadAll(path), "S,2024-01-02,10,100\n");
}

// The commands that change the coefficients beep at their end; the event edits do not,
// and a missing event to delete is refused.
TEST(SplitsCommands, TheChangingCommandsBeepAndAMissingEventIsRefused) {
    CommandSession t(
        {{"AAA", "2024-01-01", 50, 1000}, {"AAA", "2024-01-02", 25, 2000}, {"AAA", "2024-01-03", 25, 2000}});
    const commands::SplitsRequest request{t.s.HistoryDbPath};
    EXPECT_EQ(commands::EstimateSplits(t.s, request).figures.events, 1);
    EXPECT_EQ(t.ui.beeps, 1);
    EXPECT_TRUE(commands::UpdateSplits(t.s, request).done());
    EXPECT_NE(commands::ListSplits(t.s, request).text.find("AAA"), std::string::npos);
    EXPECT_TRUE(commands::RemoveSplits(t.s, request).done());
    EXPECT_EQ(t.ui.beeps, 3);

    const auto bad = commands::SetSplitsEvent(t.s, {request.historyDbPath, "AAA", "2024-01-02", "0"});
    EXPECT_TRUE(bad.refused());
    EXPECT_FALSE(bad.warning.empty());
    EXPECT_EQ(commands::SetSplitsEvent(t.s, {request.historyDbPath, "AAA", "2024-01-02", "1.5"}).rows, 1);
    EXPECT_EQ(commands::DeleteSplitsEvent(t.s, {request.historyDbPath, "AAA", "2024-01-02", {}}).rows, 1);
    const auto missing = commands::DeleteSplitsEvent(t.s, {request.historyDbPath, "AAA", "2024-01-02", {}});
    EXPECT_TRUE(missing.refused());
    EXPECT_EQ(missing.warning, "No split event of AAA on 2024-01-02 in SplitsEvents.");
    EXPECT_EQ(t.ui.beeps, 3);
    EXPECT_TRUE(t.ui.messages.empty());
}

}  // namespace
}  // namespace korvalin
