#pragma once
// A session over a test History.mdb with the results paths set, for the analysis steps.
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "shell/Session.h"
#include "support/HistoryFixture.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin::test {

struct AnalysisFixture {
    TempDir dir;
    ScriptedUserInterface ui;
    Session session{ui, RegionalSettings{}};

    // Writes History.mdb from the rows and sets HistoryDbPath, ResultsDir, ResultsDbPath
    // and ReportPath as the data selection does.
    explicit AnalysisFixture(const std::vector<QuoteRow>& rows);

    // Loads the calendar and sets the windows (DateNums of the displayed window, rows of
    // the analysed one), the correlation limit and the matrices.
    void SetWindows(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation = -1.0f);

    // The request of a run over the session as it stands.
    AnalysisRequest Run() const { return CaptureAnalysisRequest(session); }
};

// Rows for one symbol on consecutive ISO dates from 2024-01-01 (one per value).
std::vector<QuoteRow> Quotes(const std::string& symbol, const std::vector<double>& prices,
                             const std::vector<double>& volumes);
// The ISO date of day number d (1 = 2024-01-01).
std::string DayDate(int d);

}  // namespace korvalin::test
