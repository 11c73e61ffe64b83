/*
 * Checks how the results and help commands pick a browser, remember it in a settings file and hand
 * it a page. Each test that runs a command builds a scripted user interface, wraps it in a session
 * rooted in a temporary folder, puts report, settings and fake browsers on disk, and then calls
 * the command. What happened is read back from the returned outcome, from the starts, messages and
 * file dialogs the interface recorded, and from the bytes left on disk. Two tests really start a
 * program, or try to. Files must be in place before the command runs, because the commands look at
 * the disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "commands/ViewingCommands.h"
#include "shell/MainMenu.h"
#include "shell/RegionalSettings.h"
#include "shell/Session.h"
#include "support/Environment.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"
#include "viewing/ResultsViewing.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// ShowResults moves the program into the results folder; the next test must not start in
// a removed temporary folder.
class KeepCurrentFolder {
public:
    KeepCurrentFolder() : dir_(fs::current_path()) {}
    ~KeepCurrentFolder() { fs::current_path(dir_); }

private:
    fs::path dir_;
};

// The ASSERT leaves only this helper, not the calling test, so after a failed open the test runs
// on without its file. Binary mode keeps "\r\n" byte for byte, which the settings tests compare.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A program that writes its argument count, each argument in brackets and its working
// folder to `record` (renamed into place, so that a reader never sees half of it).
std::string WriteFakeBrowser(const test::TempDir& dir, const std::string& name, const std::string& record) {
    // The script puts `record` between single quotes, so that path must not contain one itself;
    // awkward characters belong in the data folder name instead. With one argument /a/b and
    // working folder /a the record reads "1\n[/a/b]\n/a\n".
    const std::string path = dir.write(
        name, "#!/bin/sh\nPATH=/usr/bin:/bin\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; pwd; } > '" +
                  record + ".part' && mv '" + record + ".part' '" + record + "'\n");
    ::chmod(path.c_str(), 0755);
    // The execute bit set just above is what lets the system start the script.
    return path;
}

// The record of a detached program, once it has written it (at most ten seconds).
std::optional<std::string> AwaitRecord(const std::string& record) {
    // 1000 rounds of 10 ms give the ten seconds; a program that has already finished costs no wait
    // at all.
    for (int i = 0; i < 1000; ++i) {
        std::error_code ec;
        if (fs::exists(record, ec)) return test::ReadAll(record);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// The scripted user interface, but programs are really started.
class StartingUserInterface : public test::ScriptedUserInterface {
public:
    // The base call comes first so that the start is still recorded for the test. Its result is
    // dropped: the code under test sees whether the real start worked.
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDir) override {
        ScriptedUserInterface::StartDetached(program, arguments, workingDir);
        return StartDetachedProgram(program, arguments, workingDir);
    }
};

// A session with a program folder, a selected history and (when asked) its report.
struct Viewing {
    explicit Viewing(test::ScriptedUserInterface& ui, const std::string& dataFolder = "data")
        : session(ui, RegionalSettings{}) {
        fs::create_directories(dir.path() / "program");
        // AppDir and ResultsDir end in a slash because file names are appended to them directly,
        // as in ReportPath below and in Settings().
        session.AppDir = dir.file("program") + "/";
        const fs::path data = dir.path() / dataFolder;
        fs::create_directories(data / "RESULTS");
        session.HistoryDbFile = "History.mdb";
        session.HistoryDbPath = (data / "History.mdb").string();
        session.ResultsDir = (data / "RESULTS").string() + "/";
        session.ReportPath = session.ResultsDir + "Korvalin.htm";
    }
    // Kept out of the constructor so that a test can also run with no report on disk.
    void WriteReport() const { WriteFile(session.ReportPath, "<html></html>\r\n"); }
    std::string Settings() const { return session.AppDir + kSettingsFileName; }
    // Makes an executable `name` in the temporary folder whose record goes to `name`.record beside
    // it. Calling it again with the same name rewrites the same script and returns the same path.
    std::string Browser(const std::string& name) const {
        return WriteFakeBrowser(dir, name, dir.file(name + ".record"));
    }

    test::TempDir dir;
    Session session;
    // Must stay declared after `dir`: members are destroyed in reverse order, so the old working
    // folder is restored before the temporary one goes away.
    KeepCurrentFolder keep;
};

// Each row fixes what is on disk and what the user answers, then checks the browser taken, the
// dialogs shown and the settings file left behind. The order checked is the default browser, then
// the settings file, then the user's choice, and only a choice changes the file.
TEST(ShowResults, FindsTheBrowserInTheSpecifiedOrder) {
    struct Case {
        const char* name;
        bool defaultPresent;
        const char* settings;  // the settings file's content ("$B" the second fake, "$M" a missing program); null: none
        bool choose;           // the file dialog answers with the second fake (else it is cancelled)
        const char* expectedBrowser;  // "default", "second" or "" (none)
        bool searched;                // the warning and the file dialog came
        const char* settingsAfter;    // null: no settings file afterwards
    };
    const Case cases[] = {
        {"default wins over the settings file", true, "$B\r\n", false, "default", false, "$B\r\n"},
        {"default present: no settings file is made", true, nullptr, false, "default", false, nullptr},
        {"settings file used without a question", false, "  \"$B\",ignored\r\n", false, "second", false,
         "  \"$B\",ignored\r\n"},
        {"missing program in the settings file: the choice replaces it", false, "$M\r\n", true, "second", true,
         "$B\r\n"},
        {"no settings file: the choice is remembered", false, nullptr, true, "second", true, "$B\r\n"},
        {"search cancelled", false, "$M\r\n", false, "", true, "$M\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedUserInterface ui;
        // A new folder for each row, so a settings file saved by one row cannot serve the next.
        Viewing v(ui);
        v.WriteReport();
        // Without a default the command still gets a path, but one where no file was made.
        const std::string defaultBrowser = c.defaultPresent ? v.Browser("xdg-open") : v.dir.file("no-xdg-open");
        const std::string second = v.Browser("second browser");
        auto expand = [&](std::string text) {
            // Every search starts again at the beginning of the text, so the loop ends only if the
            // inserted paths contain no placeholder themselves. "$B\r\n" becomes the full path of
            // the second browser followed by "\r\n".
            for (auto [key, value] : {std::pair{"$B", second}, {"$M", v.dir.file("gone")}})
                for (size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, 2, value);
            return text;
        };
        if (c.settings) WriteFile(v.Settings(), expand(c.settings));
        if (c.choose) ui.files.push_back(second);

        const commands::Outcome outcome = commands::ViewResults(v.session, {defaultBrowser});

        // Turns the row's word into a real path, which is known only now because the folder is
        // made anew for each row.
        const std::string expected = std::string(c.expectedBrowser) == "default"  ? defaultBrowser
                                     : std::string(c.expectedBrowser) == "second" ? second
                                                                                  : std::string();
        EXPECT_EQ(v.session.BrowserPath, expected);
        if (expected.empty()) {
            EXPECT_TRUE(outcome.refused());
            EXPECT_EQ(outcome.warning, "Internet browser not found!");
            EXPECT_TRUE(ui.started.empty());
        } else {
            EXPECT_TRUE(outcome.done());
            ASSERT_EQ(ui.started.size(), 1u);
            EXPECT_EQ(ui.started[0].program, expected);
            EXPECT_EQ(ui.started[0].arguments, std::vector<std::string>{v.session.ReportPath});
        }
        if (c.searched) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Internet browser not found - manual search is following.");
            EXPECT_EQ(ui.messages[0].title, "Warning message.");
            EXPECT_EQ(ui.fileDialogs,
                      std::vector<std::string>{"Select internet browser supporting *.bmp images (iexplore.exe)!|" +
                                               std::string(kBrowserFileFilter)});
        } else {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(ui.fileDialogs.empty());
        }
        // The comparison covers the whole file, so leading blanks and ",ignored" must survive when
        // the stored browser is used, and a cancelled search must leave the missing program's path
        // in place.
        if (c.settingsAfter)
            EXPECT_EQ(test::ReadAll(v.Settings()), expand(c.settingsAfter));
        else
            EXPECT_FALSE(fs::exists(v.Settings()));
    }
}

TEST(ShowResults, AChosenPathWithoutAFileIsRefusedAndAskedAgainNextTime) {
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    v.WriteReport();
    // The first answer names a file that was never made, the second a real fake browser. Two
    // dialogs but one start at the end show that the bad answer was not remembered.
    ui.files = {v.dir.file("typo"), v.Browser("found")};
    const commands::Outcome first = commands::ViewResults(v.session, {""});
    EXPECT_EQ(first.warning, "Internet browser not found!");
    EXPECT_TRUE(v.session.BrowserPath.empty());
    EXPECT_FALSE(fs::exists(v.Settings()));
    EXPECT_TRUE(commands::ViewResults(v.session, {""}).done());
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.started.size(), 1u);
}

// A usable browser is offered both times, so the refusals come from the missing report and then
// from the missing selection. The report is written before the second call so that its absence
// cannot cause that refusal.
TEST(ShowResults, WithoutReportOrSelectionNothingIsLookedUp) {
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    const commands::Outcome missing = commands::ViewResults(v.session, {v.Browser("xdg-open")});
    EXPECT_TRUE(missing.refused());
    EXPECT_EQ(missing.warning, "Results not found!");
    v.session.HistoryDbFile.clear();
    v.WriteReport();
    EXPECT_EQ(commands::ViewResults(v.session, {v.Browser("xdg-open")}).warning, kW3Text);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_TRUE(ui.started.empty());
}

TEST(ShowResults, AReportPathWithBlanksAndQuotesReachesTheBrowserAsOneArgument) {
    StartingUserInterface ui;
    // Blanks and both kinds of quotes would split or alter the path if it passed through a shell
    // command line unescaped.
    Viewing v(ui, "my \"quotes\" and 'o'Brien' data");
    v.WriteReport();
    const std::string record = v.dir.file("xdg-open.record");
    const commands::Outcome outcome = commands::ViewResults(v.session, {v.Browser("xdg-open")});
    ASSERT_TRUE(outcome.done()) << outcome.warning;
    // The browser runs detached, so the command can return before the script has written anything.
    const std::optional<std::string> written = AwaitRecord(record);
    ASSERT_TRUE(written) << "the browser did not run";
    // ResultsDir ends in a slash, and parent_path() of such a path just drops it, giving the form
    // `pwd` prints.
    const std::string resultsDir = fs::path(v.session.ResultsDir).parent_path().string();
    EXPECT_EQ(*written, "1\n[" + v.session.ReportPath + "]\n" + resultsDir + "\n");
    // The program itself is in the results folder now, as the next file dialog should be.
    EXPECT_EQ(fs::current_path(), fs::path(resultsDir));
}

// The file exists, so the lookup accepts it and only the start fails; this needs the interface
// that really starts programs.
TEST(ShowResults, ABrowserThatCannotStartIsReportedNotTakenForDone) {
    StartingUserInterface ui;
    Viewing v(ui);
    v.WriteReport();
    const std::string notAProgram = v.dir.write("browser.txt", "not a program\n");  // not executable
    const commands::Outcome outcome = commands::ViewResults(v.session, {notAProgram});
    EXPECT_TRUE(outcome.refused());
    EXPECT_EQ(outcome.warning, std::string(kBrowserNotStartedText) + notAProgram);
}

TEST(ShowResults, RelativePathsReachTheBrowserAbsolute) {
    // The browser starts in the results folder: a relative report path would name another file there.
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    v.WriteReport();
    // Viewing has already stored the original folder by now, so this change is undone when `v` is
    // destroyed.
    fs::current_path(v.dir.path());
    v.session.ReportPath = "data/RESULTS/Korvalin.htm";
    v.session.ResultsDir = "data/RESULTS/";
    ASSERT_TRUE(commands::ViewResults(v.session, {v.Browser("xdg-open")}).done());
    ASSERT_EQ(ui.started.size(), 1u);
    EXPECT_EQ(ui.started[0].arguments[0], v.dir.file("data/RESULTS/Korvalin.htm"));
    EXPECT_EQ(ui.started[0].workingDir, v.dir.file("data/RESULTS") + "/");
}

// An unquoted field ends at the comma, a quoted one keeps it, and blanks or tabs before the field
// are skipped. An empty first line gives an empty field even when a path follows on the second.
// The byte E9 comes back as the UTF-8 pair C3 A9.
TEST(SettingsFile, FirstFieldOfTheFirstLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/firefox\r\n", "/usr/bin/firefox"},
        {"   /usr/bin/firefox,--new-window\r\n", "/usr/bin/firefox"},
        {"\"/opt/my, browser/run\",x\r\n", "/opt/my, browser/run"},
        {"\t\"/opt/b\"", "/opt/b"},
        {"/opt/first\r\n/opt/second\r\n", "/opt/first"},
        {"/opt/lf only\n", "/opt/lf only"},
        {"/opt/caf\xE9/b\r\n", "/opt/caf\xC3\xA9/b"},  // Windows-1252 bytes
        {"", ""},
        {"\r\n/opt/second\r\n", ""},
    };
    for (const auto& [bytes, field] : cases) EXPECT_EQ(SettingsFirstField(bytes), field) << bytes;
}

TEST(SettingsFile, EveryPathIsReadBackAsSaved) {
    // Written unquoted, a comma or leading blank would cut or change the remembered browser.
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    for (const std::string path : {"/usr/bin/firefox", "/opt/a, b/run", " /opt/leading", "/opt/caf\xC3\xA9"}) {
        v.session.BrowserPath = path;
        SaveBrowserPath(v.session);
        const std::string bytes = test::ReadAll(v.Settings());
        EXPECT_EQ(SettingsFirstField(bytes), path);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    }
    // A path without special characters is written bare, without quotes.
    v.session.BrowserPath = "/usr/bin/firefox";
    SaveBrowserPath(v.session);
    EXPECT_EQ(test::ReadAll(v.Settings()), "/usr/bin/firefox\r\n");
}

TEST(SettingsFile, GoesToTheUserConfigFolderWhenTheProgramFolderIsNotWritable) {
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    EXPECT_EQ(SettingsFilePath(v.session), v.session.AppDir + "Torvane.ini");
    test::ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", v.dir.file("xdg"));
    // The test creates neither this folder nor "xdg", so saving has to make the configuration
    // folders itself.
    v.session.AppDir = v.dir.file("gone") + "/";  // no folder there, so none to write into
    v.session.BrowserPath = "/usr/bin/firefox";
    SaveBrowserPath(v.session);
    EXPECT_EQ(test::ReadAll(v.dir.file("xdg/Korvalin/Torvane.ini")), "/usr/bin/firefox\r\n");
}

// The installed folder is share/korvalin next to the program folder. The page is put there first
// and found, then a second one beside the program must win while both exist.
TEST(Help, FoundBesideTheProgramElseInTheInstalledDataFolder) {
    test::ScriptedUserInterface ui;
    Viewing v(ui);
    const fs::path share = v.dir.path() / "share" / "korvalin";
    fs::create_directories(share);
    // Not found anywhere: a warning, nothing started, no browser looked up.
    const commands::Outcome none = commands::OpenHelp(v.session, {v.Browser("xdg-open")});
    EXPECT_EQ(none.warning, "Help file not found!");
    EXPECT_TRUE(ui.started.empty());
    EXPECT_TRUE(ui.fileDialogs.empty());

    const std::string installed = (share / kHelpFileName).string();
    WriteFile(installed, "<!DOCTYPE html>");
    EXPECT_EQ(FindHelpFile(v.session.AppDir), installed);
    const std::string beside = v.session.AppDir + kHelpFileName;
    WriteFile(beside, "<!DOCTYPE html>");
    EXPECT_EQ(FindHelpFile(v.session.AppDir), beside);

    const commands::Outcome opened = commands::OpenHelp(v.session, {v.Browser("xdg-open")});
    ASSERT_TRUE(opened.done());
    ASSERT_EQ(ui.started.size(), 1u);
    EXPECT_EQ(ui.started[0].program, v.dir.file("xdg-open"));
    EXPECT_EQ(ui.started[0].arguments, std::vector<std::string>{beside});
}

// KORVALIN_TEST_DATA must name the folder from which the help page can be found; if it is unset
// the test fails rather than being skipped.
TEST(Help, ThePageOfTheSourceTreeIsFound) {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::optional<std::string> help = FindHelpFile(std::string(data) + "/");
    ASSERT_TRUE(help);
    const std::string page = test::ReadAll(*help);
    // rfind with position 0 can match only at the very start, so this checks that the page begins
    // with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    for (const char* heading : {"View results", "Help", "Torvane.ini", "Korvalin.htm", "Results.mdb"})
        EXPECT_NE(page.find(heading), std::string::npos) << heading;
}

}  // namespace
}  // namespace korvalin
