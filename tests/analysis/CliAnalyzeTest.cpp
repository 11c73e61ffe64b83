#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "AnalysisFixture.h"
#include "Cli.h"
#include "db/Database.h"
#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using test::CliRun;
using test::RunCli;

std::vector<test::QuoteRow> Market(int days) {
    std::vector<double> a, b;
    for (int d = 1; d <= days; ++d) {
        a.push_back(10.0 + d * 0.1);
        b.push_back(20.0 + (d % 7));
    }
    auto rows = test::Quotes("AAA", a, {});
    for (auto& r : test::Quotes("BBB", b, {})) rows.push_back(r);
    return rows;
}

bool Has(const CliRun& run, const std::string& text) { return run.out.find(text) != std::string::npos; }

TEST(CliAnalyze, PresetsAndExactDays) {
    test::AnalysisFixture f(Market(60));  // 2024-01-01 .. 2024-02-29
    const std::string folder = f.dir.path().string();

    CliRun run = RunCli({"analyze", folder});  // the dialog's opening preset
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, "Displayed trading days: 1/1/2024 to 2/29/2024, 60 days (DateNum 1 to 60)")) << run.out;
    EXPECT_TRUE(Has(run, "Analyzed trading days: 1/1/2024 to 2/9/2024, 40 days (DateNum 1 to 40)")) << run.out;
    EXPECT_TRUE(Has(run, "Correlation limit: -1 (no trend groups)")) << run.out;
    EXPECT_TRUE(Has(run, "End of the stock market analysis!")) << run.out;
    EXPECT_TRUE(std::filesystem::exists(f.s.ResultsDbPath));

    run = RunCli({"analyze", f.s.HistoryDbPath, "--preset", "portfolio", "--display", "11:60", "--analyze",
                  "2024-01-20:2024-01-24"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, "(DateNum 11 to 60)")) << run.out;
    EXPECT_TRUE(Has(run, "5 days (DateNum 20 to 24)")) << run.out;
    {
        auto db = db::Database::Open(f.s.ResultsDbPath);
        EXPECT_EQ(db.query("SELECT MIN(DateNum) AS d FROM Relative").field("d").number, 11);
    }

    // Days are corrected as the dialog corrects them: an analysed window of three days
    // grows to five, one outside the displayed window is pulled inside.
    run = RunCli({"analyze", folder, "--preset", "market", "--analyze", "30:32", "--correlation", "0.5",
                  "--money-filter", "3"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run, "(DateNum 28 to 32)")) << run.out;
    EXPECT_TRUE(Has(run, "Correlation limit: 0.5\n")) << run.out;
    EXPECT_TRUE(Has(run, "smaller than average value.")) << run.out;
    run = RunCli({"analyze", folder, "--display", "1:20", "--analyze", "30:40"});
    EXPECT_TRUE(Has(run, "(DateNum 16 to 20)")) << run.out;
}

// --correlation takes the user's decimal separator beside the point it always took; the
// limit is printed with the user's separator.
TEST(CliAnalyze, TheCorrelationTakesTheUsersSeparator) {
    test::AnalysisFixture f(Market(20));
    const std::string folder = f.dir.path().string();
    const struct {
        const char* locale;
        const char* typed;
        int status;
        const char* shown;
    } cases[] = {
        {"en_US", "0.5", 0, "Correlation limit: 0.5\n"},
        {"en_US", "0,5", 1, nullptr},
        {"de_DE", "0,5", 0, "Correlation limit: 0,5\n"},
        {"de_DE", "0.5", 0, "Correlation limit: 0,5\n"},
        {"de_DE", "1,5", 1, nullptr},
    };
    for (const auto& c : cases) {
        // In-process as RunCli, but under the case's locale instead of the C one.
        test::TempDir program;
        std::ostringstream out;
        const CliRun run{cli::Run({"--locale", c.locale, "analyze", folder, "--correlation", c.typed}, out, out,
                                  program.path().string()),
                         out.str()};
        EXPECT_EQ(run.status, c.status) << c.locale << " " << c.typed << "\n" << run.out;
        if (c.shown) {
            EXPECT_TRUE(Has(run, c.shown)) << c.locale << " " << c.typed << "\n" << run.out;
        }
    }
}

