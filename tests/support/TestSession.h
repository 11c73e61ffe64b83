#pragma once
// A session for tests: a fresh folder, the scripted user interface and a Session, its log
// optionally started in that folder.
#include <string>
#include <vector>

#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::test {

enum class StartLog : bool { No, Yes };

struct TestSession {
    // With StartLog::Yes the session starts as the program does, its log in the folder.
    explicit TestSession(StartLog log = StartLog::No);
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // Chooses a file for import (structure 1 or 2) or a database (3) and derives the paths.
    void Select(int structure, const std::string& path);
    // Closes the log without its end line and returns its lines (split at CR LF).
    std::vector<std::string> LogLines();

    TempDir dir;
    ScriptedUserInterface ui;
    Session s{ui, RegionalSettings{}};
};

// Sets the data and results paths of a History.mdb in `dataDir` as the data selection
// derives them: DataDir, HistoryDbPath, ResultsDir, ResultsDbPath and ReportPath.
void SetDataPaths(Session& s, const std::string& dataDir);

// Loads the calendar and sets the windows (DateNums of the displayed window, rows of the
// analysed one) and the correlation limit, and allocates the matrices.
void SetAnalysisWindows(Session& s, long displayFrom, long displayTo, long analyzeFrom, long analyzeTo,
                        float correlation);

}  // namespace korvalin::test
