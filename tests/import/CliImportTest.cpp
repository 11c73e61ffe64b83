#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ImportTestSupport.h"
#include "support/CliRunner.h"
#include "support/TradingDays.h"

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
    // The closing figures name the list of rejected lines; the summary follows them.
    EXPECT_NE(done.out.find("\n1 line rejected \u2014 see " + dir.file("my quotes/ImportRejected.txt") + "\n"),
              std::string::npos)
        << done.out;
    EXPECT_NE(done.out.find("\nImport summary\nLines read: 49\n"), std::string::npos) << done.out;
    EXPECT_NE(done.out.find("(this summary is in " + dir.file("my quotes/ImportSummary.txt") + ")\n"),
              std::string::npos)
        << done.out;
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
    // The preview shows the hostile row, the 50th, only when asked for that many rows.
    for (const auto& args :
         {std::vector<std::string>{"import", path, "--rows", "50"}, {"import", path, "--columns", "2,3,4,5"}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
        if (args.size() == 4 && args[2] == "--rows") {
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

// The preview shows its first rows (10, or --rows N) below the hint on how to go on, which
// would otherwise scroll away above a hundred rows.
TEST(CliImport, ThePreviewShowsItsFirstRowsBelowTheHint) {
    test::TempDir dir;
    const std::string path = dir.write("q.csv", test::QuoteLines(4, 12));
    const std::string hint =
        "korvalin-cli: name the columns of the stock name, date, price and volume, for example\n"
        "  korvalin-cli import " +
        path + " --columns 2,3,4,5\n";
    const struct {
        std::vector<std::string> options;
        size_t rows;       // rows of the file shown
        std::string note;  // after the preview; empty when every row is shown
    } cases[] = {
        {{}, 10, "(10 of the preview's 48 rows shown; --rows N shows more)\n"},
        {{"--rows", "3"}, 3, "(3 of the preview's 48 rows shown; --rows N shows more)\n"},
        {{"--rows=48"}, 48, ""},
        {{"--rows", "99999999999999999999999"}, 48, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"import", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = test::RunCli(args);  // standard output alone
        EXPECT_EQ(run.status, 1) << run.out;
        ASSERT_EQ(run.out.rfind(hint, 0), 0u) << run.out;
        const std::string preview = run.out.substr(hint.size(), run.out.size() - hint.size() - c.note.size());
        size_t lines = 0;
        for (size_t at = preview.find("\r\n"); at != std::string::npos; at = preview.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, c.rows + 4) << preview;                                 // heading, dots, the rows, dots, types
        EXPECT_NE(preview.find("DATE 100.0000"), std::string::npos) << preview;  // the type row
        EXPECT_EQ(run.out.substr(run.out.size() - c.note.size()), c.note) << run.out;
        // The last row shown is the file's row of that number, the next one is not shown.
        const auto row = [](size_t index) {
            return "S0" + std::to_string(index / 12 + 1) + std::string(12, ' ') +
                   test::TradingDayIso(static_cast<int>(index % 12));
        };
        EXPECT_NE(preview.find(row(c.rows - 1)), std::string::npos) << row(c.rows - 1) << '\n' << preview;
        if (c.rows < 48) {
            EXPECT_EQ(preview.find(row(c.rows)), std::string::npos) << row(c.rows);
        }
    }
    for (const auto& [rows, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--rows", "0"}, "--rows takes a positive whole number, not '0'"},
             {{"--rows", "-3"}, "--rows takes a positive whole number, not '-3'"},
             {{"--rows", "5x"}, "--rows takes a positive whole number, not '5x'"},
             {{"--rows="}, "--rows takes a positive whole number, not ''"},
             {{"--rows", "5", "--columns", "2,3,4,5"}, "--rows sets the rows of the preview, which --columns skips"},
         }) {
        std::vector<std::string> args = {"import", path};
        args.insert(args.end(), rows.begin(), rows.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1) << message;
        EXPECT_NE(run.out.find("korvalin-cli import: " + message + "\n"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("History.mdb")));
}

// With structure 2 a folder is taken as well as one of its files: its files of the extension
// given, else of the most common one among the files the import would take (hidden files and
// History.mdb do not count; of equally common ones txt and csv first, then in name order).
TEST(CliImport, AFolderForStructure2TakesItsFilesOfOneExtension) {
    const std::string quotes = test::QuoteLines(4, 12);
    const std::string half = test::QuoteLines(2, 12);
    const std::string one = test::QuoteLines(1, 12);
    const struct {
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> options;
        int status;
        std::string shown;   // in the output; FOLDER stands for the folder's path
        std::string stocks;  // stocks imported; empty when nothing is
    } cases[] = {
        {{{"a.csv", half}, {"b.CSV", quotes.substr(half.size())}, {"c.txt", one}, {"notes", "x"}},
         {},
         0,
         "Importing the 2 files *.csv of FOLDER\n",
         "4"},
        {{{"a.csv", half}, {"b.csv", quotes.substr(half.size())}, {"c.txt", one}},
         {"--extension", "txt"},
         0,
         "Importing the 1 file *.txt of FOLDER\n",
         "1"},
        {{{"a.csv", half}, {"c.TXT", one}}, {"--extension=*.txt"}, 0, "Importing the 1 file *.txt of FOLDER\n", "1"},
        {{{"a", one}, {"b.csv", half}},
         {"--extension", ""},
         0,
         "Importing the 1 file without an extension of FOLDER\n",
         "1"},
        // A tie: txt before md, which comes first in name order.
        {{{"q.txt", one}, {"readme.md", "x"}}, {}, 0, "Importing the 1 file *.txt of FOLDER\n", "1"},
        // History.mdb and hidden files are no data: prn is the only extension left.
        {{{"q.prn", one}, {"History.mdb", ""}, {".a.ini", ""}, {".b.ini", ""}},
         {},
         0,
         "Importing the 1 file *.prn of FOLDER\n",
         "1"},
        {{{"a.csv", one}}, {"--extension", "dat"}, 1, "Warning message. FOLDER holds no files *.dat to import.", ""},
        {{{".hidden", one}}, {}, 1, "Warning message. FOLDER holds no files to import.", ""},
        {{{"a.csv", one}},
         {"--extension", "tar.gz"},
         1,
         "--extension takes the part of a file name after its last dot",
         ""},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        for (const auto& [name, text] : c.files) dir.write("quotes/" + name, text);
        const std::string folder = dir.file("quotes");
        std::vector<std::string> args = {"import", folder, "--structure", "2", "--columns", "2,3,4,5"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = RunCli(args);
        std::string shown = c.shown;
        if (const auto at = shown.find("FOLDER"); at != std::string::npos) shown.replace(at, 6, folder);
        EXPECT_EQ(run.status, c.status) << shown << run.out;
        EXPECT_NE(run.out.find(shown), std::string::npos) << run.out;
        const std::string db = dir.file("quotes/History.mdb");
        if (c.stocks.empty())
            EXPECT_TRUE(!std::filesystem::exists(db) || std::filesystem::file_size(db) == 0) << shown;
        else if (std::filesystem::exists(db))
            EXPECT_EQ(test::Rows(db, "SELECT COUNT(DISTINCT Symbol) FROM History")[0][0], c.stocks) << shown;
        else
            ADD_FAILURE() << "no History.mdb: " << shown;
    }
}

// The preview of a folder names the choice, and its example the folder with the options that
// make the same choice again; --extension needs a folder.
TEST(CliImport, TheFolderPreviewAndTheExtensionsPlace) {
    test::TempDir dir;
    const std::string file = dir.write("quotes/a.csv", test::QuoteLines(2, 12));
    dir.write("quotes/b.txt", test::QuoteLines(1, 12));
    dir.write("quotes/c", test::QuoteLines(1, 12));
    const std::string folder = dir.file("quotes");
    for (const auto& [options, example] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, folder + " --structure 2 --columns 2,3,4,5"},
             {{"--extension", ".txt"}, folder + " --structure 2 --extension txt --columns 2,3,4,5"},
             {{"--extension=*."}, folder + " --structure 2 --extension \"\" --columns 2,3,4,5"}}) {
        std::vector<std::string> args = {"import", folder + "/", "--structure", "2"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.out.rfind("Importing the 1 file ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("  korvalin-cli import " + example + "\n"), std::string::npos) << run.out;
    }
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"import", file, "--structure", "2", "--extension", "txt"},
              "--extension goes with --structure 2 and a FOLDER"},
             {{"import", folder, "--extension", "txt"}, "--extension goes with --structure 2 and a FOLDER"},
             {{"import", folder, "--columns", "2,3,4,5"},
              "is not a file (--structure 2 imports the files of a folder)"},
         }) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 1) << message;
        EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("quotes/History.mdb")));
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
