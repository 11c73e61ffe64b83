/*
 * Copies the session's paths, calendar, windows and limits into one value, and derives the trend
 * parameters instead of copying those stored in the session.
 */
#include "analysis/AnalysisRequest.h"

#include "analysis/AnalyzeMarket.h"
#include "shell/Session.h"

namespace korvalin {

AnalysisRequest CaptureAnalysisRequest(const Session& s) {
    const AnalysisState& a = s.Analysis;
    AnalysisRequest run;
    run.HistoryDbPath = s.HistoryDbPath;
    run.HistoryDbName = s.HistoryDbName;
    run.ResultsDir = s.ResultsDir;
    run.ResultsDbPath = s.ResultsDbPath;
    run.ReportPath = s.ReportPath;
    run.Calendar = a.Calendar;
    run.Windows = a.Windows;
    run.CorrelationLimit = a.CorrelationLimit;
    run.MoneyFilter = s.MoneyFilter;
    // Both end days count, hence the 1: days 11 to 30 make 20, giving 5 terms and tolerance
    // 0.00008.
    const TrendParameters trend = ChooseTrendParameters(a.Windows.AnalyzeTo - a.Windows.AnalyzeFrom + 1);
    run.TrendTermCount = trend.termCount;
    run.TrendTolerance = trend.tolerance;
    run.TrendBasisColumn = kTrendBasisColumn;
    return run;
}

}  // namespace korvalin
