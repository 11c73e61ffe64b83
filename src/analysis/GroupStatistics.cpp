/*
 * Aggregates the rows of QualityNew into one statistics table per kind of stock list, in two
 * passes. The first creates the table from a grouping query and adds the columns the query cannot
 * supply, with preset values. The second walks the finished rows and computes risk and market
 * share from the aggregates. QualityNew must already be in the results database, as must Groups
 * for the trend groups and the portfolio's own table for a portfolio. The builders differ mainly
 * in the query and in where the group name comes from.
 */
#include "analysis/GroupStatistics.h"

#include <optional>
#include <utility>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/PortfolioSelection.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendGroups.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

using namespace results;

constexpr long kCategoryPosition = 18;
constexpr long kTgroupPosition = 19;
constexpr long kPortfolioPosition = 201;

// " fn(QualityNew.column) As alias"
std::string Figure(const char* function, const std::string& column, const char* alias) {
    // The column is qualified with its table because a portfolio table is a copy of QualityNew's
    // columns, and a bare name would be ambiguous in that join.
    return std::string(" ") + function + "(" + kQualityNew + "." + column + ") As " + alias;
}

// The figure columns, in this order, over the member rows of QualityNew.
const std::string kFigures = Figure("count", kSymbol, kStockCount) + ", " + Figure("sum", Q(6), kSumDayMoney) + ", " +
                             Figure("avg", Q(6), kAvgDayMoney) + ", " + Figure("avg", Q(3), kProfit) + ", " +
                             Figure("avg", Q(7), kEndProfit) + ", " + Figure("avg", Q(8), kPortfoProfit) + ", " +
                             Figure("avg", Q(4), kPriceVolotality) + ", " + Figure("avg", Q(14), kVolumeVolotality) +
                             ", " + Figure("avg", Q(13), kVolumeRelGradient) + " ";

// A count is a whole number and the sums and means are doubles, whatever the first row holds.
const std::vector<std::pair<std::string, db::TypeCode>> kFigureTypes = {
    {kStockCount, db::TypeCode::Long},         {kSumDayMoney, db::TypeCode::Double},
    {kAvgDayMoney, db::TypeCode::Double},      {kProfit, db::TypeCode::Double},
    {kEndProfit, db::TypeCode::Double},        {kPortfoProfit, db::TypeCode::Double},
    {kPriceVolotality, db::TypeCode::Double},  {kVolumeVolotality, db::TypeCode::Double},
    {kVolumeRelGradient, db::TypeCode::Double}};

// Kept as text because it is pasted into the UPDATE statement. FillListFigures replaces it in both
// columns of the rows it visits.
constexpr const char* kPreset = "1000000.00";
constexpr const char* kTotalMoney = "TotalMoney";

// Keeps a null apart from a real 0: SQL gives null for the sum or mean of no values, and the
// callers treat the two differently.
std::optional<double> NumberOrNull(const db::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asDouble();
}

// Fills Risk, MarketPortion and (for trend groups) GroupName of every row of `table`.
void FillListFigures(db::Database& db, const std::string& table, bool groupNames) {
    // The divisor of the shares is the money volume of all stocks in QualityNew, not just of those
    // that belong to some list.
    db::Result total =
        db.query("SELECT sum(" + Q(6) + ") AS " + kTotalMoney + "  FROM " + std::string(kQualityNew) + "; ");
    // The sum over an empty QualityNew is null and is taken as a total of 0.
    const db::Value totalValue = total.eof() ? db::Value::Null() : total.field(kTotalMoney);
    // The total is a 32-bit value; a sum beyond that range would be an infinity and give
    // every list a share of 0.
    const float totalMoney = totalValue.isNull() ? 0.0f : CheckedSingle(totalValue.asDouble(), kTotalMoney);

    db::TableCursor rows(db, table);
    const int profitField = rows.fieldIndex(kProfit);
    const int volatilityField = rows.fieldIndex(kPriceVolotality);
    const int sumField = rows.fieldIndex(kSumDayMoney);
    const int riskField = rows.fieldIndex(kRisk);
    const int portionField = rows.fieldIndex(kMarketPortion);
    // The two -1 values are not used as field numbers, since the loop reads them under the same
    // groupNames condition.
    const int nameField = groupNames ? rows.fieldIndex(kGroupName) : -1;
    const int groupField = groupNames ? rows.fieldIndex(kGroupNum) : -1;
    for (rows.open(); !rows.eof(); rows.moveNext()) {
        const std::optional<double> profit = NumberOrNull(rows.field(profitField));
        const std::optional<double> volatility = NumberOrNull(rows.field(volatilityField));
        const std::optional<double> sumMoney = NumberOrNull(rows.field(sumField));
        rows.edit();
        // A list without a mean profit gets the full risk of 100. A missing volatility counts as
        // 0, which gives a risk of 0 when the profit is positive.
        rows.setField(riskField, profit ? RiskOf(*profit, volatility.value_or(0.0)) : 100.0);
        if (groupNames)
            rows.setField(nameField, std::string_view(GroupNameOf(static_cast<long>(rows.field(groupField).asDouble()))));
        // A list without members has no money volume and so no share either.
        rows.setField(portionField, sumMoney ? db::Value::Number(CheckedDivide(100.0 * *sumMoney, totalMoney, "market total"))
                                             : db::Value::Null());
        rows.update();
    }
}

