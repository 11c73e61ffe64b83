#include "charts/ChartSeries.h"

#include <optional>
#include <span>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/TrendGroups.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"
#include "setup/WorkingMatrices.h"
#include "shell/Errors.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kTGroupSeriesPosition = 2;
constexpr long kCategorySeriesPosition = 3;
constexpr long kPaintPosition = 7;
constexpr long kTGroupSeriesSteps = 4;
constexpr long kCategorySeriesSteps = 7;
constexpr int kChartPriceColumn = 1;
constexpr int kChartVolumeColumn = 2;
constexpr int kChartWorkColumns = 10;

// Creates `table` with its layout and fills it from `select`, whose columns come in the
// same order. Like SELECT ... INTO, it refuses a table that exists already. Writing the
// layout out spares running the grouping twice (once to learn the column types).
void CreateAndFill(db::Database& db, const std::string& table, std::span<const ColumnLayout> layout,
                   const std::string& select) {
    if (db.tableExists(table)) throw DbError(db::ErrTableExists, "Table '" + table + "' already exists.");
    std::string columns;
    for (const ColumnLayout& c : layout) {
        if (!columns.empty()) columns += ", ";
        columns += db::QuoteName(c.name) + " " + std::string(c.declaredType);
    }
    db.execute("CREATE TABLE " + db::QuoteName(table) + " (" + columns + ")");
    db.execute("INSERT INTO " + db::QuoteName(table) + " " + select);
}

void ClearChartColumns(WorkingMatrices& m) {
    for (int c = 1; c <= kChartWorkColumns; ++c) ClearColumn(m, c);
}

// A day's value as the work column holds it: 32-bit, a null (no value that day) as 0.
float ChartValue(const db::Value& v, const char* what) {
    return v.isNull() ? 0.0f : CheckedSingle(v.asDouble(), what);
}

}  // namespace

void BuildTGroupSeries(Session& s) { BuildTGroupSeries(s, CaptureAnalysisRequest(s)); }

void BuildTGroupSeries(Session& s, const AnalysisRequest& run) {
    ProgressBegin(s, kTGroupSeriesSteps);
    s.ErrorPosition = kTGroupSeriesPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    ProgressStep(s);
    // The ChartName column comes last, added after the grouping as its own step.
    CreateAndFill(db, kTGroupSeriesTable, std::span(kTGroupSeriesLayout).first(kTGroupSeriesLayout.size() - 1),
                  kTGroupSeriesSelect);
    ProgressStep(s);
    db.execute(kTGroupSeriesAddName);
    ProgressStep(s);
    std::vector<long> groups;
    for (db::Result r = db.query("SELECT DISTINCT GroupNum FROM TGroupSeries WHERE GroupNum IS NOT NULL; "); !r.eof();
         r.moveNext())
        groups.push_back(static_cast<long>(r.field(0).asDouble()));
    db::Statement name = db.prepare("UPDATE TGroupSeries SET ChartName = ? WHERE GroupNum = ?");
    for (const long group : groups) {
        name.bind(1, std::string_view(GroupNameOf(group)));
        name.bind(2, static_cast<std::int64_t>(group));
        name.run();
    }
    ProgressStep(s);
    CreateAndFill(db, kGroupItemsCountTable, kGroupItemsCountLayout, kGroupItemsCountSelect);
    ProgressStep(s);
    db.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
}

void BuildCategorySeries(Session& s) { BuildCategorySeries(s, CaptureAnalysisRequest(s)); }

void BuildCategorySeries(Session& s, const AnalysisRequest& run) {
    ProgressBegin(s, kCategorySeriesSteps);
    ProgressStep(s);
    s.ErrorPosition = kCategorySeriesPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    CreateAndFill(db, kCategorySeriesTable, kCategorySeriesLayout, kCategorySeriesSelect);
    db.close();
    ProgressEnd(s);
}

void PaintSeriesCharts(Session& s, const std::string& tableName, const std::string& keyColumn) {
    PaintSeriesCharts(s, CaptureAnalysisRequest(s), tableName, keyColumn);
}

void PaintSeriesCharts(Session& s, const AnalysisRequest& run, const std::string& tableName, const std::string& keyColumn) {
    s.ErrorPosition = kPaintPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    db::Result rows = db.query("SELECT * FROM " + db::QuoteName(tableName) + " ORDER BY " + db::QuoteName(keyColumn) +
                               ", " + kDateNumColumn + "; ");
    WorkingMatrices& m = s.Analysis.Matrices;
    const AnalysisWindows& w = run.Windows;
    ClearChartColumns(m);

    // A table of one row or none gives no chart: look at the second row before painting.
    if (!rows.eof()) {
        const int keyField = rows.fieldIndex(keyColumn);
        const int dayField = rows.fieldIndex(kDateNumColumn);
        const int priceField = rows.fieldIndex(kAvgRelPriceColumn);
        const int volumeField = rows.fieldIndex(kAvgRelVolumeColumn);
        struct Row {
            db::Value key, day, price, volume;
        };
        auto read = [&] {
            return Row{rows.field(keyField), rows.field(dayField), rows.field(priceField), rows.field(volumeField)};
        };
        Row row = read();
        rows.moveNext();
        if (!rows.eof()) {
            ChartCanvas canvas(s.AppDir);
            LayoutCharts(canvas);
            std::string current;
            for (bool more = true; more;) {
                const std::optional<long> day =
                    row.day.isNull() ? std::nullopt : std::optional<long>(static_cast<long>(row.day.asDouble()));
                const std::string key = row.key.isNull() ? std::string() : row.key.asText();
                if (day && *day >= w.DisplayFrom && *day <= w.DisplayTo && !key.empty()) {
                    if (key != current) {
                        if (!current.empty()) SaveChartBitmap(s, run, canvas, current);
                        ClearChartColumns(m);
                        current = key;
                    }
                    const long r = *day - w.DisplayFrom + 1;
                    if (r < m.DayCapacity) {
                        m.SeriesMatrix(static_cast<int>(r), kChartPriceColumn) =
                            ChartValue(row.price, kAvgRelPriceColumn);
                        m.SeriesMatrix(static_cast<int>(r), kChartVolumeColumn) =
                            ChartValue(row.volume, kAvgRelVolumeColumn);
                    }
                }
                more = !rows.eof();
                if (more) {
                    row = read();
                    rows.moveNext();
                }
            }
            if (!current.empty()) SaveChartBitmap(s, run, canvas, current);
        }
    }
    db.close();
    s.ui.ProcessEvents();
}

}  // namespace korvalin
