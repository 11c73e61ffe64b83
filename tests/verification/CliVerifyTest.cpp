/*
 * Runs the command line's verify command on generated histories and checks its exit status, its
 * console text and the files it leaves. The first test compares the console with the verification
 * file, and that file with the one the engine writes when called directly. The second covers the
 * step used when none is given and the entries that are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VerificationFixture.h"
#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin::test {
namespace {

namespace fs = std::filesystem;

// The iteration lines of a verification file, each followed by "\n" as the console prints them.
std::string IterationLinesOf(const std::string& path) {
    // Walks the bytes from one CR LF to the next. The four heading lines are passed over by number
    // and the summary by its blank first field, which leaves the iteration lines.
    std::string bytes = ReadAll(path), lines;
    size_t start = 0;
    for (int line = 0; start < bytes.size(); ++line) {
        const size_t end = bytes.find("\r\n", start);
        if (line >= 4 && bytes.compare(start, 5, "   , ") != 0) lines += bytes.substr(start, end - start) + "\n";
        start = end + 2;
    }
    return lines;
}

TEST(CliVerify, PrintsEachLineThenTheCompoundedProfits) {
    // Of the 100 days 40 are analysed first, which leaves 60 holding days; step 25 cuts them into
    // 25, 25 and 10, hence three iteration folders.
    VerificationFixture f(100, 6);
    const std::string folder = f.dir.path().string();
    const CliRun run = RunCli({"verify", folder, "--step", "25"});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string file = f.dataDir() + "PortfolioStrategies25.csv";
    const std::string lines = IterationLinesOf(file);
    ASSERT_FALSE(lines.empty());
    // A match at position 0 means that the iteration lines open the output, ahead of the summary
    // texts.
    EXPECT_EQ(run.out.rfind(lines, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Verification file: " + file + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("Compounded profit in % over  60 holding days (Trading period from  "), std::string::npos);
    for (const char* group : {"Category1: ", "Portfolio1: ", "Portfolio2: ", "Portfolio3: "})
        EXPECT_NE(run.out.find(std::string("  ") + group), std::string::npos) << group;
    EXPECT_NE(run.out.find("End of portfolio picking strategy verification!\n"), std::string::npos);
    for (const char* iteration : {"PSiteration01", "PSiteration02", "PSiteration03"})
        EXPECT_TRUE(fs::exists(f.dataDir() + iteration + "/Korvalin.htm")) << iteration;

    // The same files as the window's verification: the engine's own run gives the same text.
    const std::string cliFile = ReadAll(file);
    // This run writes to the same path, so the command's file had to be read before it.
    ASSERT_EQ(f.Verify("25").end, VerificationReport::End::Completed);
    EXPECT_EQ(ReadAll(file), cliFile);
}

TEST(CliVerify, DefaultStepAndRefusedEntries) {
    VerificationFixture f(100, 3);
    const std::string folder = f.dir.path().string();
    CliRun run = RunCli({"verify", folder});
    ASSERT_EQ(run.status, 0) << run.out;
    // 20 is the default because the largest step, 60, is not below it.
    EXPECT_TRUE(fs::exists(f.dataDir() + "PortfolioStrategies20.csv"));

    // 61 is one above the largest step for 100 days.
    for (const char* step : {"2.5", "0", "61", "abc"}) {
        run = RunCli({"verify", folder, "--step", step}, true);
        EXPECT_EQ(run.status, 1) << step;
        // The whole output is compared, so a prompt or an iteration line before the refusal would
        // fail here.
        EXPECT_EQ(run.out, "Wrong choice - try again, please!\nEnd of portfolio picking strategy verification!\n")
            << step;
    }
    run = RunCli({"verify", f.dataDir() + "nothing-here"}, true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no History.mdb"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace korvalin::test