// "ALTER TABLE table ADD COLUMN column type;  "
std::string AddColumn(const std::string& table, const char* column, const char* type) {
    return "ALTER TABLE " + table + " ADD COLUMN " + column + " " + type + ";  ";
}

// Creates `table` from the aggregate `select`, adds the columns and presets MarketPortion
// and Risk (`firstPresets` goes before them).
void CreateListTable(db::Database& db, const std::string& table, const std::string& select, bool withGroupName,
                     const std::string& firstPresets = std::string()) {
    // The order matters: the query creates the table with its own columns, and the added ones must
    // exist before the UPDATE can name them. The text in firstPresets has to end with a comma,
    // because the next assignment follows it directly, and a group name set there needs
    // withGroupName to be true.
    db.selectInto(table, select, {}, kFigureTypes);
    if (withGroupName) db.execute(AddColumn(table, kGroupName, kGroupNameType));
    db.execute(AddColumn(table, kMarketPortion, kMarketPortionType));
    db.execute(AddColumn(table, kRisk, kRiskType));
    db.execute("UPDATE " + table + " SET " + firstPresets + kMarketPortion + "=" + kPreset + ",  " + kRisk + "=" +
               kPreset + "; ");
}

}  // namespace

void BuildCategoryAnalysis(Session& s, const AnalysisRequest& run) {
    s.ErrorPosition = kCategoryPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    // The name is derived from the category number when QualityNew is written, so grouping by both
    // still gives one row per category. It is in the grouping so that it can be selected next to
    // the aggregates.
    CreateListTable(db, kCategoryAnalysis,
                    "SELECT " + Q(23) + ", " + kCategoryName + ", " + kFigures + " FROM " + kQualityNew +
                        "  GROUP BY " + Q(23) + ", " + kCategoryName + "; ",
                    false);
    FillListFigures(db, kCategoryAnalysis, false);
    db.close();
}

void BuildTgroupAnalysis(Session& s, const AnalysisRequest& run) {
    s.ErrorPosition = kTgroupPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    const std::string groups = kGroups;
    // The join is by stock number. A stock without a row in Groups drops out, and one listed under
    // two group codes counts in both rows, so the market shares need not add up to 100.
    CreateListTable(db, kTgroupAnalysis,
                    "SELECT " + groups + "." + kGroupNum + ", " + kFigures + " FROM " + groups + ", " + kQualityNew +
                        "  WHERE " + groups + "." + kStock + "=" + kQualityNew + "." + kSymbolNum + "  GROUP BY " +
                        groups + "." + kGroupNum + "; ",
                    true);
    FillListFigures(db, kTgroupAnalysis, true);
    db.close();
    s.ui.ProcessEvents();
}

void BuildPortfolioAnalysis(Session& s, const AnalysisRequest& run, const std::string& portfolioNumber) {
    // Checked before anything else, since the number becomes part of the table names used in the
    // SQL text.
    RequirePortfolioNumber(portfolioNumber);
    s.ErrorPosition = kPortfolioPosition;
    const std::string portfolio = PortfolioTable(portfolioNumber);
    const std::string table = PortfolioAnalysisTable(portfolioNumber);
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    // Without a GROUP BY the aggregate returns one row even when the portfolio is empty. Its count
    // is then 0 and its means are null, which leads to a risk of 100 and a null market share.
    CreateListTable(db, table,
                    "SELECT  " + kFigures + " FROM " + portfolio + ", " + kQualityNew + "  WHERE " + portfolio + "." +
                        kSymbol + "=" + kQualityNew + "." + kSymbol + "; ",
                    true, std::string(" ") + kGroupName + "='" + portfolio + "',  ");
    // Called without group names although the table has that column: the preset has already filled
    // it with the portfolio's table name, and there is no group number here to derive one from.
    FillListFigures(db, table, false);
    db.close();
}

double RiskOf(double profit, double priceVolatility) {
    // Written as a negated comparison so that a NaN profit also gives 100, along with zero and
    // negative ones.
    if (!(profit > 0)) return 100.0;
    // A volatility of 3 with a profit of 1 gives 75. The quotient is rounded to 32 bits before it
    // is widened again, so the stored double has single precision.
    return static_cast<double>(static_cast<float>(100.0 * priceVolatility / (priceVolatility + profit)));
}

}  // namespace korvalin
