#pragma once
// A whole analysis run on a small generated history, for the tests of the report.
#include <string>
#include <vector>

#include "support/HistoryFixture.h"
#include "support/TestSession.h"

namespace korvalin::test {

// Two rising and two falling families, a flat stock, and a rising stock named with the
// characters HTML gives a meaning to, whose first 20 days carry a split coefficient of 2.
std::vector<QuoteRow> ReportMarket();
inline constexpr const char* kAwkwardSymbol = "<A&B>\"";

struct ReportFixture : TestSession {
    // Writes History.mdb from the rows and sets the paths as the data selection does.
    explicit ReportFixture(const std::vector<QuoteRow>& rows = ReportMarket());

    // Loads the calendar, sets the windows (DateNums of the displayed window, rows of the
    // analysed one) and the correlation limit, allocates the matrices and runs the analysis.
    void Analyze(long displayFrom, long displayTo, long analyzeFrom, long analyzeTo, float correlation);

    // Writes the report with a fixed processing time and returns its lines (split at CR LF)
    // with the folder of the data written as "{DATA}/".
    std::vector<std::string> Report();
};

// Splits text at CR LF; fails the test when a line feed stands without its carriage return.
std::vector<std::string> CrLfLines(const std::string& bytes);

}  // namespace korvalin::test
