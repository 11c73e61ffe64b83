#include "AnalysisFixture.h"

#include <cstdio>

#include "setup/Calendar.h"
#include "setup/WorkingMatrices.h"

namespace korvalin::test {

AnalysisFixture::AnalysisFixture(const std::vector<QuoteRow>& rows) {
    session.DataDir = dir.path().string() + "/";
    session.HistoryDbName = "History";
    session.HistoryDbFile = "History.mdb";
    session.HistoryDbPath = session.DataDir + "History.mdb";
    session.ResultsDir = session.DataDir + "RESULTS/";
    session.ResultsDbName = "Results";
    session.ResultsDbFile = "Results.mdb";
    session.ResultsDbPath = session.ResultsDir + "Results.mdb";
    session.ReportPath = session.ResultsDir + "Korvalin.htm";
    MakeHistoryDb(session.HistoryDbPath, rows);
}

void AnalysisFixture::SetWindows(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation) {
    LoadCalendar(session);
    AnalysisWindows& w = session.Analysis.Windows;
    w.DisplayFrom = displayFrom;
    w.DisplayTo = displayTo;
    w.DayCount = displayTo - displayFrom + 1;
    w.AnalyzeFrom = analyzeFrom;
    w.AnalyzeTo = analyzeTo;
    session.Analysis.CorrelationLimit = correlation;
    AllocateMatrices(session.Analysis.Matrices, session.Analysis.Calendar.HistorySymbolCount, w.DayCount);
}

std::string DayDate(int d) {
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2024, month = 0, day = d;
    auto length = [&] {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return monthDays[month] + (month == 1 && leap ? 1 : 0);
    };
    while (day > length()) {
        day -= length();
        if (++month == 12) {
            month = 0;
            ++year;
        }
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month + 1, day);
    return buffer;
}

std::vector<QuoteRow> Quotes(const std::string& symbol, const std::vector<double>& prices,
                             const std::vector<double>& volumes) {
    std::vector<QuoteRow> rows;
    for (size_t i = 0; i < prices.size(); ++i)
        rows.push_back({symbol, DayDate(static_cast<int>(i) + 1), prices[i], i < volumes.size() ? volumes[i] : 1000.0});
    return rows;
}

}  // namespace korvalin::test
