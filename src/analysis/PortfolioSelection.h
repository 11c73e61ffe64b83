#pragma once
// The three portfolio candidate lists, one per most traded money-volume category.
#include <string>

namespace korvalin {

struct Session;

// Creates PortfolioN (portfolioNumber "1", "2" or "3") in Results.mdb: the QualityNew rows
// of money-volume category N with Q20 <= 4, Q21 <= 5 and Q22 <= 7 by category number,
// most profitable (Q3) first; and PortfolioNSerie, their mean relative price and volume
// per day of Relative, with ChartName PortfolioN.
void SelectPortfolio(Session& s, const std::string& portfolioNumber);

// Throws an invalid-argument failure unless the number is "1", "2" or "3"; it becomes
// part of table names and statements.
void RequirePortfolioNumber(const std::string& portfolioNumber);

}  // namespace korvalin
