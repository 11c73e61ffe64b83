#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ReportFixture.h"
#include "report/ResultsReport.h"
#include "report/ReviewBlocks.h"
#include "shell/Errors.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(__FILE__).parent_path() / "golden" / "FixtureReport.htm";

std::vector<std::string> GoldenLines() {
    std::ifstream in(kGolden, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Index of the first line equal to `text`, or -1.
long Find(const std::vector<std::string>& lines, const std::string& text) {
    const auto at = std::find(lines.begin(), lines.end(), text);
    return at == lines.end() ? -1 : static_cast<long>(at - lines.begin());
}

// The whole page of a run with trend groups and future days, line by line. The golden
// file holds the lines without their CR LF (each line's CR LF is checked on reading).
TEST(ResultsReport, TheWholePageEqualsTheGoldenFile) {
    test::ReportFixture f;
    f.Analyze(1, 40, 1, 35, 0.9f);
    const std::vector<std::string> lines = f.Report();
    if (std::getenv("KORVALIN_WRITE_GOLDEN")) {
        std::ofstream out(kGolden, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
    }
    const std::vector<std::string> golden = GoldenLines();
    ASSERT_FALSE(golden.empty()) << kGolden;
    for (size_t i = 0; i < std::min(lines.size(), golden.size()); ++i)
        ASSERT_EQ(lines[i], golden[i]) << "line " << i + 1;
    EXPECT_EQ(lines.size(), golden.size());
}

TEST(ResultsReport, ThePurposeLineFollowsTheFirstRuleThatHolds) {
    struct Case {
        long analyzeFrom, analyzeTo;
        const char* purpose;
    } cases[] = {
        {1, 40, "<B> general stock market analysis. </B>"},
        {1, 35, "<B> future profit demonstration.</B>"},  // begins on the first day too: the first rule wins
        {6, 40, "<B> new portfolio picking and portfolio update. </B>"},
    };
    for (const Case& c : cases) {
        test::ReportFixture f;
        f.Analyze(1, 40, c.analyzeFrom, c.analyzeTo, -1.0f);
        const auto lines = f.Report();
        const long at = Find(lines, "<BR>Submitted results are most suitable for ");
        ASSERT_GE(at, 0);
        EXPECT_EQ(lines[at + 1], c.purpose) << c.analyzeFrom << ".." << c.analyzeTo;
        EXPECT_EQ(lines[at - 1], " ( " + std::to_string(c.analyzeTo - c.analyzeFrom + 1) + "  trading days)");
    }
}

// A negative limit: the selected correlation is still printed, and the trend groups block
// is its one notice line, followed at once by the end of the section.
TEST(ResultsReport, ANegativeLimitGivesTheNoticeInsteadOfTheTrendGroups) {
    test::ReportFixture f;
    f.Analyze(1, 40, 6, 40, -1.0f);
    const auto lines = f.Report();
    const long at = Find(lines, "<BR>Selected correlation > -1.0000");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], kTrendGroupsNotice);
    EXPECT_EQ(lines[at + 2], "");
    EXPECT_EQ(lines[at + 3], "  <BR>  <BR> ");
    EXPECT_EQ(Find(lines, "The trend groups review."), -1);
    // Every contents entry and anchor is there all the same.
    for (int k = 1; k <= 7; ++k) EXPECT_GE(Find(lines, "<A NAME=\"Position" + std::to_string(k) + "\">"), 0) << k;
}

// Without displayed days after the analysed ones, line 7 says so and line 8 goes on in
// the same line of the file; the empty third portfolio is its one line.
TEST(ResultsReport, WithoutFutureDaysTheRiskLineJoinsLineSeven) {
    test::ReportFixture f;
    f.Analyze(1, 40, 6, 40, 0.9f);
    const auto lines = f.Report();
    long joined = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("<BR>7. Future profit = <B>", 0), 0u) << line;
        if (line.rfind("<BR>7. Future profit = ", 0) == 0) {
            EXPECT_EQ(line.find("<BR>7. Future profit =  not applicable - no future trading days data available."
                                "<BR>8. Risk estimate during the analyzed days period (0%=best 100%=worst) = "),
                      0u)
                << line;
            ++joined;
        }
    }
    EXPECT_GT(joined, 3);
    const long empty = Find(lines, "<BR>Portfolio3 is empty!");
    ASSERT_GE(empty, 0);
    EXPECT_EQ(lines[empty + 1], "");
    EXPECT_EQ(lines[empty + 2], "  <BR>  <BR> ");
}

// The file cannot be created, or the disk is full: a FileError for the guard to report.
TEST(ResultsReport, AWriteFailureIsAFileError) {
    test::ReportFixture f;
    f.Analyze(1, 40, 1, 35, -1.0f);
    {
        Session& s = f.s;
        const std::string resultsDir = s.ResultsDir;
        s.ResultsDir = s.DataDir + "missing/";
        EXPECT_THROW(WriteResultsReport(s), FileError);
        s.ResultsDir = resultsDir;
    }
    if (fs::exists("/dev/full")) {
        fs::remove(f.s.ReportPath);
        fs::create_symlink("/dev/full", f.s.ReportPath);
        try {
            WriteResultsReport(f.s);
            ADD_FAILURE() << "a full disk was reported as success";
        } catch (const FileError& e) {
            EXPECT_EQ(e.number(), err::DeviceIoError);
        }
    }
}

}  // namespace
}  // namespace korvalin
