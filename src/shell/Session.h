#pragma once
// The session state of one program run: paths of the selected data, the log, the progress
// values, the error position and the analysis values. Created once at start-up and passed
// by reference; there are no globals.
#include <string>

#include "shell/ReportSettings.h"
#include "setup/AnalysisState.h"
#include "shell/RegionalSettings.h"
#include "shell/SessionLog.h"
#include "shell/UserInterface.h"

namespace korvalin {

struct Session {
    Session(UserInterface& ui, RegionalSettings regional) : ui(ui), Regional(std::move(regional)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    UserInterface& ui;
    RegionalSettings Regional;

    // Paths and the selected data.
    std::string AppDir;  // program folder, ending with the folder separator
    int DataStructure = 1;  // 1 one text file, 2 a directory of text files, 3 a database with History1
    std::string ImportPath;
    std::string ImportExtension;
    std::string DataDir;
    std::string HistoryDbPath;
    std::string HistoryDbName;
    std::string HistoryDbFile;
    std::string ResultsDir;
    std::string ResultsDbName;
    std::string ResultsDbFile;
    std::string ResultsDbPath;
    std::string ReportPath;
    int PathError = 0;
    std::string BrowserPath;

    int MinWindowDays = 5;
    int MoneyFilter = 1;
    long ErrorPosition = 0;
    SessionLog LogFile;

    // Progress bar state.
    double ProgressValue = 0.0;
    double ProgressShown = 0.0;
    double ProgressIncrement = 0.0;

    std::string SplitsListText;
    ReportSettings Report;  // contact address and quotes site of the results report
    std::string ImportPreviewText;

    AnalysisState Analysis;
};

// The folder separator of this platform, which ends every folder path of the session.
inline constexpr char kFolderSeparator = '/';

// Start-up: the session defaults, AppDir from the program's folder, and the new session
// log (in `LogFileDir(AppDir)`: AppDir for a writable build, else the user's data folder).
void StartSession(Session& session, const std::string& programDir);
// Normal end: the log's end line.
void EndSession(Session& session);

}  // namespace korvalin
