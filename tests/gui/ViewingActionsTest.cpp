// "View results" and "Help" of the main menu hand their page to the browser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "gui/Form5.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::gui {
namespace {

namespace fs = std::filesystem;

// Each click has to find the opener on PATH and start it with one page; the scripted interface
// records the start in ui.started, where the test reads it back.
TEST(Form5, ViewResultsAndHelpOpenTheirPagesInTheBrowser) {
    test::TempDir dir;
    const fs::path bin = dir.path() / "bin", data = dir.path() / "data", program = dir.path() / "program";
    for (const fs::path& folder : {bin, data / "RESULTS", program}) fs::create_directories(folder);
    // PATH is cut down to this folder below, so an opener installed on the machine can't be found
    // in its place.
    const std::string opener = dir.write("bin/xdg-open", "#!/bin/sh\n");
    ::chmod(opener.c_str(), 0755);
    dir.write("data/History.mdb", "");
    dir.write("data/RESULTS/Korvalin.htm", "<html></html>");
    dir.write("program/KorvalinHelp.htm", "<!DOCTYPE html>");
    // The value is copied before setenv, which may invalidate the pointer getenv returned.
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    // PATH and the working folder belong to the whole process, so both are put back before the
    // checks: an ASSERT that fails leaves the test at once.
    const fs::path oldDir = fs::current_path();
    ::setenv("PATH", bin.c_str(), 1);

    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    s.AppDir = program.string() + "/";
    s.HistoryDbPath = (data / "History.mdb").string();
    Form5 menu(s);
    s.ImportPath.clear();
    s.HistoryDbFile = "History.mdb";
    s.ResultsDir = (data / "RESULTS").string() + "/";
    s.ReportPath = s.ResultsDir + "Korvalin.htm";
    menu.findChild<QPushButton*>("Command3")->click();
    menu.findChild<QPushButton*>("Command4")->click();
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::current_path(oldDir);

    // The streamed text is evaluated only on a failure, so messages[0] isn't touched while the
    // list is empty.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ASSERT_EQ(ui.started.size(), 2u);
    EXPECT_EQ(ui.started[0].program, opener);
    EXPECT_EQ(ui.started[0].arguments, std::vector<std::string>{s.ReportPath});
    EXPECT_EQ(ui.started[1].program, opener);
    EXPECT_EQ(ui.started[1].arguments, std::vector<std::string>{s.AppDir + "KorvalinHelp.htm"});
}

}  // namespace
}  // namespace korvalin::gui
