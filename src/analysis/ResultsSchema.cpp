/*
 * Builds SQL text for creating result tables and the names of portfolio tables; nothing is
 * executed here, and arguments are spliced in unchecked.
 */
#include "analysis/ResultsSchema.h"

namespace korvalin::results {

// Without IF NOT EXISTS, the statement fails when the table is already there.
std::string CreateIntervalsSql(const std::string& quotedName) {
    return "CREATE TABLE " + quotedName +
           "(IntervalNum INTEGER, LimitHigh Single,  LimitLow  Single, IntervalString TEXT ); ";
}

std::string CreateCorrelationsSql(const std::string& quotedName) {
    return " CREATE TABLE " + quotedName + "(Stock1 SHORT, Stock2 SHORT, Correlation SINGLE); ";
}

// "1" gives Portfolio1, which the next two functions extend to Portfolio1Analysis and
// Portfolio1Serie.
std::string PortfolioTable(const std::string& portfolioNumber) {
    return "Portfolio" + portfolioNumber;
}
std::string PortfolioAnalysisTable(const std::string& portfolioNumber) {
    return PortfolioTable(portfolioNumber) + "Analysis";
}
std::string PortfolioSerieTable(const std::string& portfolioNumber) {
    return PortfolioTable(portfolioNumber) + "Serie";
}

// The name goes in unquoted, so it must be a plain identifier such as Portfolio1Serie.
std::string CreateSerieSql(const std::string& name) {
    return "CREATE TABLE " + name + " (DateNum INTEGER, AvgRelPrice DOUBLE, AvgRelVolume DOUBLE)";
}

}  // namespace korvalin::results
