#include "analysis/PortfolioSelection.h"

#include <algorithm>
#include <map>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/RelativeQuality.h"
#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

using namespace results;

constexpr long kPortfolioPosition = 341;
constexpr long kProgressSteps = 4;

// PortfolioNSerie from the candidates' own rows of Relative, read by their row ranges: the
// same rows and means as the grouping statement, without scanning the whole table. The
// rows of a day are added in the order of Relative, as the statement adds them.
void BuildSerieFromRowRanges(db::Database& db, const RelativeRowRanges& ranges, const std::string& portfolio,
                             const std::string& serie) {
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    for (db::Result r = db.query(std::string("SELECT ") + kSymbol + " FROM " + portfolio); !r.eof(); r.moveNext()) {
        const auto it = ranges.bySymbol.find(r.field(0).asText());
        if (it != ranges.bySymbol.end()) candidates.push_back(it->second);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // Sums and counts of the values that are not null, as the mean of the statement takes them.
    struct Sums {
        double price = 0, volume = 0;
        long prices = 0, volumes = 0;
    };
    std::map<std::int64_t, Sums> days;
    db::Statement rows = db.prepare(std::string("SELECT ") + kDateNum + ", " + kRelPrice + ", " + kRelVolume +
                                    " FROM " + kRelative + " WHERE rowid BETWEEN ? AND ?");
    for (const auto& [first, last] : candidates) {
        rows.bind(1, first);
        rows.bind(2, last);
        while (rows.step()) {
            if (rows.columnIsNull(0)) continue;
            Sums& day = days[rows.columnInt(0)];
            if (!rows.columnIsNull(1)) {
                day.price += rows.columnDouble(1);
                ++day.prices;
            }
            if (!rows.columnIsNull(2)) {
                day.volume += rows.columnDouble(2);
                ++day.volumes;
            }
        }
        rows.reset();
    }
    db.execute(CreateSerieSql(serie));
    db::Statement insert = db.prepare("INSERT INTO " + serie + " (" + kDateNum + ", " + kAvgRelPrice + ", " +
                                      kAvgRelVolume + ") VALUES (?, ?, ?)");
    for (const auto& [dateNum, sums] : days) {
        insert.bind(1, dateNum);
        if (sums.prices > 0) insert.bind(2, sums.price / static_cast<double>(sums.prices));
        else insert.bindNull(2);
        if (sums.volumes > 0) insert.bind(3, sums.volume / static_cast<double>(sums.volumes));
        else insert.bindNull(3);
        insert.run();
    }
}

// The grouping statement over the whole of Relative. It walks Relative once and looks each
// of its rows up among the few candidates; the other way round the engine would first
// index the whole of it.
void BuildSerieByGrouping(db::Database& db, const std::string& portfolio, const std::string& serie) {
    const std::string relative = kRelative;
    db.selectInto(serie,
                  "SELECT  " + relative + "." + kDateNum + ",  Avg(" + relative + "." + kRelPrice + ") As " +
                      kAvgRelPrice + ",  Avg(" + relative + "." + kRelVolume + ") As " + kAvgRelVolume + "  FROM " +
                      relative + " CROSS JOIN " + portfolio + " WHERE " + portfolio + "." + kSymbol + " = " + relative +
                      "." + kSymbol + "  GROUP BY " + relative + "." + kDateNum + "  ORDER BY " + relative + "." +
                      kDateNum + "; ",
                  {}, {{kAvgRelPrice, db::TypeCode::Double}, {kAvgRelVolume, db::TypeCode::Double}});
}

}  // namespace

void RequirePortfolioNumber(const std::string& portfolioNumber) {
    if (portfolioNumber != "1" && portfolioNumber != "2" && portfolioNumber != "3")
        throw Error(err::InvalidArgument, "Invalid portfolio number: " + portfolioNumber);
}

void SelectPortfolio(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber,
                     const RelativeRowRanges* relativeRows) {
    RequirePortfolioNumber(portfolioNumber);
    const std::string portfolio = PortfolioTable(portfolioNumber);
    const std::string serie = PortfolioSerieTable(portfolioNumber);
    ProgressBegin(s, kProgressSteps);
    s.ErrorPosition = kPortfolioPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    // Equal profits keep the stock order.
    db.selectInto(portfolio, " SELECT * FROM " + std::string(kQualityNew) + "  WHERE " + Q(23) + "=" + portfolioNumber +
                                 " AND " + Q(20) + "<4.1 AND " + Q(21) + "<5.1 AND " + Q(22) + "<7.1  ORDER BY " +
                                 Q(23) + ", " + Q(3) + " DESC, " + kSymbolNum + "; ");
    ProgressStep(s);
    if (relativeRows != nullptr)
        BuildSerieFromRowRanges(db, *relativeRows, portfolio, serie);
    else
        BuildSerieByGrouping(db, portfolio, serie);
    ProgressStep(s);
    db.execute("ALTER TABLE " + serie + " ADD COLUMN " + kChartName + " " + kChartNameType + ";  ");
    ProgressStep(s);
    db.execute("UPDATE " + serie + "  SET " + kChartName + "='" + portfolio + "'; ");
    ProgressStep(s);
    db.close();
    ProgressEnd(s);
}

}  // namespace korvalin