TEST(CliAnalyze, RefusalsAndFailures) {
    test::AnalysisFixture f(Market(20));
    const std::string folder = f.dir.path().string();
    EXPECT_EQ(RunCli({"analyze", folder, "--preset", "weekly"}).status, 1);
    EXPECT_EQ(RunCli({"analyze", folder, "--display", "5"}).status, 1);
    EXPECT_EQ(RunCli({"analyze", folder, "--display", "30:40"}).status, 1);
    EXPECT_EQ(RunCli({"analyze", folder, "--correlation", "1.5"}).status, 1);
    EXPECT_EQ(RunCli({"analyze", folder, "--money-filter", "4"}).status, 1);
    EXPECT_EQ(RunCli({"analyze", f.dir.file("nowhere")}).status, 1);
    {
        // A database of another name stands for its folder, which holds no History.mdb.
        test::TempDir other;
        std::filesystem::copy_file(f.s.HistoryDbPath, other.file("Other.mdb"));
        const CliRun run = RunCli({"analyze", other.file("Other.mdb")}, true);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(Has(run, "no History.mdb at " + other.file("History.mdb"))) << run.out;
    }

    // A reversed range, or one between two trading days (2024-01-10 has no quote), names
    // no window: refused, not corrected into five days somewhere else.
    {
        auto rows = Market(20);
        std::erase_if(rows, [](const test::QuoteRow& r) { return r.date == test::DayIso(10); });
        test::AnalysisFixture gap(rows);
        const std::string gapFolder = gap.dir.path().string();
        const std::vector<std::string> ranges[] = {{"--display", "15:5"},
                                                   {"--display", "2024-01-16:2024-01-04"},
                                                   {"--analyze", "2024-01-10:2024-01-10"}};
        for (const auto& range : ranges) {
            const CliRun run = RunCli({"analyze", gapFolder, range[0], range[1]}, true);
            EXPECT_EQ(run.status, 1) << range[1] << run.out;
            EXPECT_TRUE(Has(run, range[0] + " " + range[1] + ": no trading day lies from FROM to TO")) << run.out;
            EXPECT_FALSE(std::filesystem::exists(gap.s.ResultsDir)) << range[1];
        }
        EXPECT_EQ(RunCli({"analyze", gapFolder, "--analyze", "2024-01-09:2024-01-11"}).status, 0);
    }

    // A day that is neither a DateNum of the history nor a readable date is named as such;
    // days that are read but lie outside the history are told so with its range.
    {
        const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
            {{"--display", "1/2/2024:1/32/2024"},
             "--display 1/2/2024:1/32/2024: '1/32/2024' is neither a DateNum (1 to 20) nor a trade date as the "
             "regional settings write it (such as 1/1/2024)"},
            {{"--analyze", "0:5"}, "--analyze 0:5: '0' is neither a DateNum (1 to 20) nor a trade date"},
            {{"--display", "3:21"}, "--display 3:21: '21' is neither a DateNum (1 to 20) nor a trade date"},
            {{"--display", "2023-12-01:2023-12-29"},
             "--display 2023-12-01:2023-12-29: no trading days of the history (DateNum 1 to 20)"},
        };
        for (const auto& [range, text] : cases) {
            const CliRun run = RunCli({"analyze", folder, range[0], range[1]}, true);
            EXPECT_EQ(run.status, 1) << range[1] << run.out;
            EXPECT_TRUE(Has(run, text)) << run.out;
        }
    }

    test::AnalysisFixture shortHistory(Market(4));
    EXPECT_EQ(RunCli({"analyze", shortHistory.dir.path().string()}).status, 1);

    test::AnalysisFixture zero(test::Quotes("ZERO", {0, 0, 0, 0, 0, 0}, {}));
    EXPECT_EQ(RunCli({"analyze", zero.dir.path().string()}).status, 2);  // Q2 = 0: the fatal report
}

}  // namespace
}  // namespace korvalin
