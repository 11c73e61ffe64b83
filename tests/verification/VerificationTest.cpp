/*
 * Checks the portfolio picking verification from its arithmetic up: the iteration windows, the
 * texts and compounding, the reading of one result value, and then whole runs over generated
 * histories. The pure functions are compared with worked numbers. The whole runs go through a
 * VerificationFixture, whose scripted interface supplies the update step and records prompts and
 * captions, and their profits are measured against separate analyses of the same windows. Many
 * figures rest on one sum: 100 days less 40 analysed leave 60 holding days.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "VerificationFixture.h"
#include "analysis/AnalyzeMarket.h"
#include "commands/Cancelling.h"
#include "commands/VerificationCommands.h"
#include "db/Database.h"
#include "db/Error.h"
#include "shell/Cancellation.h"
#include "shell/Format.h"
#include "shell/MainMenu.h"
#include "support/TempDir.h"
#include "verification/VerifyPortfolioPicking.h"

namespace korvalin::test {
namespace {

namespace fs = std::filesystem;

// The DateNums that define one iteration. The order matters, since Windows fills the struct by
// position and the expected tuples follow the same order.
struct Window {
    long lastAnalyzed, firstDisplayed, lastDisplayed;
};

// Collects the windows of a whole verification, with iterations counted from 1 as IterationWindow
// expects. The check of the number runs here, so both window tests include it.
std::vector<Window> Windows(long d0, long d1, long step) {
    std::vector<Window> windows;
    const int n = IterationCount(d0, d1, step);
    for (int i = 1; i <= n; ++i) {
        const VerificationIteration it = IterationWindow(d0, d1, step, i);
        EXPECT_EQ(it.number, i);
        windows.push_back({it.lastAnalyzed, it.firstDisplayed, it.lastDisplayed});
    }
    return windows;
}

// --- The iteration arithmetic ----------------------------------------------------------

TEST(VerificationWindows, WorkedExamplesAndEdges) {
    // One history (first and last DateNum), a step and the windows it must give.
    struct Case {
        long d0, d1, step;
        std::vector<std::tuple<long, long, long>> windows;  // A, F, E
    };
    // In these rows A is F + 39, the last of 40 analysed days, and E is A plus the step, cut off
    // at the history's end. For 1 to 100 with step 25 the third row has A = 40 + 2 * 25 = 90 and F
    // = 51, and E stops at 100 instead of 115.
    const Case cases[] = {
        // 100 days, step 25: displays 1-65, 26-90, 51-100; update steps 25, 25, 10.
        {1, 100, 25, {{40, 1, 65}, {65, 26, 90}, {90, 51, 100}}},
        {1, 100, 20, {{40, 1, 60}, {60, 21, 80}, {80, 41, 100}}},
        // A step equal to the largest: one iteration displaying the whole history.
        {1, 100, 60, {{40, 1, 100}}},
        // Exactly 41 trading days: one iteration analysing 40 days and displaying 41.
        {1, 41, 1, {{40, 1, 41}}},
        // A history whose DateNums do not start at 1.
        {11, 110, 25, {{50, 11, 75}, {75, 36, 100}, {100, 61, 110}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d0 << ".." << c.d1 << " step " << c.step);
        const std::vector<Window> got = Windows(c.d0, c.d1, c.step);
        // Stops the test on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.windows.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].lastAnalyzed, std::get<0>(c.windows[i])) << "iteration " << i + 1;
            EXPECT_EQ(got[i].firstDisplayed, std::get<1>(c.windows[i])) << "iteration " << i + 1;
            EXPECT_EQ(got[i].lastDisplayed, std::get<2>(c.windows[i])) << "iteration " << i + 1;
        }
    }
    // The largest step is the number of days left after the first 40. With 40 days it is 0, so no
    // step is possible.
    EXPECT_EQ(LargestUpdateStep(1, 100), 60);
    EXPECT_EQ(LargestUpdateStep(1, 41), 1);
    EXPECT_EQ(LargestUpdateStep(1, 40), 0);
}

TEST(VerificationWindows, EveryStepChainsWindowsOverTheWholeHistory) {
    // Checks properties instead of listed windows. 41 days allow the single step 1; the longer
    // histories give steps that divide the holding days evenly and steps that leave a shorter last
    // window.
    for (long d1 : {41L, 77L, 100L, 263L}) {
        const long largest = LargestUpdateStep(1, d1);
        // With 77 days and step 25, for example, the 37 holding days split into 25 and 12.
        for (long step = 1; step <= largest; ++step) {
            SCOPED_TRACE(testing::Message() << "history 1.." << d1 << ", step " << step);
            const std::vector<Window> w = Windows(1, d1, step);
            ASSERT_FALSE(w.empty());
            // Adds up the update steps, to show below that no holding day is lost or counted
            // twice.
            long holding = 0;
            for (size_t i = 0; i < w.size(); ++i) {
                EXPECT_EQ(w[i].lastAnalyzed - w[i].firstDisplayed + 1, kVerificationWindowDays);
                const long update = w[i].lastDisplayed - w[i].lastAnalyzed;
                // A window always holds at least one day after the analysed ones; without it there
                // would be no future profit to measure.
                EXPECT_GE(update, 1);
                EXPECT_LE(update, step);
                // The last window alone may be shorter than the step. Before it the step is full,
                // and the day one window ends on is the last day the next one analyses, so the
                // holding periods join without a gap or an overlap.
                if (i + 1 < w.size()) {
                    EXPECT_EQ(update, step);
                    EXPECT_EQ(w[i].lastDisplayed, w[i + 1].lastAnalyzed);
                }
                holding += update;
            }
            EXPECT_EQ(w.front().firstDisplayed, 1);
            EXPECT_EQ(w.back().lastDisplayed, d1);
            // The holding periods together cover all days after the first 40, which is also the
            // largest step.
            EXPECT_EQ(holding, largest);
        }
    }
}

TEST(VerificationTexts, FolderNumbersFileNamesPromptAndDefault) {
    // Numbers are padded to two digits and simply grow wider from 100 on, so no digit is cut off.
    const std::pair<int, const char*> folders[] = {{1, "01"}, {9, "09"}, {10, "10"}, {99, "99"}, {100, "100"}};
    for (const auto& [i, text] : folders) EXPECT_EQ(FolderNumber(i), text);
    EXPECT_EQ(VerificationFileName(20), "PortfolioStrategies20.csv");
    EXPECT_EQ(VerificationFileName(123456789), "PortfolioStrategies123456789.csv");
    EXPECT_EQ(UpdateStepPrompt(60), "Define update step (number of days) from  1 to  60 : ");
    // The default is 20 unless the history allows less: then it is the largest step itself, as 19
    // shows.
    EXPECT_EQ(DefaultUpdateStep(60), 20);
    EXPECT_EQ(DefaultUpdateStep(20), 20);
    EXPECT_EQ(DefaultUpdateStep(19), 19);
    EXPECT_EQ(DefaultUpdateStep(1), 1);
}

TEST(VerificationTexts, UpdateStepEntries) {
    const RegionalSettings rs;
    // Spaces around the number are accepted, and so is a decimal form with a whole value: "25.0"
    // is 25.
    const std::pair<const char*, long> accepted[] = {{"20", 20}, {"1", 1}, {"60", 60}, {" 7 ", 7}, {"25.0", 25}};
    for (const auto& [entry, step] : accepted) {
        SCOPED_TRACE(entry);
        const auto parsed = ParseUpdateStep(entry, 60, rs);
        // The assertion guards the dereference below; a refused entry would hold no value.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, step);
    }
    // Refused are values outside 1 to 60, fractions, plain text and a number followed by text.
    // "61" and "0" lie just past the two limits.
    for (const char* entry : {"0", "-3", "2.5", "text", "61", "20 days", "1e9"}) {
        EXPECT_FALSE(ParseUpdateStep(entry, 60, rs).has_value()) << entry;
    }
}

TEST(VerificationTexts, CompoundingAndLines) {
    // Profits in percent multiply instead of adding: 10 % up and then 10 % down gives 1.10 * 0.90
    // = 0.99, a loss of 1 %, where a sum would give 0.
    double c = CompoundProfit(0.0, 10.0);
    c = CompoundProfit(c, -10.0);
    // The product is not exact in binary floating point, hence the tolerance.
    EXPECT_NEAR(c, -1.0, 1e-12);
    EXPECT_EQ(FormatFixed(c, 2, RegionalSettings{}), "-1.00");
    // An empty portfolio's 0 leaves the compounded profit as it was.
    EXPECT_DOUBLE_EQ(CompoundProfit(12.5, 0.0), 12.5);

    // Index 0 is a filler: the texts are looked up by DateNum, which here starts at 1.
    TradingCalendar calendar;
    calendar.TradeDateTexts = {"", "1/2/2024", "1/3/2024", "1/4/2024"};
    // Iteration 7 analyses up to day 2, displays from day 1 and ends on day 3. Its line therefore
    // shows the dates of days 2 and 3 and the update step 3 - 2 = 1.
    VerificationIteration it{7, 2, 1, 3};
    const RegionalSettings rs;
    // -0.004 rounds to zero and must print as "0.00", without a minus sign.
    EXPECT_EQ(IterationLine(it, calendar, {1.234, -0.004, 0.0, -12.5}, rs),
              " 7, 1/3/2024, 1/4/2024,  1, 1.23, 0.00, 0.00, -12.50, ");
    // The summary line fills the same columns: two blank fields, its title where the end date
    // stands, the total of holding days and the four compounded profits.
    EXPECT_EQ(SummaryLine(60, {-1.0, 0.0, 5.556, 100.0}, rs), "   ,    ,  Summary: ,  60, -1.00, 0.00, 5.56, 100.00, ");
    // The decimal character follows the regional settings, but the separator between fields stays
    // a comma and a space.
    RegionalSettings comma;
    comma.decimalSeparator = ',';
    EXPECT_EQ(SummaryLine(1, {2.5, 0, 0, 0}, comma), "   ,    ,  Summary: ,  1, 2,50, 0,00, 0,00, 0,00, ");
}

// --- Reading the results -----------------------------------------------------------------

TEST(ReadFirstResultValue, FirstRowInTextOrderEmptyValueAndMissingRow) {
    // The session gets no data paths here: the function is given the folder and the file name
    // directly, so a small hand-made database is enough.
    TempDir dir;
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    const std::string folder = dir.path().string() + "/";
    {
        // Built in a block of its own and closed at its end, so that the reads below open the file
        // themselves.
        db::Database d = db::Database::Create(folder + "Results.mdb");
        d.execute("CREATE TABLE CategoryAnalysis(CategoryName TEXT, PortfoProfit DOUBLE)");
        // In text order 'Category1' comes before 'Category10' and 'Category2'. The expected value
        // is therefore -1.25, although that row is inserted last and its number is the smallest.
        d.execute("INSERT INTO CategoryAnalysis VALUES('Category2', 2.5), ('Category10', 10.5), ('Category1', -1.25)");
        d.execute("CREATE TABLE Portfolio1Analysis(GroupName TEXT, PortfoProfit DOUBLE)");
        // A row whose profit is null is read as 0, unlike a table without rows, which is an error
        // below.
        d.execute("INSERT INTO Portfolio1Analysis VALUES('Portfolio1', NULL)");
        // Left without rows on purpose, for the failing read.
        d.execute("CREATE TABLE Portfolio2Analysis(GroupName TEXT, PortfoProfit DOUBLE)");
        d.close();
    }
    EXPECT_EQ(ReadFirstResultValue(s, folder, "Results.mdb", "CategoryAnalysis", "CategoryName", "PortfoProfit"),
              -1.25);
    EXPECT_EQ(s.ErrorPosition, 6);
    // The table name as the verification writes it finds the table whatever its letter case.
    const int events = ui.eventsProcessed;
    EXPECT_EQ(ReadFirstResultValue(s, folder, "Results.mdb", "Portfolio1analysis", "GroupName", "PortfoProfit"), 0.0);
    // The read lets the interface process events at least once.
    EXPECT_GT(ui.eventsProcessed, events);
    // The error is caught by hand because its number is checked as well as its type; FAIL covers
    // the case that nothing is thrown.
    try {
        ReadFirstResultValue(s, folder, "Results.mdb", "Portfolio2analysis", "GroupName", "PortfoProfit");
        FAIL() << "a table without rows was read";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), db::ErrNoCurrentRecord);
    }
    // The database is closed again: it can be deleted at once.
    EXPECT_TRUE(fs::remove(folder + "Results.mdb"));
}

// --- The whole verification ----------------------------------------------------------------

std::vector<std::string> FileLines(const std::string& path) {
    // Splits at CR LF and demands that the last line ends with one too: after the loop, start must
    // stand exactly at the end of the bytes. A lone line feed would stay inside a line and show up
    // in the comparison.
    const std::string bytes = ReadAll(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the file does not end with CR LF";
    return lines;
}

TEST(VerifyPortfolioPicking, HundredDaysStepTwentyFive) {
    VerificationFixture f(100);
    Session& s = f.session;
    // Recognisable values that the verification has to replace while it runs. Finding them again
    // at the end proves that it restored them: days 3 to 90 are 88 days, analysed in rows 1 to 60.
    s.Analysis.CorrelationLimit = 0.5f;
    s.Analysis.Windows = {3, 90, 88, 1, 60};
    // Kept as bytes, so that any write to the history would show.
    const std::string historyBefore = ReadAll(s.HistoryDbPath);
    const std::string resultsDirBefore = s.ResultsDir, reportBefore = s.ReportPath, dbBefore = s.ResultsDbPath;
    const std::string caption = "Korvalin - main menu.";

    std::vector<std::string> written;
    VerificationOptions options;
    options.keptCaption = caption;
    // Called during the run. It rereads the file from disk at that moment, so a line still sitting
    // in a buffer when it is announced fails the test.
    options.lineWritten = [&](const std::string& line) {
        written.push_back(line);
        // Each line is in the file when it is announced.
        EXPECT_EQ(FileLines(s.DataDir + "PortfolioStrategies25.csv").back(), line);
    };
    const VerificationReport report = f.Verify("25", options);
    ASSERT_EQ(report.end, VerificationReport::End::Completed);
    EXPECT_EQ(f.ui.prompts, std::vector<std::string>{"Define update step (number of days) from  1 to  60 : "});
    EXPECT_EQ(report.filePath, s.DataDir + "PortfolioStrategies25.csv");

    const std::vector<std::string> lines = FileLines(report.filePath);
    // Four heading lines, three iterations and the summary.
    ASSERT_EQ(lines.size(), 4u + 3u + 1u);
    EXPECT_EQ(lines[0], "Portfolio, picking, strategy, verification.");
    EXPECT_EQ(lines[1], "Portfolio, profit, in [%], and, profit, summary:");
    EXPECT_EQ(lines[2], "   ");
    EXPECT_EQ(lines[3], "Iteration, FromDate, ToDate, UpdateStep,  Category1, Portfolio1, Portfolio2, Portfolio3");
    // The announced lines are those at index 4 to 6; the summary is not announced through
    // lineWritten.
    EXPECT_EQ(written, std::vector<std::string>(lines.begin() + 4, lines.begin() + 7));
    EXPECT_EQ(report.lines, written);

    // Each iteration found what one analysis of its window finds, and the summary compounds them.
    const auto& dates = s.Analysis.Calendar.TradeDateTexts;
    const RegionalSettings rs;
    // Compounded here from the separate analyses, independently of the report's own figures.
    GroupProfits compounded{};
    // Two full steps and the 10 days that remain of 60.
    const long steps[] = {25, 25, 10};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const VerificationIteration it = IterationWindow(1, 100, 25, i);
        // Runs after the verification has finished and writes to a folder named ALONE plus the
        // number, so the iteration folders checked below remain as the verification left them.
        const GroupProfits alone = f.AnalyzeAlone(it, "ALONE" + std::to_string(i));
        // The line is put together by hand instead of with IterationLine, so an error in that
        // function can't hide on both sides of the comparison.
        std::string expected = " " + std::to_string(i) + ", " + dates[static_cast<size_t>(it.lastAnalyzed)] + ", " +
                               dates[static_cast<size_t>(it.lastDisplayed)] + ",  " + std::to_string(steps[i - 1]) +
                               ", ";
        for (size_t k = 0; k < 4; ++k) {
            expected += FormatFixed(alone[k], 2, rs) + ", ";
            // Compounds the unrounded profits; the two decimals appear just in the text.
            compounded[k] = CompoundProfit(compounded[k], alone[k]);
        }
        // Iteration 1 stands at index 4, right after the heading.
        EXPECT_EQ(lines[static_cast<size_t>(3 + i)], expected);

        const std::string folder = s.DataDir + "PSiteration0" + std::to_string(i) + "/";
        EXPECT_TRUE(fs::exists(folder + "Category1.bmp"));
        // The results database is gone once the iteration is finished, while its pictures and
        // report page stay.
        EXPECT_FALSE(fs::exists(folder + "Results.mdb"));
        const std::string page = ReadAll(folder + "Korvalin.htm");
        EXPECT_NE(page.find("<BR>Submitted results are most suitable for \r\n<B> future profit demonstration.</B>\r\n"),
                  std::string::npos);
    }
    // The report must carry the unrounded figures, equal up to a few units in the last place.
    for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(report.compounded[k], compounded[k]) << k;
    EXPECT_EQ(lines[7], SummaryLine(60, compounded, rs));
    EXPECT_EQ(lines[7].rfind("   ,    ,  Summary: ,  60, ", 0), 0u);
    EXPECT_EQ(report.holdingDays, 60);
    // The trading period starts on the last day of the first analysis, day 40, and ends with the
    // history.
    EXPECT_EQ(report.periodTitle, "Trading period from  " + dates[40] + "  to  " + dates[100]);
    // Three iterations cover the history, so there must be no fourth folder.
    EXPECT_FALSE(fs::exists(s.DataDir + "PSiteration04"));

    // One caption for each iteration, then the kept caption alone, which puts the window's title
    // back.
    EXPECT_EQ(f.ui.captions,
              (std::vector<std::string>{caption + "    Portfolio picking strategy verification:  1 / 3",
                                        caption + "    Portfolio picking strategy verification:  2 / 3",
                                        caption + "    Portfolio picking strategy verification:  3 / 3", caption}));
    // What was in force before is back; History.mdb is only read.
    EXPECT_EQ(s.ResultsDir, resultsDirBefore);
    EXPECT_EQ(s.ResultsDbPath, dbBefore);
    EXPECT_EQ(s.ReportPath, reportBefore);
    EXPECT_EQ(s.Analysis.CorrelationLimit, 0.5f);
    EXPECT_EQ(s.Analysis.Windows.DisplayFrom, 3);
    EXPECT_EQ(s.Analysis.Windows.AnalyzeTo, 60);
    EXPECT_EQ(ReadAll(s.HistoryDbPath), historyBefore);
}

// 41 days are the shortest history that can be verified: 40 to analyse and one to hold, so step 1
// is the sole choice and there is a single iteration.
TEST(VerifyPortfolioPicking, ShortestHistoryAndRepeatedRunReplacesTheFile) {
    VerificationFixture f(41, 4);
    VerificationReport report = f.Verify("1");
    ASSERT_EQ(report.end, VerificationReport::End::Completed);
    const auto& dates = f.session.Analysis.Calendar.TradeDateTexts;
    std::vector<std::string> lines = FileLines(report.filePath);
    // Four heading lines, one iteration and the summary.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].rfind(" 1, " + dates[40] + ", " + dates[41] + ",  1, ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("   ,    ,  Summary: ,  1, ", 0), 0u) << lines[5];
    // The one iteration displayed all 41 days: its report says so.
    const std::string page = ReadAll(f.dataDir() + "PSiteration01/Korvalin.htm");
    // Day 1 is the first displayed day, so its date must occur in the page.
    EXPECT_NE(page.find(dates[1]), std::string::npos);

    // The largest step plus one is refused; nothing is written.
    fs::remove(report.filePath);
    // The file was removed just before, so its absence afterwards shows that a refused entry
    // creates none.
    EXPECT_EQ(f.Verify("2").end, VerificationReport::End::WrongChoice);
    EXPECT_FALSE(fs::exists(report.filePath));
    // A second run with the same step replaces the file.
    std::ofstream(report.filePath) << "old contents\n";
    // The old text was put there to be overwritten. If the run appended to the file or left it
    // alone, the lines would differ from those of the first run.
    ASSERT_EQ(f.Verify("1").end, VerificationReport::End::Completed);
    EXPECT_EQ(FileLines(report.filePath), lines);
}

TEST(VerifyPortfolioPicking, RefusalsWriteNothing) {
    VerificationFixture f(100, 3);
    // Entries with the way each must end: a wrong choice is told apart from a cancel, which
    // nullopt stands for.
    const std::pair<std::optional<std::string>, VerificationReport::End> cases[] = {
        {"0", VerificationReport::End::WrongChoice},        {"-3", VerificationReport::End::WrongChoice},
        {"2.5", VerificationReport::End::WrongChoice},      {"text", VerificationReport::End::WrongChoice},
        {"61", VerificationReport::End::WrongChoice},       {"", VerificationReport::End::Cancelled},
        {std::nullopt, VerificationReport::End::Cancelled},
    };
    for (const auto& [entry, end] : cases) {
        // Names the entry in a failure message; nullopt has no text of its own.
        SCOPED_TRACE(entry.value_or("(cancelled)"));
        EXPECT_EQ(f.Verify(entry).end, end);
    }
    // The entry is judged before the first caption is set, so a refusal leaves the window's title
    // untouched.
    EXPECT_TRUE(f.ui.captions.empty());
    // The folder must still hold nothing but the history: neither a verification file nor an
    // iteration folder.
    for (const auto& entry : fs::directory_iterator(f.dir.path()))
        EXPECT_EQ(entry.path().filename(), "History.mdb") << "written: " << entry.path();

    // The command's outcome carries the message of each refusal.
    f.ui.inputs = {"2.5"};
    // From here on the command is called instead of the fixture's Verify, so the test has to fill
    // and clear the answer queue itself.
    commands::VerificationRun run = commands::VerifyPortfolioPicking(f.session);
    EXPECT_TRUE(run.refused());
    EXPECT_EQ(run.warning, "");
    EXPECT_EQ(run.message, "Wrong choice - try again, please!");
    f.ui.inputs.clear();
    run = commands::VerifyPortfolioPicking(f.session);
    EXPECT_TRUE(run.refused());
    EXPECT_EQ(run.message, "");

    // With 40 days the largest step is 0. The answer is queued to show that it isn't asked for:
    // the refusal comes before the prompt.
    VerificationFixture tooShort(40, 2);
    tooShort.ui.inputs = {"1"};
    run = commands::VerifyPortfolioPicking(tooShort.session);
    EXPECT_TRUE(run.refused());
    EXPECT_EQ(run.message, "Not enough trading days in the History.mdb ");
    EXPECT_TRUE(tooShort.ui.prompts.empty());

    // Without a selected database the refusal comes as a warning, and it takes precedence over the
    // shortage of days that still holds for this history.
    tooShort.session.HistoryDbFile.clear();
    run = commands::VerifyPortfolioPicking(tooShort.session);
    EXPECT_TRUE(run.refused());
    EXPECT_EQ(run.warning, "Select historical database for stock market analysis first!");
}

// A failure in the middle of a run must end it as fatal, keep what was finished and restore the
// session. Iteration 1 succeeds, iteration 2 meets the obstacle, iteration 3 must not start.
TEST(VerifyPortfolioPicking, FailedIterationEndsFatallyWithTheFileAsFarAsItGot) {
    VerificationFixture f(100, 4);
    Session& s = f.session;
    const std::string historyBefore = ReadAll(s.HistoryDbPath);
    const std::string resultsDirBefore = s.ResultsDir;
    // A file where iteration 2's folder belongs: refused as a results folder that is no folder.
    std::ofstream(s.DataDir + "PSiteration02") << "in the way";
    const VerificationReport report = f.Verify("25");
    ASSERT_EQ(report.end, VerificationReport::End::Fatal);
    // Checked before the fatal details are read through the optional.
    ASSERT_TRUE(report.fatal.has_value());
    EXPECT_EQ(report.fatal->number, 75);
    // The text has to name the folder that was refused, so that the user can find the obstacle.
    EXPECT_NE(report.fatal->text.find(ResultsFolderRefusalText(s.DataDir + "PSiteration02/")), std::string::npos)
        << report.fatal->text;
    EXPECT_NE(report.fatal->text.find("Korvalin error handler:"), std::string::npos);
    const std::vector<std::string> lines = FileLines(s.DataDir + "PortfolioStrategies25.csv");
    // The heading and the line of iteration 1. There is no summary, since the profits weren't
    // compounded to the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].rfind(" 1, ", 0), 0u);
    EXPECT_TRUE(fs::exists(s.DataDir + "PSiteration01/Korvalin.htm"));
    EXPECT_FALSE(fs::exists(s.DataDir + "PSiteration03"));
    EXPECT_EQ(ReadAll(s.HistoryDbPath), historyBefore);
    // The results folder was switched for the iterations and has to come back on the failing path
    // too.
    EXPECT_EQ(s.ResultsDir, resultsDirBefore);
}

// A cancel during an iteration keeps the iterations finished: their lines in the file and
// their folders; the iteration cut off keeps its folder as an earlier verification left it,
// and the session's paths are the data source's again.
TEST(VerifyPortfolioPicking, ACancelKeepsTheIterationsFinished) {
    // A complete run comes first. It supplies the text that the shortened files are compared with
    // and the earlier contents of the iteration folders.
    VerificationFixture f(100, 4);
    f.ui.inputs = {"20"};
    ASSERT_TRUE(commands::VerifyPortfolioPicking(f.session).done());
    const std::string file = f.dataDir() + "PortfolioStrategies20.csv";
    const std::string full = ReadAll(file);
    // Maps the files directly in an iteration's folder to their bytes, so one comparison finds
    // files added, removed or changed.
    auto folderFiles = [&](int i) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(f.dataDir() + "PSiteration" + FolderNumber(i)))
            files[e.path().filename().string()] = ReadAll(e.path().string());
        return files;
    };
    // Stops in the first, a middle and the last iteration, so that none, one or two lines have
    // been written.
    for (const int stopIn : {1, 2, 3}) {
        SCOPED_TRACE("cancelled in iteration " + std::to_string(stopIn));
        // Taken again in each round, right before the run that is cut off.
        const auto earlier = folderFiles(stopIn);
        VerificationOptions options;
        // The progress counter runs on through all analyses of the fixture, so the target is the
        // count so far plus 5. Setting it as the chosen iteration starts places the cancel inside
        // that iteration's analysis.
        options.phase = [&](const VerificationIteration& it, VerificationOptions::Phase p) {
            // A few displays into the iteration's analysis.
            if (it.number == stopIn && p == VerificationOptions::Phase::Starting)
                f.ui.cancelAtProgress = f.ui.progress.size() + 5;
        };
        f.ui.inputs = {"20"};
        const commands::VerificationRun run = commands::VerifyPortfolioPicking(f.session, options);
        // Both resets are needed before the next round: the trigger belongs to the scripted
        // interface, while the request itself is kept outside it and would otherwise still stand.
        f.ui.cancelAtProgress = 0;
        ClearCancelRequest();
        ASSERT_TRUE(run.cancelled());
        // Cancelled in iteration 3, for example, the run reports two lines.
        EXPECT_EQ(run.lines.size(), static_cast<size_t>(stopIn - 1));
        EXPECT_EQ(run.kept, "The verification was cancelled after " + std::to_string(stopIn - 1) +
                                " of 3 iterations: " + file +
                                " and the iteration folders keep the iterations finished.");
        // The file holds its heading and the lines of the iterations finished, no summary.
        std::string expected;
        for (const char* line : kVerificationFileHeader) expected += std::string(line) + "\r\n";
        for (const std::string& line : run.lines) expected += line + "\r\n";
        EXPECT_EQ(ReadAll(file), expected);
        // Found at position 0, the shortened file is an exact beginning of the complete one.
        EXPECT_EQ(full.rfind(expected, 0), 0u);  // the same lines as the whole verification's
        // The cut-off iteration must not leave half of its new files among the earlier ones.
        EXPECT_EQ(folderFiles(stopIn), earlier);
        // The session points to the data source's own results folder again, not to the
        // iteration's.
        EXPECT_EQ(f.session.ResultsDir, f.dataDir() + "RESULTS/");
    }
}

}  // namespace
}  // namespace korvalin::test
