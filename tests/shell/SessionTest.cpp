/*
 * Covers the life of a session and what happens when work in it fails. StartSession sets defaults
 * and opens a new log, and EndSession writes the closing line if the log is still open. RunGuarded
 * turns an exception into a FatalEnd and closes the log, leaving the display to the front end,
 * while RunUnguarded shows the failure itself and lets the program continue. The file filter and
 * file choice are checked at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/Error.h"
#include "shell/ChooseFile.h"
#include "shell/Errors.h"
#include "shell/Failures.h"
#include "shell/MainMenu.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using test::ReadAll;
using test::ScriptedUserInterface;
using test::TempDir;

// Splits a log into lines without their CR LF. An empty text gives no lines, and a last line
// lacking its CR LF is reported as a failure and left out of the result.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The search runs in the condition and the step skips the two end characters: for "a\r\nb\r\n"
    // start goes 0, 3, 6, and 6 is the size.
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2) lines.push_back(text.substr(start, p - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

TEST(SessionLog, EachStartReplacesTheLogAndANormalEndClosesIt) {
    TempDir dir;
    // Both runs use the same folder, so the second finds the log of the first.
    for (int run = 0; run < 2; ++run) {
        ScriptedUserInterface ui;
        Session s(ui, RegionalSettings{});
        StartSession(s, dir.path().string());
        EXPECT_EQ(s.AppDir, dir.path().string() + "/");
        s.LogFile.WriteTimed(" Import file path: run " + std::to_string(run));
        EndSession(s);
    }
    const auto lines = Lines(ReadAll(dir.file("TorvaneLog.txt")));
    // Begin, import and end line of run 1 only; an appended log would have six lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Time: ") && lines[0].ends_with(" Begin of log file.")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" Import file path: run 1")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" End of log file.")) << lines[2];
}

// A log on a full disk fails its first line; it is then closed, so the normal end writes
// nothing more and does not fail.
TEST(SessionLog, ALogThatTakesNoLineIsClosedAtTheStart) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    // The device opens normally but refuses every write for lack of space, so the failure comes
    // with the first line and not with the opening.
    std::filesystem::create_symlink("/dev/full", dir.file("TorvaneLog.txt"));
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    // Caught by hand because the error number has to be checked as well as the type.
    try {
        StartSession(s, dir.path().string());
        ADD_FAILURE() << "the start reported no failure";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), err::DeviceIoError);
    }
    EXPECT_FALSE(s.LogFile.isOpen());
    EXPECT_NO_THROW(s.LogFile.WriteLine("Rejected line: x"));
    EXPECT_NO_THROW(EndSession(s));
}

TEST(SessionLog, StartUpSetsTheDefaults) {
    TempDir dir;
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    // Values other than the defaults, so that the checks below prove StartSession resets them.
    s.MoneyFilter = 3;
    s.DataStructure = 2;
    s.ImportPath = "x";
    StartSession(s, dir.path().string());
    EXPECT_EQ(s.MoneyFilter, 1);
    EXPECT_EQ(s.MinWindowDays, 5);
    EXPECT_EQ(s.DataStructure, 1);
    EXPECT_TRUE(s.ImportPath.empty());
    EXPECT_TRUE(s.HistoryDbPath.empty());
    EXPECT_TRUE(s.HistoryDbFile.empty());
}

TEST(FatalError, TheReportShowsPositionNumberAndDescriptionAndEndsWithoutTheEndLine) {
    // A number that is not negative gets a blank where the minus sign would stand, hence two
    // blanks before 31 and one before -1.
    EXPECT_EQ(FatalErrorText(31, 3021, "No current record."),
              "Korvalin error handler:\n\rPosition:  31  Error:  3021   No current record.");
    EXPECT_EQ(FatalErrorText(-1, -7, "x"), "Korvalin error handler:\n\rPosition: -1  Error: -7   x");

    TempDir dir;
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    StartSession(s, dir.path().string());
    s.ErrorPosition = 31;
    // An empty result means success. RunUnguarded answers the other way round, with true for
    // success, so the two results must not be swapped.
    EXPECT_FALSE(RunGuarded(s, [] {}));
    // The position in the report comes from the session's ErrorPosition, set to 31 above; number
    // and description come from the exception.
    const std::optional<FatalEnd> end = RunGuarded(s, [&] { throw DbError(3021, "No current record."); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->position, 31);
    EXPECT_EQ(end->number, 3021);
    EXPECT_EQ(end->text, FatalErrorText(31, 3021, "No current record."));
    EXPECT_TRUE(end->errorReport);
    EXPECT_TRUE(ui.messages.empty());  // the front end shows it
    EndSession(s);                     // the log is closed already: no end line follows
    // Just the begin line is left, so the failure report is not written to the log either.
    EXPECT_EQ(Lines(ReadAll(dir.file("TorvaneLog.txt"))).size(), 1u);

    // The front end's box: the report as a failure, an operation's own end as a message.
    ShowFatalEnd(ui, *end);
    // With the last field false the box is no error box. It shows the fourth field, and the "x"
    // before it does not appear.
    ShowFatalEnd(ui, FatalEnd{31, 13, "x", "Own end", false});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[0].error);
    EXPECT_EQ(ui.messages[0].title, "Korvalin v2.0");
    EXPECT_FALSE(ui.messages[1].error);
    EXPECT_EQ(ui.messages[1].text, "Own end");
    EXPECT_EQ(ui.messages[1].title, "Korvalin v2.0");
}

TEST(FatalError, AnUnguardedFailureIsShownAndTheProgramGoesOn) {
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    // The number in the message is that of the error, and the path follows its standard
    // description.
    EXPECT_FALSE(RunUnguarded(s, [] { throw FileError(err::FileNotFound, "/x/y.txt"); }));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Run-time error '53':\n\nFile not found: /x/y.txt");
    EXPECT_TRUE(RunUnguarded(s, [] {}));
    // Division by zero raises an exception instead of yielding an infinity that later calculations
    // would carry on.
    EXPECT_THROW(CheckedDivide(1.0, 0.0), ArithmeticError);
}


TEST(ChooseFileFilter, PairsOfDescriptionAndPattern) {
    // The parts between the bars alternate between description and pattern list, so four parts
    // make two filters; a semicolon separates the patterns within one list.
    const auto f = ParseFileFilter("EXE files (*.exe)|*.exe|Text (*.txt;*.csv)|*.txt;*.csv");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "EXE files (*.exe)");
    EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.exe"});
    EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.txt", "*.csv"}));
    ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    // One answer is queued for two dialogs. The first call uses it up, and the second gets the
    // empty path that stands for no file chosen.
    ui.files.push_back("/home/u/a.txt");
    EXPECT_EQ(ChooseFile(s, "Pick", "Text|*.txt"), "/home/u/a.txt");
    EXPECT_EQ(ChooseFile(s, "Pick", "Text|*.txt"), "");
    EXPECT_EQ(ui.fileDialogs[0], "Pick|Text|*.txt");
}

}  // namespace
}  // namespace korvalin
