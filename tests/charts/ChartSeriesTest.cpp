/*
 * Stock rows are averaged into chart series here, and chart series are turned into bitmap files.
 * The build tests fill a small results database through Market, run a build function, then read
 * the new table back and compare its columns and averages. The paint tests write a series table by
 * hand, run PaintSeriesCharts and look at which files appear. Where the picture itself matters,
 * the same values are drawn a second time directly from the matrices and the two files are
 * compared byte for byte. Both halves share the session's window, which must be set first because
 * it sizes the matrices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ChartFixture.h"
#include "analysis/AnalysisRequest.h"
#include "analysis/Categories.h"
#include "analysis/RelativeQuality.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendGroups.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "support/Tables.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using test::Table;

struct ChartSeries : test::ChartFixture {
    // The database must already exist as a file, because the helpers below and Market only open
    // it.
    ChartSeries() { db::Database::Create(s.ResultsDbPath).close(); }

    db::Database Results() { return db::Database::Open(s.ResultsDbPath); }
    // Each call opens and closes its own connection, so none of the helper's connections is still
    // open when the code under test runs.
    void Execute(const std::string& sql, const std::vector<db::Value>& params = {}) {
        db::Database db = Results();
        db.execute(sql, params);
        db.close();
    }
    Table Rows(const std::string& sql) { return test::Rows(s.ResultsDbPath, sql); }
    std::vector<std::string> Layout(const std::string& table) { return test::DeclaredColumns(s.ResultsDbPath, table); }
    // Joins name and declared type with one blank, the form in which Layout has to return its
    // columns for the comparison to hold.
    template <std::size_t N>
    static std::vector<std::string> Expected(const std::array<ColumnLayout, N>& layout) {
        std::vector<std::string> out;
        for (const ColumnLayout& c : layout) out.push_back(std::string(c.name) + " " + std::string(c.declaredType));
        return out;
    }

    // Three stocks in categories 1, 1, 2 with their relative rows on days 1 and 2.
    void Market() {
        Window(2, 1, 2);
        WorkingMatrices& m = s.Analysis.Matrices;
        m.StockCount = 3;
        for (int i = 1; i <= 3; ++i) {
            m.SymbolNames[m.StockColumnBase + i] = "S" + std::to_string(i);
            m.QualityMatrix(23, m.StockColumnBase + i) = i < 3 ? 1.0f : 2.0f;
        }
        // Relative names stocks by symbol while Groups uses their numbers, and QualityNew holds
        // both. The names and categories therefore have to be in the matrices before this call.
        WriteQualityNew(s, CaptureAnalysisRequest(s));
        Execute(results::kCreateRelative);
        // S3 has no row on day 2. An average must then divide by the rows present: for all three
        // stocks day 1 gives (100 + 90 + 50) / 3 = 80, but day 2 gives (110 + 130) / 2 = 120.
        const std::vector<std::tuple<std::string, int, double, double>> relative = {
            {"S1", 1, 100, 10}, {"S1", 2, 110, 20}, {"S2", 1, 90, 30}, {"S2", 2, 130, 40}, {"S3", 1, 50, 70}};
        for (const auto& [symbol, day, price, volume] : relative)
            Execute("INSERT INTO Relative VALUES(?, ?, ?, ?)", {db::Value::Text(symbol), db::Value::Number(day),
                                                                db::Value::Number(price), db::Value::Number(volume)});
        // S1 leads trend group 1 with S2; S3 is an orphan; all are in All and Included.
        Execute(" CREATE TABLE Groups(Stock INTEGER, Leader INTEGER, GroupNum INTEGER, GroupItemCount INTEGER); ");
        // The fields are stock, leader, group number and item count. A stock appears once for each
        // list it belongs to, so S1 and S2 have three rows each, and so does S3 with -1 in place
        // of group 1.
        for (auto [stock, leader, group, count] : std::vector<std::array<int, 4>>{{1, 0, -5, 0},
                                                                                  {2, 0, -5, 0},
                                                                                  {3, 0, -5, 0},
                                                                                  {1, 0, -3, 0},
                                                                                  {2, 0, -3, 0},
                                                                                  {3, 0, -3, 0},
                                                                                  {1, 1, 1, 2},
                                                                                  {2, 1, 1, 2},
                                                                                  {3, 0, -1, 0}})
            Execute("INSERT INTO Groups VALUES(?, ?, ?, ?)", {db::Value::Number(stock), db::Value::Number(leader),
                                                              db::Value::Number(group), db::Value::Number(count)});
    }

    // A chart series table keyed by ChartName with the given rows (key, day, price, volume).
    void SeriesTable(const std::string& name, const std::vector<std::tuple<db::Value, int, double, double>>& rows) {
        // The key is the last column here although it comes first in the tuples, so it is bound
        // last below.
        Execute("CREATE TABLE " + name + " (DateNum INTEGER, AvgRelPrice DOUBLE, AvgRelVolume DOUBLE, ChartName TEXT)");
        for (const auto& [key, day, price, volume] : rows)
            Execute("INSERT INTO " + name + " VALUES(?, ?, ?, ?)",
                    {db::Value::Number(day), db::Value::Number(price), db::Value::Number(volume), key});
    }
    // The search does not go into subfolders, so files DirectBitmap leaves in "direct" are not
    // counted.
    std::set<std::string> Bitmaps() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".bmp") out.insert(e.path().filename().string());
        return out;
    }
    // The bitmap SaveChartBitmap makes of these price and volume series (by row).
    std::string DirectBitmap(const std::string& name, const std::vector<float>& price,
                             const std::vector<float>& volume) {
        // Overwrites the work columns, so a test that wants to see what PaintSeriesCharts left in
        // them has to look first. Clearing comes before filling because a series shorter than the
        // window would otherwise keep old values in its last rows.
        WorkingMatrices& m = s.Analysis.Matrices;
        for (int c = 1; c <= 10; ++c) ClearColumn(m, c);
        Fill(1, price);
        Fill(2, volume);
        const std::string saved = s.ResultsDir;
        // A folder of its own keeps this file from replacing the painted one of the same name,
        // which is still to be compared.
        s.ResultsDir = dir.file("direct") + "/";
        fs::create_directories(s.ResultsDir);
        ChartCanvas canvas(s.AppDir);
        LayoutCharts(canvas);
        SaveChartBitmap(s, canvas, name);
        s.ResultsDir = saved;
        return test::ReadAll(dir.file("direct/" + name + ".bmp"));
    }
    std::string Painted(const std::string& name) { return test::ReadAll(dir.file(name + ".bmp")); }
};

db::Value Key(const std::string& k) {
    return db::Value::Text(k);
}

TEST_F(ChartSeries, TrendGroupSeriesAndItemCounts) {
    Market();
    BuildTGroupSeries(s);
    EXPECT_EQ(s.ErrorPosition, 2);
    EXPECT_EQ(Layout(kTGroupSeriesTable), Expected(kTGroupSeriesLayout));
    // A stock adds to each of its groups; the orphan's group only has its own day.
    EXPECT_EQ(Rows("SELECT * FROM TGroupSeries"), (Table{{"-5", "1", "80", "36.666666666666664", "All"},
                                                         {"-5", "2", "120", "30", "All"},
                                                         {"-3", "1", "80", "36.666666666666664", "Included"},
                                                         {"-3", "2", "120", "30", "Included"},
                                                         {"-1", "1", "50", "70", "Orphans"},
                                                         {"1", "1", "95", "20", "TrendGroup 1"},
                                                         {"1", "2", "120", "30", "TrendGroup 1"}}));
    EXPECT_EQ(Layout(kGroupItemsCountTable), Expected(kGroupItemsCountLayout));
    // The last value is counted from the rows of Groups: the -5 rows carry an item count of 0, yet
    // three of them give 3.
    EXPECT_EQ(Rows("SELECT * FROM GroupItemsCount"),
              (Table{{"-5", "0", "3"}, {"-3", "0", "3"}, {"-1", "0", "1"}, {"1", "2", "2"}}));
    EXPECT_FALSE(ui.busy);
    // Built once per results database: a second build is refused like SELECT ... INTO.
    EXPECT_THROW(BuildTGroupSeries(s), DbError);
}

TEST_F(ChartSeries, CategorySeriesOverEveryStockOfItsCategory) {
    Market();
    BuildCategorySeries(s);
    EXPECT_EQ(s.ErrorPosition, 3);
    EXPECT_EQ(Layout(kCategorySeriesTable), Expected(kCategorySeriesLayout));
    // S1 and S2 share category 1, so day 1 gives (100 + 90) / 2 = 95 and (10 + 30) / 2 = 20. S3
    // alone makes up category 2 and has no second day.
    EXPECT_EQ(Rows("SELECT * FROM CategorySeries"), (Table{{"1", "Category1", "1", "95", "20"},
                                                           {"1", "Category1", "2", "120", "30"},
                                                           {"2", "Category2", "1", "50", "70"}}));
}

TEST_F(ChartSeries, OneBitmapPerListInKeyOrder) {
    // Matrix rows count from the start of the window, so DateNum 11 is row 1, 13 is row 3 and 16
    // is row 6.
    Window(6, 2, 5, 11);  // DateNums 11 .. 16
    // Rows out of order and out of the window: "Early" has rows only before the window and
    // starts no list; the rows of a null or empty key are ignored.
    SeriesTable("TgroupSeries", {{Key("TrendGroup 1"), 13, 120, 80},
                                 {Key("All"), 11, 100, 100},
                                 {Key("Early"), 9, 500, 500},
                                 {Key("TrendGroup 1"), 11, 110, 90},
                                 {Key("All"), 12, 105, 95},
                                 {db::Value::Null(), 12, 999, 999},
                                 {Key(""), 12, 999, 999},
                                 {Key("All"), 17, 700, 700},  // after the window
                                 {Key("TrendGroup 1"), 16, 130, 70}});
    PaintSeriesCharts(s, "TgroupSeries", kChartNameColumn);
    EXPECT_EQ(s.ErrorPosition, 7);
    EXPECT_EQ(Bitmaps(), (std::set<std::string>{"All.bmp", "TrendGroup 1.bmp"}));
    // The work columns hold the last list; its missing days stay 0.
    const WorkingMatrices& m = s.Analysis.Matrices;
    // "TrendGroup 1" sorts after "All", so its prices for days 11, 13 and 16 are the ones left in
    // rows 1, 3 and 6.
    const std::vector<float> lastPrice = {110, 0, 120, 0, 0, 130};
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(m.SeriesMatrix(r, 1), lastPrice[r - 1]) << r;
    EXPECT_EQ(m.SeriesMatrix(6, 2), 70.0f);
    // Each list is painted from its own rows only, whatever the order of the table.
    EXPECT_EQ(Painted("TrendGroup 1"), DirectBitmap("TrendGroup 1", lastPrice, {90, 0, 80, 0, 0, 70}));
    // The 700 of day 17 must not show up; only days 11 and 12 count for this list.
    EXPECT_EQ(Painted("All"), DirectBitmap("All", {100, 105}, {100, 95}));
}

TEST_F(ChartSeries, TablesOfOneRowOrNoneGiveNoBitmap) {
    Window(5, 2, 4);
    SeriesTable("Portfolio3Serie", {});
    SeriesTable("Portfolio2Serie", {{Key("Portfolio2"), 1, 100, 100}});
    SeriesTable("Portfolio1Serie", {{Key("Portfolio1"), 1, 100, 100}, {Key("Portfolio1"), 2, 104, 90}});
    Cell(3, 7) = 5.0f;  // a scratch column that the walk clears
    for (const char* table : {"Portfolio3Serie", "Portfolio2Serie"}) PaintSeriesCharts(s, table, kChartNameColumn);
    EXPECT_TRUE(Bitmaps().empty());
    // The clearing happens even though neither table gave a bitmap.
    EXPECT_EQ(Cell(3, 7), 0.0f);
    PaintSeriesCharts(s, "Portfolio1Serie", kChartNameColumn);
    EXPECT_EQ(Bitmaps(), (std::set<std::string>{"Portfolio1.bmp"}));
}

TEST_F(ChartSeries, TheWindowDecidesWhereAListStarts) {
    Window(3, 1, 3, 5);  // DateNums 5 .. 7
    // "B" precedes the window only; "C" starts inside it. "A" is in the window.
    SeriesTable("S", {{Key("A"), 5, 1, 1}, {Key("A"), 6, 2, 2}, {Key("B"), 4, 3, 3}, {Key("C"), 7, 4, 4}});
    PaintSeriesCharts(s, "S", kChartNameColumn);
    EXPECT_EQ(Bitmaps(), (std::set<std::string>{"A.bmp", "C.bmp"}));
    // One row is enough for a list when its table holds more. The two leading zeros also show that
    // the values 1 and 2 of "A", painted before, are gone.
    EXPECT_EQ(Painted("C"), DirectBitmap("C", {0, 0, 4}, {0, 0, 4}));
}

TEST_F(ChartSeries, AValueBeyondSinglePrecisionFails) {
    Window(3, 1, 3);
    // 1e300 fits the DOUBLE column but not a float of the matrix, whose largest value is about
    // 3.4e38. The second row keeps the table from being passed over as one of a single row.
    SeriesTable("S", {{Key("A"), 1, 1e300, 1}, {Key("A"), 2, 2, 2}});
    EXPECT_THROW(PaintSeriesCharts(s, "S", kChartNameColumn), ArithmeticError);
    // The position is the same as after a successful run, so it is already set when the conversion
    // fails.
    EXPECT_EQ(s.ErrorPosition, 7);
}

}  // namespace
}  // namespace korvalin
