#pragma once
// The tables of the results database Results.mdb that an analysis run writes: one place
// for their names, columns and CREATE texts. The steps compose their statements from
// these constants and never spell a table or column name themselves.
//
// A new results table goes here: its name, its columns (a constant per column the code
// refers to) and its CREATE text or the declared types of the columns it adds, in the
// section of the step that writes it.
#include <array>
#include <string>
#include <string_view>

namespace korvalin::results {

// ---- Relative series and quality indicators -------------------------------------------

inline constexpr const char* kRelative = "Relative";
inline constexpr const char* kQuality = "Quality";

// Columns shared by several tables.
inline constexpr const char* kSymbol = "Symbol";
inline constexpr const char* kDateNum = "DateNum";

inline constexpr const char* kRelPrice = "RelPrice";
inline constexpr const char* kRelVolume = "RelVolume";

// The indicators Q1 .. Q30 (columns of Quality, QualityNew and the portfolios).
inline constexpr const char* kQualityPrefix = "Q";
inline std::string Q(int k) {
    return kQualityPrefix + std::to_string(k);
}

inline constexpr const char* kCreateRelative =
    "CREATE TABLE Relative(Symbol TEXT, DateNum INTEGER,  RelPrice SINGLE, RelVolume SINGLE ); ";
inline constexpr const char* kCreateQuality =
    "CREATE TABLE Quality(Symbol TEXT,  Q1 SINGLE, Q2 SINGLE, Q3 SINGLE, Q4 SINGLE, Q5 SINGLE,  Q6 SINGLE, Q7 SINGLE, "
    "Q8 SINGLE, Q9 SINGLE, Q10 SINGLE,  Q11 SINGLE, Q12 SINGLE, Q13 SINGLE, Q14 SINGLE, Q15 SINGLE,  Q16 SINGLE, Q17 "
    "SINGLE, Q18 SINGLE, Q19 SINGLE, Q20 SINGLE,  Q21 SINGLE, Q22 SINGLE, Q23 SINGLE, Q24 SINGLE, Q25 SINGLE,  Q26 "
    "SINGLE, Q27 SINGLE, Q28 SINGLE, Q29 SINGLE, Q30 SINGLE); ";

// ---- Money-volume categories ----------------------------------------------------------

// The money-volume intervals; any intervals table has these columns.
inline constexpr const char* kDVintervals = "DVintervals";
inline constexpr const char* kIntervalNum = "IntervalNum";
inline constexpr const char* kLimitHigh = "LimitHigh";
inline constexpr const char* kLimitLow = "LimitLow";
inline constexpr const char* kIntervalString = "IntervalString";
// CREATE text of an intervals table; `quotedName` is the table name as an SQL identifier.
std::string CreateIntervalsSql(const std::string& quotedName);

inline constexpr const char* kQualityNew = "QualityNew";
inline constexpr const char* kSymbolNum = "SymbolNum";
inline constexpr const char* kCategoryName = "CategoryName";
// The fields of QualityNew, by position: Symbol, SymbolNum, CategoryName, then Q1 .. Q30.
inline constexpr int kQualityNewFirstQ = 3;
inline constexpr const char* kCreateQualityNew =
    "CREATE TABLE QualityNew(Symbol TEXT, SymbolNum Integer,  CategoryName TEXT,  Q1 SINGLE, Q2 SINGLE, Q3 SINGLE, "
    "Q4 SINGLE, Q5 SINGLE,  Q6 SINGLE, Q7 SINGLE, Q8 SINGLE, Q9 SINGLE, Q10 SINGLE,  Q11 SINGLE, Q12 SINGLE, Q13 "
    "SINGLE, Q14 SINGLE, Q15 SINGLE,  Q16 SINGLE, Q17 SINGLE, Q18 SINGLE, Q19 SINGLE, Q20 SINGLE,  Q21 SINGLE, Q22 "
    "SINGLE, Q23 SINGLE, Q24 SINGLE, Q25 SINGLE,  Q26 SINGLE, Q27 SINGLE, Q28 SINGLE, Q29 SINGLE, Q30 SINGLE); ";

// ---- Correlations and trend groups ----------------------------------------------------

inline constexpr const char* kCorrelations = "Correlations";
inline constexpr const char* kStock1 = "Stock1";
inline constexpr const char* kStock2 = "Stock2";
inline constexpr const char* kCorrelation = "Correlation";
// CREATE text of a correlation table; `quotedName` is the table name as an SQL identifier.
std::string CreateCorrelationsSql(const std::string& quotedName);

inline constexpr const char* kGroups = "Groups";
inline constexpr const char* kStock = "Stock";
inline constexpr const char* kLeader = "Leader";
inline constexpr const char* kGroupNum = "GroupNum";
inline constexpr const char* kGroupItemCount = "GroupItemCount";
inline constexpr const char* kCreateGroups =
    " CREATE TABLE Groups(Stock INTEGER, Leader INTEGER, GroupNum INTEGER, GroupItemCount INTEGER); ";

// ---- Statistics of the stock lists ----------------------------------------------------

inline constexpr const char* kCategoryAnalysis = "CategoryAnalysis";
inline constexpr const char* kTgroupAnalysis = "TgroupAnalysis";

// The figure columns every statistics table has, in this order.
inline constexpr const char* kStockCount = "StockCount";
inline constexpr const char* kSumDayMoney = "SumDayMoney";
inline constexpr const char* kAvgDayMoney = "AvgDayMoney";
inline constexpr const char* kProfit = "Profit";
inline constexpr const char* kEndProfit = "EndProfit";
inline constexpr const char* kPortfoProfit = "PortfoProfit";
inline constexpr const char* kPriceVolotality = "PriceVolotality";
inline constexpr const char* kVolumeVolotality = "VolumeVolotality";
inline constexpr const char* kVolumeRelGradient = "VolumeRelGradient";
// The columns added after them, with their declared types.
inline constexpr const char* kGroupName = "GroupName";
inline constexpr const char* kMarketPortion = "MarketPortion";
inline constexpr const char* kRisk = "Risk";
inline constexpr const char* kGroupNameType = "TEXT";
inline constexpr const char* kMarketPortionType = "SINGLE";
inline constexpr const char* kRiskType = "SINGLE";

// ---- Portfolios -----------------------------------------------------------------------

// portfolioNumber is "1", "2" or "3" (RequirePortfolioNumber checks it).
// PortfolioN: the candidates, with the columns of QualityNew.
std::string PortfolioTable(const std::string& portfolioNumber);
// PortfolioNAnalysis: the statistics row of the portfolio.
std::string PortfolioAnalysisTable(const std::string& portfolioNumber);
// PortfolioNSerie: the chart series of the portfolio.
std::string PortfolioSerieTable(const std::string& portfolioNumber);

// ---- Chart series ---------------------------------------------------------------------

// The columns of a chart series table (PortfolioNSerie; the trend group and category
// series tables of the charts have them too), with the declared types of the first three.
inline constexpr const char* kAvgRelPrice = "AvgRelPrice";
inline constexpr const char* kAvgRelVolume = "AvgRelVolume";
inline constexpr const char* kChartName = "ChartName";
inline constexpr const char* kChartNameType = "TEXT";
// CREATE text of a series table without its key column; `name` is an SQL identifier.
std::string CreateSerieSql(const std::string& name);

// A column of a table laid out in code: its name and declared type.
struct ColumnLayout {
    std::string_view name;
    std::string_view declaredType;
};

// The trend group and category series, and the group sizes beside them.
inline constexpr const char* kTGroupSeries = "TGroupSeries";
inline constexpr const char* kCategorySeries = "CategorySeries";
inline constexpr const char* kGroupItemsCount = "GroupItemsCount";

inline constexpr std::array<ColumnLayout, 5> kTGroupSeriesLayout = {{{"GroupNum", "INTEGER"},
                                                                     {kDateNum, "INTEGER"},
                                                                     {kAvgRelPrice, "DOUBLE"},
                                                                     {kAvgRelVolume, "DOUBLE"},
                                                                     {kChartName, kChartNameType}}};
inline constexpr std::array<ColumnLayout, 5> kCategorySeriesLayout = {{{"Q23", "SINGLE"},
                                                                       {kCategoryName, "TEXT"},
                                                                       {kDateNum, "INTEGER"},
                                                                       {kAvgRelPrice, "DOUBLE"},
                                                                       {kAvgRelVolume, "DOUBLE"}}};
inline constexpr std::array<ColumnLayout, 3> kGroupItemsCountLayout = {
    {{"GroupNum", "INTEGER"}, {"GroupItemCount", "INTEGER"}, {"ItemCount", "INTEGER"}}};

}  // namespace korvalin::results
