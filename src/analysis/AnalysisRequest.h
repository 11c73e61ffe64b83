#pragma once
// What one analysis run works on, captured from the session once at its start: the paths,
// the calendar, the windows and the parameters of the dialog, with the trend parameters
// chosen for the analysed window. The steps read these from the request, never from the
// session, so that nothing a run depends on can move under it.
#include <string>

#include "setup/AnalysisState.h"

namespace korvalin {

struct Session;

struct AnalysisRequest {
    std::string HistoryDbPath;
    std::string HistoryDbName;  // the quotes table of History.mdb; empty means History
    std::string ResultsDir;
    std::string ResultsDbPath;
    std::string ReportPath;
    TradingCalendar Calendar;
    AnalysisWindows Windows;
    float CorrelationLimit = 0.0f;
    int MoneyFilter = 1;
    int TrendTermCount = 0;
    float TrendTolerance = 0.0f;
    int TrendBasisColumn = kTrendBasisColumn;
};

// The request of a run over the session's current selection, windows and parameters; the
// trend parameters follow the length of the analysed window (ChooseTrendParameters).
AnalysisRequest CaptureAnalysisRequest(const Session& s);

}  // namespace korvalin
