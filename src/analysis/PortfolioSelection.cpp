#include "analysis/PortfolioSelection.h"

#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kPortfolioPosition = 341;
constexpr long kProgressSteps = 4;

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
    // Relative is walked once and each of its rows looked up among the few candidates; the
    // other way round the engine would first index the whole of Relative.
    db.selectInto(serie,
                  std::string("SELECT ") + " Relative.DateNum, " + " Avg(Relative.RelPrice) As AvgRelPrice, " +
                      " Avg(Relative.RelVolume) As AvgRelVolume " + " FROM Relative CROSS JOIN " + portfolio + " WHERE " +
                      portfolio + ".Symbol = Relative.Symbol " + " GROUP BY Relative.DateNum " +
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
