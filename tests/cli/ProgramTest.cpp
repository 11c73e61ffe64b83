#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "commands/Cancelling.h"
#include "support/CliRunner.h"
#include "support/HistoryFixture.h"
#include "support/TempDir.h"
#include "support/TradingDays.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// The built program runs its thin main(): everything else is tested in-process.
TEST(CliProgram, TheBuiltProgramRuns) {
    const test::CliRun run = test::RunProgram(test::CliPath(), {"--version"});
    EXPECT_EQ(run.status, 0) << test::CliPath();
    EXPECT_EQ(run.out, std::string("korvalin-cli ") + KORVALIN_VERSION + "\n");
}

// Ctrl-C (SIGINT) or SIGTERM during an analysis stops it at its next progress step: the
// program says what was kept and ends with status 130, the previous results as they were. A
// second Ctrl-C ends at once, which loses nothing either: the results are replaced by a
// rename only when whole.
TEST(CliProgram, AnInterruptedAnalysisEndsWith130AndKeepsThePreviousResults) {
    test::TempDir dir;
    std::vector<test::QuoteRow> rows;
    for (int i = 1; i <= 300; ++i)
        for (int d = 1; d <= 250; ++d)
            rows.push_back({"S" + std::to_string(i), test::DayIso(d), 10.0 + i % 17 + (d * i) % 11 * 0.3, 1000.0 + d});
    fs::create_directories(dir.file("data"));
    test::MakeHistoryDb(dir.file("data/History.mdb"), rows);
    const std::vector<std::string> analyze = {"--locale", "C", "analyze", dir.file("data"), "--preset", "market"};
    ASSERT_EQ(test::RunProgram(test::CliPath(), analyze).status, 0);
    const fs::path results = dir.file("data/RESULTS");
    const auto before = test::FolderContents(results);
    ASSERT_TRUE(before.count("Results.mdb"));

    const struct {
        const char* name;
        std::vector<int> signals;
    } cases[] = {{"SIGINT", {SIGINT}}, {"SIGTERM", {SIGTERM}}, {"SIGINT twice", {SIGINT, SIGINT}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.file("data/RESULTS.korvalin-new"));  // left by the run cancelled before
        bool sent = false;
        // Sent once the run has begun writing its new results.
        const test::CliRun run = test::RunProgram(test::CliPath(), analyze, [&](pid_t pid) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!fs::exists(dir.file("data/RESULTS.korvalin-new/Results.mdb")) && ::kill(pid, 0) == 0 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (const int signal : c.signals) sent = ::kill(pid, signal) == 0;
        });
        ASSERT_TRUE(sent);
        EXPECT_EQ(run.status, 130) << run.out;
        if (c.signals.size() == 1) {
            EXPECT_NE(run.out.find(std::string(commands::kAnalysisCancelledText) + "\n"), std::string::npos) << run.out;
        }
        EXPECT_EQ(test::FolderContents(results), before);
    }
}

}  // namespace
}  // namespace korvalin
