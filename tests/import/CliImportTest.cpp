#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ImportTestSupport.h"
#include "support/CliRunner.h"

namespace korvalin {
namespace {

using test::CliRun;

CliRun RunCli(const std::vector<std::string>& args) {
    return test::RunCli(args, true);
}

TEST(CliImport, PreviewThenImportAndTheFatalEnd) {
    test::TempDir dir;
    const std::string path = dir.write("my quotes/q.csv", test::QuoteLines(4, 12) + "broken line\n");

    const CliRun preview = RunCli({"import", path});
    EXPECT_EQ(preview.status, 1);
    EXPECT_NE(preview.out.find("DATE 99.1736"), std::string::npos) << preview.out;
    EXPECT_NE(preview.out.find("--columns"), std::string::npos);
    EXPECT_EQ(RunCli({"import", path, "--columns", "2,3,4,20"}).status, 1);

    const CliRun done = RunCli({"import", path, "--columns", "2,3,4,5"});
    EXPECT_EQ(done.status, 0) << done.out;
    EXPECT_NE(done.out.find("End of historical data importing!"), std::string::npos);
    EXPECT_NE(done.out.find("rejected: 1"), std::string::npos) << done.out;
    EXPECT_EQ(test::Rows(dir.file("my quotes/History.mdb"), "SELECT COUNT(*) FROM History")[0][0], "48");

    const std::string none =
        dir.write("none/q.csv", "A,2024-01-02,10,100,1\nA,2024-01-03,10,100,x\nA,2024-01-04,10,100,2024-01-02\n");
    const CliRun fatal = RunCli({"import", none, "--columns", "2,3,4,5"});
    EXPECT_EQ(fatal.status, 2);
    EXPECT_NE(fatal.out.find("Korvalin error handler:\nPosition:  31"), std::string::npos) << fatal.out;

    const std::string text = dir.write("text/History.mdb", "not a database\n");
    EXPECT_EQ(RunCli({"import", text, "--structure", "3"}).status, 1);
    EXPECT_EQ(test::ReadAll(text), "not a database\n");
    EXPECT_EQ(RunCli({"import", dir.file("missing.csv")}).status, 1);
}

// Control bytes of a file (an ESC sequence that would clear the screen or retitle the
// terminal) reach the terminal escaped, in the preview, the warnings and the figures; the
// database keeps them as read.
TEST(CliImport, ControlBytesOfTheFileAreShownEscaped) {
    test::TempDir dir;
    const std::string hostile = "X\x1b[2J\x1b]0;owned\x07";
    std::string text = test::QuoteLines(4, 12);
    text += "S01,2024-01-02,10.5,1000\n";  // a day given again
    text += hostile + ",2024-01-02,10.5,1000\n";
    const std::string path = dir.write("q.csv", text);
    for (const auto& args : {std::vector<std::string>{"import", path}, {"import", path, "--columns", "2,3,4,5"}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
        if (args.size() == 2) {
            EXPECT_NE(run.out.find("X\\x1b[2J\\x1b]0;"), std::string::npos) << run.out;
        }
    }
    const CliRun done = RunCli({"import", path, "--columns", "2,3,4,5"});
    EXPECT_NE(done.out.find("rejected: 1 (a stock and day repeated in its file: 1, a line or stock name beyond the "
                            "limits: 0)"),
              std::string::npos)
        << done.out;
    EXPECT_EQ(
        test::Rows(dir.file("History.mdb"), "SELECT COUNT(*) FROM History1 WHERE Symbol = '" + hostile + "'")[0][0],
        "1");
}

// The example after the preview of a directory is a directory import: without its
// structure it imported the sample file alone and reported that as done.
TEST(CliImport, TheExampleAfterADirectoryPreviewImportsTheDirectory) {
    test::TempDir dir;
    const std::string sample = dir.write("quotes/a.csv", test::QuoteLines(2, 12));
    dir.write("quotes/b.csv", test::QuoteLines(4, 12).substr(test::QuoteLines(2, 12).size()));
    const CliRun preview = RunCli({"import", sample, "--structure", "2"});
    EXPECT_EQ(preview.status, 1);
    const std::string example = "korvalin-cli import " + sample + " --structure 2 --columns 2,3,4,5";
    EXPECT_NE(preview.out.find(example), std::string::npos) << preview.out;
    const CliRun done = RunCli({"import", sample, "--structure", "2", "--columns", "2,3,4,5"});
    EXPECT_EQ(done.status, 0) << done.out;
    EXPECT_EQ(test::Rows(dir.file("quotes/History.mdb"), "SELECT COUNT(DISTINCT Symbol) FROM History")[0][0], "4");
}

// A working folder that cannot be made is named with the reason, not taken for a copy that failed.
TEST(CliDemo, AWorkingFolderThatCannotBeMadeIsReported) {
    test::TempDir dir;
    const std::string file = dir.write("plain", "x");
    const CliRun run = RunCli({"demo", file + "/demo"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("cannot create the folder " + file + "/demo: Not a directory"), std::string::npos)
        << run.out;
}

// The program's own folder as the working folder (by its path or through a link to it):
// the sample is imported where it lies instead of failing to be copied onto itself.
TEST(CliDemo, TheProgramFolderAsTheWorkingFolder) {
    test::TempDir dir;
    const std::string program = dir.file("program");
    std::filesystem::create_directories(program);
    const std::string sample = test::QuoteLines(4, 12);
    dir.write("program/DemoHist.txt", sample);
    std::filesystem::create_directory_symlink(dir.file("program"), dir.file("link"));
    for (const std::string& folder : {dir.file("program"), dir.file("link")}) {
        const CliRun run = test::RunCliIn(program, {"demo", folder}, true);
        EXPECT_EQ(run.status, 0) << folder << run.out;
        EXPECT_NE(run.out.find("End of the stock market analysis!"), std::string::npos) << run.out;
        EXPECT_EQ(test::ReadAll(dir.file("program/DemoHist.txt")), sample);
        EXPECT_EQ(test::Rows(dir.file("program/History.mdb"), "SELECT COUNT(*) FROM History")[0][0], "48");
    }
}

// A refused command line names what is wrong and does nothing: a missing value, an option
// given twice, an unknown option, a missing, extra or empty argument, for every command.
TEST(CliArguments, RefusalsNameTheFault) {
    test::TempDir dir;
    const std::string path = dir.write("q.csv", test::QuoteLines(2, 3));
    const std::string demo = dir.file("demo");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--locale", "de_DE", "--version"}, "korvalin-cli: the option --locale is given twice"},
        {{"import", path, "--columns"}, "korvalin-cli import: the option --columns needs a value"},
        {{"import", path, "--columns", "2,3,4,5", "--columns=2,3,4,5"}, "the option --columns is given twice"},
        {{"import", path, "--structure", "4"}, "--structure takes 1, 2 or 3, not '4'"},
        {{"import", path, "--colums", "2,3,4,5"}, "korvalin-cli import: unknown option '--colums'"},
        {{"import"}, "korvalin-cli import: PATH missing"},
        {{"import", path, "other.csv", "--columns", "2,3,4,5"}, "unexpected argument 'other.csv'"},
        {{"analyze", dir.path().string(), "--preset"}, "korvalin-cli analyze: the option --preset needs a value"},
        {{"analyze", dir.path().string(), "--preset", "market", "--preset", "portfolio"},
         "the option --preset is given twice"},
        {{"analyze", "--display", "1:20"}, "korvalin-cli analyze: PATH missing"},
        {{"splits", "set", dir.path().string(), "AAA"}, "korvalin-cli splits set: DATE FACTOR missing"},
        {{"splits", "list", dir.path().string(), "extra"}, "korvalin-cli splits list: unexpected argument 'extra'"},
        {{"splits", "count", dir.path().string()}, "korvalin-cli splits: unknown action 'count'"},
        {{"demo", demo, "extra"}, "korvalin-cli demo: unexpected argument 'extra'"},
        {{"demo", "--folder", demo}, "korvalin-cli demo: unknown option '--folder'"},
        // An empty path (a script's unset variable) is named as such.
        {{"import", "", "--columns", "2,3,4,5"}, "korvalin-cli import: PATH is empty"},
        {{"analyze", ""}, "korvalin-cli analyze: PATH is empty"},
        {{"splits", "list", ""}, "korvalin-cli splits list: PATH is empty"},
        {{"demo", ""}, "korvalin-cli demo: FOLDER is empty"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1) << args[0] << " " << message;
        EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(demo));
    EXPECT_FALSE(std::filesystem::exists(dir.file("History.mdb")));

    // After "--" every argument is one, whatever it looks like.
    const CliRun done = RunCli({"import", "--columns", "2,3,4,5", "--", path});
    EXPECT_EQ(done.status, 0) << done.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("History.mdb")));
}

// A log that takes no line (its disk is full) ends the command with the failure and the
// fatal status, and the end of the session neither crashes nor reports it a second time.
TEST(CliImport, ALogOnAFullDiskEndsWithTheFailureNotACrash) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    const std::string program = dir.file("program");
    std::filesystem::create_directories(program);
    std::filesystem::create_symlink("/dev/full", dir.file("program/TorvaneLog.txt"));
    const std::string path = dir.write("quotes/q.csv", test::QuoteLines(4, 12));
    const CliRun run = test::RunCliIn(program, {"import", path, "--columns", "2,3,4,5"}, true);
    EXPECT_EQ(run.status, 2) << run.out;
    const std::string failure = "Run-time error '57':\n\nDevice I/O error: " + dir.file("program/TorvaneLog.txt");
    const auto first = run.out.find(failure);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(failure, first + 1), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("quotes/History.mdb")));
}

}  // namespace
}  // namespace korvalin
