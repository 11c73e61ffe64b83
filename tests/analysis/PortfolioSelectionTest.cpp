#include <gtest/gtest.h>

#include "analysis/Categories.h"
#include "analysis/PortfolioSelection.h"
#include "MarketFixture.h"

namespace korvalin {
namespace {

using Table = std::vector<std::vector<std::string>>;

struct PortfolioSelection : test::MarketFixture {
    struct Stock {
        float q3, q20, q21, q22, q23;
    };
    void Market(const std::vector<Stock>& stocks) {
        Allocate(static_cast<int>(stocks.size()));
        for (size_t i = 0; i < stocks.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            Q(3, n) = stocks[i].q3;
            Q(20, n) = stocks[i].q20;
            Q(21, n) = stocks[i].q21;
            Q(22, n) = stocks[i].q22;
            Q(23, n) = stocks[i].q23;
        }
        WriteQualityNew(s, Run());
        db::Database db = Results();
        db.execute("CREATE TABLE Relative(Symbol TEXT, DateNum INTEGER,  RelPrice SINGLE, RelVolume SINGLE ); ");
        db.close();
    }
    void Relative(const std::string& symbol, int dateNum, double price, double volume) {
        db::Database db = Results();
        db.execute("INSERT INTO Relative VALUES(?, ?, ?, ?)", {db::Value::Text(symbol), db::Value::Number(dateNum),
                                                                db::Value::Number(price), db::Value::Number(volume)});
        db.close();
    }
};

TEST_F(PortfolioSelection, TheCandidatesOfACategoryByProfit) {
    Market({
        {5, 1, 1, 1, 1},   // S1: candidate of portfolio 1
        {9, 4, 5, 7, 1},   // S2: at every bound, the most profitable
        {7, 5, 1, 1, 1},   // S3: money volume below the market mean
        {8, 1, 6, 1, 1},   // S4: far below its highest price
        {8, 1, 1, 8, 1},   // S5: closest to its lowest price
        {6, 0, 0, 0, 1},   // S6: category 0 passes the bounds
        {5, 1, 1, 1, 1},   // S7: same profit as S1, after it
        {50, 1, 1, 1, 2},  // S8: another category
    });
    Flag(6) = kFlagExcluded;  // flags are not consulted
    SelectPortfolio(s, Run(), "1");
    EXPECT_EQ(s.ErrorPosition, 341);
    EXPECT_EQ(Rows("SELECT Symbol FROM Portfolio1"), (Table{{"S2"}, {"S6"}, {"S1"}, {"S7"}}));
    EXPECT_EQ(Layout("Portfolio1"), Layout("QualityNew"));
    SelectPortfolio(s, Run(), "2");
    EXPECT_EQ(Rows("SELECT Symbol, SymbolNum, CategoryName FROM Portfolio2"), (Table{{"S8", "8", "Category2"}}));
    SelectPortfolio(s, Run(), "3");
    EXPECT_TRUE(Rows("SELECT * FROM Portfolio3").empty());
    EXPECT_TRUE(Rows("SELECT * FROM Portfolio3Serie").empty());
    EXPECT_EQ(Layout("Portfolio3Serie"),
              (std::vector<std::string>{"DateNum INTEGER", "AvgRelPrice DOUBLE", "AvgRelVolume DOUBLE", "ChartName TEXT"}));
}

TEST_F(PortfolioSelection, TheSeriesAveragesTheCandidatesPerDay) {
    Market({{5, 1, 1, 1, 1}, {9, 1, 1, 1, 1}, {1, 1, 1, 1, 2}});
    Relative("S1", 11, 100, 50);
    Relative("S2", 11, 110, 150);
    Relative("S1", 12, 104, 60);
    Relative("S2", 12, 90, 40);
    Relative("S2", 14, 80, 20);  // S1 has no row that day
    Relative("S3", 13, 500, 500);  // not a candidate: no row for day 13
    SelectPortfolio(s, Run(), "1");
    EXPECT_EQ(Rows("SELECT * FROM Portfolio1Serie"), (Table{{"11", "105", "100", "Portfolio1"},
                                                             {"12", "97", "50", "Portfolio1"},
                                                             {"14", "80", "20", "Portfolio1"}}));
}

TEST_F(PortfolioSelection, OnlyThreePortfoliosExist) {
    Market({{5, 1, 1, 1, 1}});
    EXPECT_THROW(SelectPortfolio(s, Run(), "0 OR 1=1"), Error);
    EXPECT_FALSE(Results().tableExists("Portfolio0 OR 1=1"));
}

}  // namespace
}  // namespace korvalin
