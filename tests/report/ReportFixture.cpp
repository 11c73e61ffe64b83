#include "ReportFixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"
#include "report/ResultsReport.h"
#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"

namespace korvalin::test {

namespace {

std::string DayDate(int d) {
    char buffer[16];
    // 40 days from 2024-01-01 stay within January and February.
    if (d <= 31)
        std::snprintf(buffer, sizeof buffer, "2024-01-%02d", d);
    else
        std::snprintf(buffer, sizeof buffer, "2024-02-%02d", d - 31);
    return buffer;
}

}  // namespace

std::vector<QuoteRow> ReportMarket() {
    std::vector<QuoteRow> rows;
    auto add = [&](const std::string& symbol, auto price, double volume) {
        for (int d = 1; d <= 40; ++d) rows.push_back({symbol, DayDate(d), price(d), volume + 10 * (d % 3)});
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
    add(
        kAwkwardSymbol, [](int d) { return d <= 20 ? 2 * (30 + 0.2 * d) : 30 + 0.2 * d; }, 6000);
    return rows;
}

ReportFixture::ReportFixture(const std::vector<QuoteRow>& rows) {
    session.DataDir = dir.path().string() + "/";
    session.HistoryDbPath = session.DataDir + "History.mdb";
    session.ResultsDir = session.DataDir + "RESULTS/";
    session.ResultsDbPath = session.ResultsDir + "Results.mdb";
    session.ReportPath = session.ResultsDir + kReportFileName;
    MakeHistoryDb(session.HistoryDbPath, rows);
    db::Database db = db::Database::Open(session.HistoryDbPath);
    db.execute("UPDATE History SET SplitsCoef = 2 WHERE Symbol = ? AND DateNum <= 20",
               {db::Value::Text(kAwkwardSymbol)});
    db.close();
}

void ReportFixture::Analyze(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation) {
    LoadCalendar(session);
    AnalysisWindows& w = session.Analysis.Windows;
    w.DisplayFrom = displayFrom;
    w.DisplayTo = displayTo;
    w.DayCount = displayTo - displayFrom + 1;
    w.AnalyzeFrom = analyzeFrom;
    w.AnalyzeTo = analyzeTo;
    session.Analysis.CorrelationLimit = correlation;
    AllocateMatrices(session.Analysis.Matrices, session.Analysis.Calendar.HistorySymbolCount, w.DayCount);
    AnalyzeMarketSteps(session);
}

std::vector<std::string> ReportFixture::Report() {
    DateTime processing{2024, 5, 6, 14, 3, 9, true};
    WriteResultsReport(session, processing);
    std::vector<std::string> lines = CrLfLines(ReadAll(session.ReportPath));
    for (std::string& line : lines)
        for (size_t at; (at = line.find(session.DataDir)) != std::string::npos;)
            line.replace(at, session.DataDir.size(), "{DATA}/");
    return lines;
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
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
