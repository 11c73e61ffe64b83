/*
 * Prepares a Session for tests, either by the program's own path derivation (Select, SetDataPaths)
 * or by setting the analysis windows directly. LogLines ends the logging, so it belongs after the
 * actions under test.
 */
#include "support/TestSession.h"

#include "history/DataSource.h"
#include "history/HistorySchema.h"
#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"

namespace korvalin::test {

TestSession::TestSession(StartLog log) {
    if (log == StartLog::Yes) StartSession(s, dir.path().string());
}

void TestSession::Select(int structure, const std::string& path) {
    s.DataStructure = structure;
    s.ImportPath = path;
    // Cleared first, so that DerivePaths doesn't meet the database path of an earlier selection.
    s.HistoryDbPath.clear();
    DerivePaths(s);
}

std::vector<std::string> TestSession::LogLines() {
    // The log is closed before it is read, so that buffered text is in the file.
    s.LogFile.CloseAbruptly();
    const std::string text = ReadAll(s.LogFile.path());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(text.substr(start, p - start));
    return lines;
}

void SetDataPaths(Session& s, const std::string& dataDir) { SetDataFolderPaths(s, dataDir + kFolderSeparator); }

void SetAnalysisWindows(Session& s, long displayFrom, long displayTo, long analyzeFrom, long analyzeTo,
                        float correlation) {
    LoadCalendar(s);
    AnalysisWindows& w = s.Analysis.Windows;
    w.DisplayFrom = displayFrom;
    w.DisplayTo = displayTo;
    // Both ends count: 3 to 90 are 88 days.
    w.DayCount = displayTo - displayFrom + 1;
    w.AnalyzeFrom = analyzeFrom;
    w.AnalyzeTo = analyzeTo;
    s.Analysis.CorrelationLimit = correlation;
    // Needs the symbol count, hence LoadCalendar above.
    AllocateMatrices(s.Analysis.Matrices, s.Analysis.Calendar.HistorySymbolCount, w.DayCount);
}

}  // namespace korvalin::test
