#include "analysis/GroupStatistics.h"

#include <optional>
#include <utility>
#include <vector>

#include "analysis/PortfolioSelection.h"
#include "analysis/TrendGroups.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kCategoryPosition = 18;
constexpr long kTgroupPosition = 19;
constexpr long kPortfolioPosition = 201;

// The figure columns, in this order, over the member rows of QualityNew.
const std::string kFigures = std::string(" count(QualityNew.Symbol) AS StockCount, ") +
                             " sum(QualityNew.Q6) As SumDayMoney, " + " avg(QualityNew.Q6) As AvgDayMoney, " +
                             " avg(QualityNew.Q3) As Profit, " + " avg(QualityNew.Q7) As EndProfit, " +
                             " avg(QualityNew.Q8) As PortfoProfit, " + " avg(QualityNew.Q4) As PriceVolotality, " +
                             " avg(QualityNew.Q14) As VolumeVolotality, " + " avg(QualityNew.Q13) As VolumeRelGradient ";

// A count is a whole number and the sums and means are doubles, whatever the first row holds.
const std::vector<std::pair<std::string, db::TypeCode>> kFigureTypes = {
    {"StockCount", db::TypeCode::Long},       {"SumDayMoney", db::TypeCode::Double},
    {"AvgDayMoney", db::TypeCode::Double},    {"Profit", db::TypeCode::Double},
    {"EndProfit", db::TypeCode::Double},      {"PortfoProfit", db::TypeCode::Double},
    {"PriceVolotality", db::TypeCode::Double}, {"VolumeVolotality", db::TypeCode::Double},
    {"VolumeRelGradient", db::TypeCode::Double}};

constexpr const char* kPreset = "1000000.00";

std::optional<double> NumberOrNull(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asDouble();
}

// Fills Risk, MarketPortion and (for trend groups) GroupName of every row of `table`.
void FillListFigures(db::Database& db, const std::string& table, bool groupNames) {
    db::Result total = db.query("SELECT sum(Q6) AS TotalMoney  FROM QualityNew; ");
    const db::Value totalValue = total.eof() ? db::Value::Null() : total.field("TotalMoney");
    // The total is a 32-bit value; a sum beyond that range would be an infinity and give
    // every list a share of 0.
    const float totalMoney = totalValue.isNull() ? 0.0f : CheckedSingle(totalValue.asDouble(), "TotalMoney");

    db::TableCursor rows(db, table);
    const int profitField = rows.fieldIndex("Profit");
    const int volatilityField = rows.fieldIndex("PriceVolotality");
    const int sumField = rows.fieldIndex("SumDayMoney");
    const int riskField = rows.fieldIndex("Risk");
    const int portionField = rows.fieldIndex("MarketPortion");
    const int nameField = groupNames ? rows.fieldIndex("GroupName") : -1;
    const int groupField = groupNames ? rows.fieldIndex("GroupNum") : -1;
    for (rows.open(); !rows.eof(); rows.moveNext()) {
        const std::optional<double> profit = NumberOrNull(rows.field(profitField));
        const std::optional<double> volatility = NumberOrNull(rows.field(volatilityField));
        const std::optional<double> sumMoney = NumberOrNull(rows.field(sumField));
        rows.edit();
        rows.setField(riskField, profit ? RiskOf(*profit, volatility.value_or(0.0)) : 100.0);
        if (groupNames)
            rows.setField(nameField, std::string_view(GroupNameOf(static_cast<long>(rows.field(groupField).asDouble()))));
        // A list without members has no money volume and so no share either.
        rows.setField(portionField, sumMoney ? db::Value::Number(CheckedDivide(100.0 * *sumMoney, totalMoney, "market total"))
                                             : db::Value::Null());
        rows.update();
    }
}

// Creates `table` from the aggregate `select`, adds the columns and presets them.
void CreateListTable(db::Database& db, const std::string& table, const std::string& select,
                     const std::vector<std::string>& alterations, const std::string& preset) {
    db.selectInto(table, select, {}, kFigureTypes);
    for (const std::string& alteration : alterations) db.execute(alteration);
    db.execute(preset);
}

}  // namespace

void BuildCategoryAnalysis(Session& s) {
    s.ErrorPosition = kCategoryPosition;
    db::Database db = db::Database::Open(s.ResultsDbPath, {.journal = false});
    CreateListTable(db, kCategoryAnalysisTable,
                    "SELECT Q23, CategoryName, " + kFigures + " FROM QualityNew " + " GROUP BY Q23, CategoryName; ",
                    {"ALTER TABLE CategoryAnalysis ADD COLUMN MarketPortion SINGLE;  ",
                     "ALTER TABLE CategoryAnalysis ADD COLUMN Risk SINGLE;  "},
                    std::string("UPDATE CategoryAnalysis SET MarketPortion=") + kPreset + ", " + " Risk=" + kPreset + "; ");
    FillListFigures(db, kCategoryAnalysisTable, false);
    db.close();
}

void BuildTgroupAnalysis(Session& s) {
    s.ErrorPosition = kTgroupPosition;
    db::Database db = db::Database::Open(s.ResultsDbPath, {.journal = false});
    CreateListTable(db, kTgroupAnalysisTable,
                    "SELECT Groups.GroupNum, " + kFigures + " FROM Groups, QualityNew " +
                        " WHERE Groups.Stock=QualityNew.SymbolNum " + " GROUP BY Groups.GroupNum; ",
                    {"ALTER TABLE TgroupAnalysis ADD COLUMN GroupName TEXT;  ",
                     "ALTER TABLE TgroupAnalysis ADD COLUMN MarketPortion SINGLE;  ",
                     "ALTER TABLE TgroupAnalysis ADD COLUMN Risk SINGLE;  "},
                    std::string("UPDATE TgroupAnalysis SET ") + " MarketPortion=" + kPreset + ", " + " Risk=" + kPreset + "; ");
    FillListFigures(db, kTgroupAnalysisTable, true);
    db.close();
    s.ui.ProcessEvents();
}

void BuildPortfolioAnalysis(Session& s, const std::string& portfolioNumber) {
    RequirePortfolioNumber(portfolioNumber);
    s.ErrorPosition = kPortfolioPosition;
    const std::string portfolio = "Portfolio" + portfolioNumber;
    const std::string table = portfolio + "Analysis";
    db::Database db = db::Database::Open(s.ResultsDbPath, {.journal = false});
    CreateListTable(db, table,
                    "SELECT  " + kFigures + " FROM " + portfolio + ", QualityNew " + " WHERE " + portfolio +
                        ".Symbol=QualityNew.Symbol; ",
                    {"ALTER TABLE " + table + " ADD COLUMN GroupName TEXT;  ",
                     "ALTER TABLE " + table + " ADD COLUMN MarketPortion SINGLE;  ",
                     "ALTER TABLE " + table + " ADD COLUMN Risk SINGLE;  "},
                    "UPDATE " + table + " SET " + " GroupName='" + portfolio + "', " + " MarketPortion=" + kPreset +
                        ", " + " Risk=" + kPreset + "; ");
    FillListFigures(db, table, false);
    db.close();
}

double RiskOf(double profit, double priceVolatility) {
    if (!(profit > 0)) return 100.0;
    return static_cast<double>(static_cast<float>(100.0 * priceVolatility / (priceVolatility + profit)));
}

}  // namespace korvalin
