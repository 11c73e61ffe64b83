/*
 * Builds a small generated price history, runs the market analysis on it and returns the written
 * report as lines that tests can compare. The constructor writes the history database, Analyze
 * works on it, and Report writes the page from those results, so they are used in that order. The
 * fixed processing time and the folder placeholder keep the page the same from run to run.
 */
#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"
#include "report/ResultsReport.h"
#include "support/TradingDays.h"

namespace korvalin::test {

std::vector<QuoteRow> ReportMarket() {
    std::vector<QuoteRow> rows;
    auto add = [&](const std::string& symbol, auto price, double volume) {
        for (int d = 1; d <= 40; ++d) rows.push_back({symbol, DayIso(d), price(d), volume + 10 * (d % 3)});
    };
    add(
        "RISE1", [](int d) { return 10 + 0.3 * d + std::sin(d * 0.3); }, 5000);
    add(
        "RISE2", [](int d) { return 20 + 0.5 * d + 0.5 * std::sin(d * 0.5); }, 3000);
    add(
        "RISE3", [](int d) { return 5 + 0.1 * d; }, 8000);
    add(
        "FALL1", [](int d) { return 50 - 0.4 * d + std::cos(d * 0.2); }, 4000);
    add(
        "FALL2", [](int d) { return 80 - 0.9 * d; }, 1000);
    add(
        "FLAT", [](int) { return 7.0; }, 2000);
    // Days up to 20 are quoted at double price: day 20 gives 2 * 34 = 68, day 21 gives 34.2. The
    // coefficient of 2 that the constructor stores for those days accounts for the jump.
    add(
        kAwkwardSymbol, [](int d) { return d <= 20 ? 2 * (30 + 0.2 * d) : 30 + 0.2 * d; }, 6000);
    return rows;
}

ReportFixture::ReportFixture(const std::vector<QuoteRow>& rows) {
    SetDataPaths(s, dir.path().string());
    MakeHistoryDb(s.HistoryDbPath, rows);
    db::Database db = db::Database::Open(s.HistoryDbPath);
    db.execute("UPDATE History SET SplitsCoef = 2 WHERE Symbol = ? AND DateNum <= 20",
               {db::Value::Text(kAwkwardSymbol)});
    db.close();
}

void ReportFixture::Analyze(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation) {
    SetAnalysisWindows(s, displayFrom, displayTo, analyzeFrom, analyzeTo, correlation);
    AnalyzeMarketSteps(s);
}

std::vector<std::string> ReportFixture::Report() {
    DateTime processing{2024, 5, 6, 14, 3, 9, true};
    WriteResultsReport(s, processing);
    std::vector<std::string> lines = CrLfLines(ReadAll(s.ReportPath));
    // Each search starts again at the line's beginning, so the loop ends only because the
    // placeholder does not contain the folder's path.
    for (std::string& line : lines)
        for (size_t at; (at = line.find(s.DataDir)) != std::string::npos;)
            line.replace(at, s.DataDir.size(), "{DATA}/");
    return lines;
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        // An unfinished last line fails the test but is still returned, so later comparisons can
        // show it.
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line has no CR LF: " << bytes.substr(start);
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << lines.back();
        start = end + 2;
    }
    return lines;
}

}  // namespace korvalin::test
