#pragma once
// The statistics tables of the stock lists: money-volume categories, trend groups and
// portfolios. Each row holds the same figures over its member rows of QualityNew, the
// list's share of the market's money volume and a risk estimate.
#include <string>

namespace korvalin {

struct Session;
struct AnalysisRequest;

// Each writes into the request's Results.mdb.
// CategoryAnalysis: one row per money-volume category (Q23, CategoryName) that has stocks.
void BuildCategoryAnalysis(Session& s, const AnalysisRequest& run);
// TgroupAnalysis: one row per group code present in Groups, with its GroupName.
void BuildTgroupAnalysis(Session& s, const AnalysisRequest& run);
// PortfolioNAnalysis for portfolioNumber "1", "2" or "3": exactly one row over the stocks
// of PortfolioN, GroupName PortfolioN.
void BuildPortfolioAnalysis(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber);

// 100 * priceVolatility / (priceVolatility + profit) when profit > 0, else 100.
double RiskOf(double profit, double priceVolatility);

}  // namespace korvalin
