#pragma once
// The review blocks of the results report: one HTML table per kind of stock list (the
// money-volume categories, a portfolio candidate, the trend groups), with a row per list
// showing its charts, twelve statistics lines and its members from the most to the least
// profitable, losers in red. Each writer opens Results.mdb itself and leaves the file open.
#include <string>

namespace korvalin {

struct AnalysisRequest;
struct Session;
class TextFileWriter;

inline constexpr long kCategoriesReviewPosition = 23;
inline constexpr long kTrendGroupsReviewPosition = 24;
inline constexpr long kPortfolioReviewPosition = 26;

inline constexpr const char* kTrendGroupsNotice =
    "<BR>The trend groups analysis was not performed because selected correlation is negative!";

// The categories block: a row per row of CategoryAnalysis, in category order.
void WriteCategoriesReview(Session& s, const AnalysisRequest& run, TextFileWriter& file);
void WriteCategoriesReview(Session& s, TextFileWriter& file);  // over the session's current run
// The block of portfolio candidate portfolioNumber ("1", "2" or "3") with its one row, or
// the one line "<BR>PortfolioN is empty!" when the candidate has no stock.
void WritePortfolioReview(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber,
                          TextFileWriter& file);
void WritePortfolioReview(Session& s, const std::string& portfolioNumber, TextFileWriter& file);
// The trend groups block, a row per row of TgroupAnalysis in group order; only the notice
// line (and no database opened) when the correlation limit is negative.
void WriteTrendGroupsReview(Session& s, const AnalysisRequest& run, TextFileWriter& file);
void WriteTrendGroupsReview(Session& s, TextFileWriter& file);

}  // namespace korvalin
