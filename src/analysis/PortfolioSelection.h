#pragma once
// The three portfolio candidate lists, one per most traded money-volume category.
#include <string>

namespace korvalin {

struct Session;
struct AnalysisRequest;
struct RelativeRowRanges;

// Creates PortfolioN (portfolioNumber "1", "2" or "3") in the request's Results.mdb: the
// QualityNew rows of money-volume category N with Q20 <= 4, Q21 <= 5 and Q22 <= 7 by
// category number, most profitable (Q3) first; and PortfolioNSerie, their mean relative
// price and volume per day of Relative, with ChartName PortfolioN. Given the row ranges of
// the pass that wrote Relative, the series reads only the candidates' rows; without them
// the grouping statement walks the whole table (the same rows and means either way).
void SelectPortfolio(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber,
                     const RelativeRowRanges* relativeRows = nullptr);

// Throws an invalid-argument failure unless the number is "1", "2" or "3"; it becomes
// part of table names and statements.
void RequirePortfolioNumber(const std::string& portfolioNumber);

}  // namespace korvalin
