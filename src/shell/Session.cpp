#include "shell/Session.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace korvalin {

namespace {
std::string WithSeparator(std::string dir) {
    if (dir.empty() || dir.back() != kFolderSeparator) dir += kFolderSeparator;
    return dir;
}

// The per-user data folder for the log and settings when the program folder is read-only.
std::string UserDataDir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else base = std::filesystem::temp_directory_path().string();
    const std::string dir = base + "/Korvalin";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return WithSeparator(dir);
}
}  // namespace

void StartSession(Session& session, const std::string& programDir) {
    session.MoneyFilter = 1;
    session.MinWindowDays = 5;
    session.ImportPath.clear();
    session.HistoryDbPath.clear();
    session.DataStructure = 1;
    session.AppDir = WithSeparator(programDir);
    session.LogFile.Begin(SessionFilesDir(session.AppDir) + kLogFileName);
    session.Report = ReportSettingsFromEnvironment();
}

std::string SessionFilesDir(const std::string& appDir) {
    return ::access(appDir.c_str(), W_OK) == 0 ? WithSeparator(appDir) : UserDataDir();
}

void EndSession(Session& session) { session.LogFile.End(); }

}  // namespace korvalin
