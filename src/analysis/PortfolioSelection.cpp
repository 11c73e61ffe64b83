#include "analysis/PortfolioSelection.h"

#include <algorithm>
#include <map>
#include <vector>

#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kPortfolioPosition = 341;
constexpr long kProgressSteps = 4;

// PortfolioNSerie from the candidates' own rows of Relative, read by their row ranges: the
// same rows and means as the grouping statement, without scanning the whole table. The
// rows of a day are added in the order of Relative, as the statement adds them.
bool BuildSerieFromRowRanges(Session& s, db::Database& db, const std::string& portfolio, const std::string& serie) {
    const RelativeRowRanges& ranges = s.Analysis.RelativeRows;
    if (ranges.resultsDbPath.empty() || ranges.resultsDbPath != s.ResultsDbPath) return false;
    std::vector<std::pair<std::int64_t, std::int64_t>> candidates;
    for (db::Result r = db.query("SELECT Symbol FROM " + portfolio); !r.eof(); r.moveNext()) {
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
    db::Statement rows = db.prepare("SELECT DateNum, RelPrice, RelVolume FROM Relative WHERE rowid BETWEEN ? AND ?");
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
    db.execute("CREATE TABLE " + serie + " (DateNum INTEGER, AvgRelPrice DOUBLE, AvgRelVolume DOUBLE)");
    db::Statement insert =
        db.prepare("INSERT INTO " + serie + " (DateNum, AvgRelPrice, AvgRelVolume) VALUES (?, ?, ?)");
    for (const auto& [dateNum, sums] : days) {
        insert.bind(1, dateNum);
        if (sums.prices > 0) insert.bind(2, sums.price / static_cast<double>(sums.prices));
        else insert.bindNull(2);
        if (sums.volumes > 0) insert.bind(3, sums.volume / static_cast<double>(sums.volumes));
        else insert.bindNull(3);
        insert.run();
    }
    return true;
}

}  // namespace

void RequirePortfolioNumber(const std::string& portfolioNumber) {
    if (portfolioNumber != "1" && portfolioNumber != "2" && portfolioNumber != "3")
        throw Error(err::InvalidArgument, "Invalid portfolio number: " + portfolioNumber);
}

void SelectPortfolio(Session& s, const std::string& portfolioNumber) {
    RequirePortfolioNumber(portfolioNumber);
    const std::string portfolio = "Portfolio" + portfolioNumber;
    const std::string serie = portfolio + "Serie";
    ProgressBegin(s, kProgressSteps);
    s.ErrorPosition = kPortfolioPosition;
    db::Database db = db::Database::Open(s.ResultsDbPath, {.journal = false});
    // Equal profits keep the stock order.
    db.selectInto(portfolio, " SELECT * FROM QualityNew  WHERE Q23=" + portfolioNumber +
                                 " AND Q20<4.1 AND Q21<5.1 AND Q22<7.1  ORDER BY Q23, Q3 DESC, SymbolNum; ");
    ProgressStep(s);
    // Without the row ranges Relative is walked once and each of its rows looked up among
    // the few candidates; the other way round the engine would first index the whole of it.
    if (!BuildSerieFromRowRanges(s, db, portfolio, serie))
        db.selectInto(serie,
                      std::string("SELECT ") + " Relative.DateNum, " + " Avg(Relative.RelPrice) As AvgRelPrice, " +
                          " Avg(Relative.RelVolume) As AvgRelVolume " + " FROM Relative CROSS JOIN " + portfolio +
                          " WHERE " + portfolio + ".Symbol = Relative.Symbol " + " GROUP BY Relative.DateNum " +
                          " ORDER BY Relative.DateNum; ",
                      {}, {{"AvgRelPrice", db::TypeCode::Double}, {"AvgRelVolume", db::TypeCode::Double}});
    ProgressStep(s);
    db.execute("ALTER TABLE " + serie + " ADD COLUMN ChartName TEXT;  ");
    ProgressStep(s);
    db.execute("UPDATE " + serie + "  SET ChartName='" + portfolio + "'; ");
    ProgressStep(s);
    db.close();
    ProgressEnd(s);
}

}  // namespace korvalin
