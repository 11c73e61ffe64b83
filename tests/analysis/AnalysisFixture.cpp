/*
 * Fills a session's data folder with a History.mdb made from quote rows, and builds such rows from
 * price lists.
 */
#include "AnalysisFixture.h"

namespace korvalin::test {

AnalysisFixture::AnalysisFixture(const std::vector<QuoteRow>& rows) {
    // Has to come first: it sets the HistoryDbPath used next.
    SetDataPaths(s, dir.path().string());
    MakeHistoryDb(s.HistoryDbPath, rows);
}

std::vector<QuoteRow> Quotes(const std::string& symbol, const std::vector<double>& prices,
                             const std::vector<double>& volumes) {
    std::vector<QuoteRow> rows;
    // A price without a matching volume gets 1000.
    for (size_t i = 0; i < prices.size(); ++i)
        rows.push_back({symbol, DayIso(static_cast<int>(i) + 1), prices[i], i < volumes.size() ? volumes[i] : 1000.0});
    return rows;
}

}  // namespace korvalin::test
