#pragma once
// A session over a test History.mdb with the results paths set, for the analysis steps.
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "support/HistoryFixture.h"
#include "support/TestSession.h"
#include "support/TradingDays.h"

namespace korvalin::test {

struct AnalysisFixture : TestSession {
    // Writes History.mdb from the rows and sets HistoryDbPath, ResultsDir, ResultsDbPath
    // and ReportPath as the data selection does.
    explicit AnalysisFixture(const std::vector<QuoteRow>& rows);

    // Loads the calendar and sets the windows (DateNums of the displayed window, rows of
    // the analysed one), the correlation limit and the matrices.
    void SetWindows(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation = -1.0f) {
        SetAnalysisWindows(s, displayFrom, displayTo, analyzeFrom, analyzeTo, correlation);
    }

    // The request of a run over the session as it stands.
    AnalysisRequest Run() const { return CaptureAnalysisRequest(s); }
};

// Rows for one symbol on consecutive calendar days from 2024-01-01 (one per value).
std::vector<QuoteRow> Quotes(const std::string& symbol, const std::vector<double>& prices,
                             const std::vector<double>& volumes);

}  // namespace korvalin::test
