// The usage of korvalin-cli's commands ("help COMMAND", "COMMAND --help", a wrong call) and
// the bash completion, which offers the options the usage names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliUsage.h"
#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A usage goes to standard output with status 0; a wrong call is refused on standard error
// with the command's synopsis and where its usage is.
TEST(CliUsage, HelpFormsPrintTheUsageAndAWrongCallNamesIt) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;  // in standard output
        std::string err;  // in standard error, when the refusal is checked
    } cases[] = {
        {{"help", "import"}, 0, "Usage: korvalin-cli import PATH [--structure 1|2|3]", ""},
        {{"import", "--help"}, 0, "  --rows N            the rows of the file the preview shows", ""},
        {{"splits", "set", "-h"}, 0, "       korvalin-cli splits set PATH SYMBOL DATE FACTOR [--force]\n", ""},
        // The usage is asked for before the call is checked.
        {{"analyze", "--preset", "--help"}, 0, "Example:\n  korvalin-cli analyze ~/quotes --preset market", ""},
        {{"help", "help"}, 0, "       korvalin-cli help --open [--browser PROGRAM]\n", ""},
        {{"help"}, 0, "\"korvalin-cli help COMMAND\" or \"korvalin-cli COMMAND --help\"", ""},
        // After "--" a "--help" is a path like any other.
        {{"import", "--", "--help"}, 1, "", "korvalin-cli: --help is not a file"},
        {{"help", "nope"}, 1, "", "korvalin-cli help: unknown command 'nope'\nUsage: korvalin-cli help [COMMAND]\n"},
        {{"help", "import", "demo"}, 1, "", "korvalin-cli help: unexpected argument 'demo'"},
        {{"help", "--browser", "firefox"}, 1, "", "korvalin-cli help: --browser goes with --open"},
        {{"verify"},
         1,
         "",
         "korvalin-cli verify: PATH missing\nUsage: korvalin-cli verify PATH [--step N]\n"
         "See \"korvalin-cli help verify\" for its arguments and options.\n"},
        {{"splits", "count", "x"}, 1, "", "Usage: korvalin-cli splits estimate|update|remove|list PATH\n"},
        {{"demo", "a", "b"}, 1, "", "Usage: korvalin-cli demo [FOLDER]\n"},
    };
    for (const auto& c : cases) {
        const test::CliRun out = test::RunCli(c.args);
        EXPECT_EQ(out.status, c.status) << c.args[0] << ' ' << c.out << c.err;
        if (!c.out.empty()) {
            EXPECT_NE(out.out.find(c.out), std::string::npos) << out.out;
        }
        if (!c.err.empty()) {
            EXPECT_EQ(out.out.find("Usage:"), std::string::npos) << out.out;
            const test::CliRun all = test::RunCli(c.args, true);
            EXPECT_NE(all.out.find(c.err), std::string::npos) << all.out;
        }
    }
}

// Every command answers both help forms with the same text: its synopsis, its options and an
// example, and the program's usage lists it.
TEST(CliUsage, EveryCommandHasItsUsage) {
    const std::string program = test::RunCli({"--help"}).out;
    for (const cli::CommandUsage& usage : cli::CommandUsages()) {
        const test::CliRun asked = test::RunCli({"help", usage.name});
        const test::CliRun flag = test::RunCli({usage.name, "--help"});
        EXPECT_EQ(asked.status, 0) << usage.name;
        EXPECT_EQ(flag.status, 0) << usage.name;
        EXPECT_EQ(asked.out, flag.out) << usage.name;
        EXPECT_EQ(asked.out.rfind(std::string("Usage: korvalin-cli ") + usage.name + ' ', 0), 0u) << asked.out;
        EXPECT_NE(asked.out.find(std::string("Example:\n  korvalin-cli ") + usage.name + ' '), std::string::npos)
            << asked.out;
        for (const std::string& option : Words(usage.options))
            EXPECT_NE(asked.out.find("  " + option + ' '), std::string::npos) << usage.name << ' ' << option;
        EXPECT_NE(program.find(std::string("\n  ") + usage.name + ' '), std::string::npos) << usage.name;
    }
}

// What the completion offers for the words typed so far (the last one being completed), sorted.
std::vector<std::string> Completions(const std::vector<std::string>& words, const std::string& folder = ".") {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    std::string script = "source '" + std::string(data ? data : "data") + "/completion/korvalin-cli' || exit 3; cd '" +
                         folder + "' || exit 4; COMP_WORDS=(korvalin-cli";
    for (const std::string& word : words) script += " '" + word + "'";
    script += "); COMP_CWORD=" + std::to_string(words.size()) + "; _korvalin_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const test::CliRun run = test::RunProgram("/bin/bash", {"--norc", "-c", script});
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(CliCompletion, CommandsOptionsAndPaths) {
    if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    using Lines = std::vector<std::string>;
    EXPECT_EQ(Completions({"sp"}), Lines{"splits"});
    EXPECT_EQ(Completions({"--locale", "C", "splits", "s"}), Lines{"set"});
    EXPECT_EQ(Completions({"analyze", "x", "--preset", "p"}), (Lines{"portfolio", "profit-demo"}));
    EXPECT_EQ(Completions({"help", "v"}), (Lines{"verify", "view"}));
    // A path argument completes to the file names, blanks included; demo takes a folder.
    test::TempDir dir;
    dir.write("my quotes.csv", "");
    dir.write("my folder/q.csv", "");
    EXPECT_EQ(Completions({"import", "my q"}, dir.path().string()), Lines{"my quotes.csv"});
    EXPECT_EQ(Completions({"splits", "list", "my"}, dir.path().string()), (Lines{"my folder", "my quotes.csv"}));
    EXPECT_EQ(Completions({"demo", "my"}, dir.path().string()), Lines{"my folder"});
    // Each command's options are those its usage names, and --help.
    for (const cli::CommandUsage& usage : cli::CommandUsages()) {
        Lines expected = Words(usage.options);
        expected.push_back("--help");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Completions({usage.name, "--"}), expected) << usage.name;
    }
}

}  // namespace
}  // namespace korvalin
