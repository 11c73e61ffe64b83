/*
 * Checks which folders the program uses for its data, demo, settings and log files. The first test
 * fixes the environment variables and compares the resulting user folders. The second builds a
 * program folder layout on disk and checks whether files go beside the program or into those user
 * folders, partly through a real session start. The environment has to be set before any folder is
 * asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/ProgramFiles.h"
#include "shell/Session.h"
#include "support/Environment.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;
using test::TempDir;

TEST(UserFolders, FollowTheXdgVariablesElseTheHomeFolder) {
    // Without a home folder both data and settings fall back to the same folder under the system's
    // temporary path.
    const std::string temp = fs::temp_directory_path().string();
    // An empty optional leaves the variable unset, which is distinct from an empty string, yet
    // both must lead to the same folders. Expected paths end in exactly one separator, whether or
    // not the variable did.
    const struct {
        const char* what;
        std::optional<std::string> dataHome, configHome, home;
        std::string data, config;
    } cases[] = {
        {"both set", "/x/data", "/x/conf", "/h", "/x/data/Korvalin/", "/x/conf/Korvalin/"},
        {"with a separator at the end", "/x/data/", "/x/conf/", "/h", "/x/data/Korvalin/", "/x/conf/Korvalin/"},
        {"unset", std::nullopt, std::nullopt, "/h", "/h/.local/share/Korvalin/", "/h/.config/Korvalin/"},
        {"empty", "", "", "/h", "/h/.local/share/Korvalin/", "/h/.config/Korvalin/"},
        {"relative, which the rule ignores", "data", "conf", "/h", "/h/.local/share/Korvalin/", "/h/.config/Korvalin/"},
        {"no home either", std::nullopt, std::nullopt, std::nullopt, temp + "/Korvalin/", temp + "/Korvalin/"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_CONFIG_HOME", c.configHome);
        env.Set("HOME", c.home);
        EXPECT_EQ(UserDataDir(), c.data) << c.what;
        EXPECT_EQ(UserConfigDir(), c.config) << c.what;
        EXPECT_EQ(UserDemoDir(), c.data + "Demo/") << c.what;
    }
}

// A build writes its log and settings beside itself; an installed program (its shipped
// files in ../share/korvalin/) and one in a folder it cannot write to use the user's folders.
TEST(UserFolders, TakeTheLogAndSettingsOfAnInstalledOrReadOnlyProgram) {
    // The read-only case is produced by not creating the bin folder at all. Removing write
    // permission would not stop a test run as root.
    const struct {
        const char* what;
        bool installed;
        bool programFolderExists;
        bool inUserFolders;
    } cases[] = {
        {"build", false, true, false},
        {"installed", true, true, true},
        {"read-only", false, false, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ScopedEnvironment env;
        env.Set("XDG_DATA_HOME", dir.file("data"));
        env.Set("XDG_CONFIG_HOME", dir.file("config"));
        if (c.programFolderExists) fs::create_directories(dir.path() / "bin");
        // This folder beside bin is the only thing that marks the program as installed.
        if (c.installed) fs::create_directories(dir.path() / "share" / "korvalin");
        const std::string appDir = dir.file("bin") + "/";
        EXPECT_EQ(IsInstalledProgram(appDir), c.installed) << c.what;
        const std::string logDir = c.inUserFolders ? dir.file("data") + "/Korvalin/" : appDir;
        const std::string settingsDir = c.inUserFolders ? dir.file("config") + "/Korvalin/" : appDir;
        EXPECT_EQ(SettingsFileDir(appDir), settingsDir) << c.what;
        // Asking for the settings folder must also create it when it is a user folder, so that a
        // caller can write there directly.
        EXPECT_TRUE(fs::is_directory(settingsDir) || !c.inUserFolders) << c.what;

        test::ScriptedUserInterface ui;
        Session s(ui, RegionalSettings{});
        // A session is started only where the program folder exists; for the missing one the log
        // folder is asked for directly.
        if (c.programFolderExists) {
            StartSession(s, dir.file("bin"));
            EXPECT_EQ(s.LogFile.path(), logDir + kLogFileName) << c.what;
            // Position 0 means the log begins with its time stamp. It is read while the session is
            // still open, so the first line must already be on disk.
            EXPECT_EQ(test::ReadAll(logDir + kLogFileName).find("Time: "), 0u) << c.what;
            // Guards against a stray log beside the program when the user folder is in use.
            EXPECT_EQ(fs::exists(appDir + kLogFileName), !c.inUserFolders) << c.what;
            EndSession(s);
        } else {
            EXPECT_EQ(LogFileDir(appDir), logDir) << c.what;
            EXPECT_TRUE(fs::is_directory(logDir)) << c.what;
        }
    }
}

}  // namespace
}  // namespace korvalin
