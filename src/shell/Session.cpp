/*
 * Resets a session's start values and opens and ends its log.
 */
#include "shell/Session.h"

#include "shell/ProgramFiles.h"

namespace korvalin {

namespace {
std::string WithSeparator(std::string dir) {
    if (dir.empty() || dir.back() != kFolderSeparator) dir += kFolderSeparator;
    return dir;
}
}  // namespace

void StartSession(Session& session, const std::string& programDir) {
    session.MoneyFilter = 1;
    session.MinWindowDays = 5;
    session.ImportPath.clear();
    session.HistoryDbPath.clear();
    session.DataStructure = 1;
    session.AppDir = WithSeparator(programDir);
    // Needs AppDir, so it comes after the folder is set. If the log cannot be created the
    // exception leaves here, before the report settings are read.
    session.LogFile.Begin(LogFileDir(session.AppDir) + kLogFileName);
    session.Report = ReportSettingsFromEnvironment();
}

void EndSession(Session& session) { session.LogFile.End(); }

}  // namespace korvalin
