/*
 * Builds a synthetic History.mdb and runs the verification over it with a scripted answer.
 * AnalyzeAlone is the yardstick: it repeats one iteration's analysis in a second Session with its
 * own results folder, so its profits can be compared with those the verification wrote. Both
 * sessions read the same history and share the scripted interface, so messages and progress of
 * either end up in the same records.
 */
#include "VerificationFixture.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "analysis/AnalyzeMarket.h"
#include "analysis/ResultsSchema.h"
#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"
#include "support/HistoryFixture.h"
#include "support/TestSession.h"

namespace korvalin::test {

std::string IsoDay(int d) {
    // Days from 2024-01-01 through the civil calendar (enough for a few years of days).
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2024, month = 0, day = d;
    auto length = [&] {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return monthDays[month] + (month == 1 && leap ? 1 : 0);
    };
    // Takes off whole months until the rest fits: day 367 passes the 366 days of 2024 and becomes
    // 2025-01-01.
    while (day > length()) {
        day -= length();
        if (++month == 12) {
            month = 0;
            ++year;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day);
    return text;
}

// The paths come first because the database is written to the HistoryDbPath they set.
VerificationFixture::VerificationFixture(int days, int stocks) {
    test::SetDataPaths(session, dir.path().string());
    std::vector<QuoteRow> rows;
    for (int k = 0; k < stocks; ++k) {
        const std::string symbol = "S" + std::to_string(k + 1);
        for (int d = 1; d <= days; ++d) {
            // The slope grows with k and is zero at k = stocks / 2: with 8 stocks it runs from
            // -0.16 to 0.12 a day. Over 100 days the lowest price stays at or above 30 - 16 - 2 =
            // 12.
            const double trend = 0.04 * (k - stocks / 2) * d;
            // One full swing takes about 30 days, and k shifts it so that the stocks don't move in
            // step.
            const double swing = 2.0 * std::sin(0.21 * d + k);
            rows.push_back({symbol, IsoDay(d), 30.0 + 3 * k + trend + swing, 1000.0 * (k + 1) + 13.0 * d});
        }
    }
    MakeHistoryDb(session.HistoryDbPath, rows);
}

VerificationReport VerificationFixture::Verify(const std::optional<std::string>& entry,
                                               const VerificationOptions& options) {
    // An answer left over from an earlier call must not be used. With the queue left empty the
    // input box returns nullopt, which is how a cancel is played.
    ui.inputs.clear();
    if (entry) ui.inputs.push_back(*entry);
    return VerifyPortfolioPicking(session, options);
}

GroupProfits VerificationFixture::AnalyzeAlone(const VerificationIteration& it, const std::string& folderName) {
    Session alone(ui, RegionalSettings{});
    // The history is the fixture's, while the results paths below point to a separate folder, so
    // this analysis doesn't overwrite the iteration's files.
    alone.HistoryDbPath = session.HistoryDbPath;
    alone.HistoryDbName = session.HistoryDbName;
    alone.ResultsDir = session.DataDir + folderName + "/";
    alone.ResultsDbPath = alone.ResultsDir + "Results.mdb";
    alone.ReportPath = alone.ResultsDir + "Korvalin.htm";
    LoadCalendar(alone);
    AnalysisWindows& w = alone.Analysis.Windows;
    w.DisplayFrom = it.firstDisplayed;
    w.DisplayTo = it.lastDisplayed;
    w.DayCount = w.DisplayTo - w.DisplayFrom + 1;
    w.AnalyzeFrom = 1;
    // Analysed days are rows of the displayed window, not DateNums: for the window 26 to 90
    // analysed up to 65, the last row is 65 - 26 + 1 = 40.
    w.AnalyzeTo = it.lastAnalyzed - it.firstDisplayed + 1;
    alone.Analysis.CorrelationLimit = -1.0f;
    AllocateMatrices(alone.Analysis.Matrices, alone.Analysis.Calendar.HistorySymbolCount, w.DayCount);
    // A true result means failure; throwing keeps a test from comparing profits that were never
    // computed.
    if (AnalyzeMarket(alone)) throw std::runtime_error("the standalone analysis failed");
    // Index 0 holds the category profit, 1 to 3 the portfolios in order.
    GroupProfits p{};
    p[0] = ReadFirstResultValue(alone, alone.ResultsDir, "Results.mdb", "CategoryAnalysis", "CategoryName",
                                "PortfoProfit");
    for (int k = 1; k <= 3; ++k)
        p[static_cast<size_t>(k)] =
            ReadFirstResultValue(alone, alone.ResultsDir, "Results.mdb", "Portfolio" + std::to_string(k) + "analysis",
                                 "GroupName", "PortfoProfit");
    return p;
}

}  // namespace korvalin::test
