#include "charts/ChartSeries.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/TrendGroups.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"
#include "db/RowVisitor.h"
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

// ---- The series in memory -------------------------------------------------------------
//
// The grouping statements visit their rows in a fixed order: the trend-group statement walks
// Groups by rowid and, for each row, the stock's rows of Relative by DateNum; the category
// statement walks Relative by rowid. Their means are sums in that order divided by the
// count. The tables as the analysis writes them (each stock's rows of Relative one block,
// its days rising; whole numbers as keys; one QualityNew row per stock) let one read of
// Relative give the same sums; any other content is left to the statements.

struct RelativeRow {
    std::size_t day = 0;  // index into RelativeTable::days
    double price = 0.0, volume = 0.0;
    bool priceNull = false, volumeNull = false;
};

struct RelativeTable {
    std::vector<std::int64_t> days;                                               // the distinct DateNums, ascending
    std::vector<RelativeRow> rows;                                                // in rowid order
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> blocks;  // symbol: first row, end
    std::vector<std::string> order;  // the symbols in the order of their blocks
};

bool IsNumber(db::StorageClass c) {
    return c == db::StorageClass::Integer || c == db::StorageClass::Real;
}

// Relative, or nothing when its rows are not one block of rising days per stock. The rows
// are visited inside SQLite (a function in the WHERE clause that lets none out): handing
// each row out would cost about as much again as reading it.
std::optional<RelativeTable> ReadRelative(db::Database& db) {
    RelativeTable t;
    std::vector<std::int64_t> rowDays;
    std::string current;
    bool inBlock = false;
    db::RowVisitor visitor(db, "KorvalinVisitRelativeRow", 4, [&](std::span<const db::ArgView> row) {
        const db::StorageClass symbolClass = row[0].type();
        // A row without a symbol joins nothing.
        if (symbolClass == db::StorageClass::Null) return true;
        if (symbolClass != db::StorageClass::Text || row[1].type() != db::StorageClass::Integer) return false;
        const db::StorageClass priceClass = row[2].type(), volumeClass = row[3].type();
        if ((!IsNumber(priceClass) && priceClass != db::StorageClass::Null) ||
            (!IsNumber(volumeClass) && volumeClass != db::StorageClass::Null))
            return false;
        const std::int64_t day = row[1].integer();
        const std::string_view symbol = row[0].text();
        if (!inBlock || symbol != current) {
            if (inBlock) t.blocks[current].second = t.rows.size();
            current.assign(symbol);
            if (!t.blocks.emplace(current, std::pair{t.rows.size(), t.rows.size()}).second) return false;
            t.order.push_back(current);
            inBlock = true;
        } else if (day <= rowDays.back()) {
            return false;
        }
        RelativeRow r;
        r.priceNull = priceClass == db::StorageClass::Null;
        r.volumeNull = volumeClass == db::StorageClass::Null;
        if (!r.priceNull) r.price = row[2].number();
        if (!r.volumeNull) r.volume = row[3].number();
        t.rows.push_back(r);
        rowDays.push_back(day);
        return true;
    });
    db::Statement st = db.prepare(
        "SELECT 1 FROM Relative WHERE KorvalinVisitRelativeRow(Symbol, DateNum, RelPrice, RelVolume) ORDER BY rowid");
    if (!visitor.run(st)) return std::nullopt;
    if (inBlock) t.blocks[current].second = t.rows.size();
    t.days = rowDays;
    std::sort(t.days.begin(), t.days.end());
    t.days.erase(std::unique(t.days.begin(), t.days.end()), t.days.end());
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        t.rows[i].day =
            static_cast<std::size_t>(std::lower_bound(t.days.begin(), t.days.end(), rowDays[i]) - t.days.begin());
    return t;
}

// The running mean of one list on one day, as Avg adds it up: values that are not null, in
// visiting order; the row exists once any row was visited.
struct MeanCell {
    double price = 0.0, volume = 0.0;
    std::int64_t prices = 0, volumes = 0, rows = 0;
    void Add(const RelativeRow& r) {
        ++rows;
        if (!r.priceNull) {
            price += r.price;
            ++prices;
        }
        if (!r.volumeNull) {
            volume += r.volume;
            ++volumes;
        }
    }
};

void BindMean(db::Statement& st, int i, double sum, std::int64_t count) {
    if (count > 0)
        st.bind(i, sum / static_cast<double>(count));
    else
        st.bindNull(i);
}

// One list's cells over the days of Relative.
using MeanGrid = std::vector<MeanCell>;

// A whole-number key column read as such, or nothing for a null (which joins nothing); a
// key of any other kind leaves the series to the statement.
enum class KeyRead { Value, Null, Other };
KeyRead ReadIntegerKey(const db::Statement& st, int i, std::int64_t& out) {
    switch (st.columnStorageClass(i)) {
        case db::StorageClass::Integer:
            out = st.columnInt(i);
            return KeyRead::Value;
        case db::StorageClass::Null:
            return KeyRead::Null;
        default:
            return KeyRead::Other;
    }
}

// A row of a series table as the in-memory build computes it.
struct SeriesRow {
    std::int64_t key = 0;  // GroupNum or Q23
    std::string name;      // ChartName or CategoryName
    std::int64_t day = 0;
    MeanCell mean;
};

// The rows of TGroupSeries in memory, or nothing when the tables are not as the analysis
// writes them.
std::optional<std::vector<SeriesRow>> TGroupSeriesInMemory(db::Database& db,
                                                           const std::optional<RelativeTable>& relative) {
    if (!relative) return std::nullopt;
    std::unordered_map<std::int64_t, std::string> symbolOf;  // SymbolNum: Symbol
    {
        db::Statement st = db.prepare("SELECT SymbolNum, Symbol FROM QualityNew");
        while (st.step()) {
            std::int64_t num = 0;
            const KeyRead key = ReadIntegerKey(st, 0, num);
            if (key == KeyRead::Other) return std::nullopt;
            const db::StorageClass symbolClass = st.columnStorageClass(1);
            if (symbolClass != db::StorageClass::Text && symbolClass != db::StorageClass::Null) return std::nullopt;
            // A row without a number or a symbol joins nothing.
            if (key == KeyRead::Null || symbolClass == db::StorageClass::Null) continue;
            // A second row of one number would add the rows of two stocks to its groups.
            if (!symbolOf.emplace(num, st.columnText(1)).second) return std::nullopt;
        }
    }
    const std::size_t dayCount = relative->days.size();
    std::map<std::int64_t, MeanGrid> groups;
    db::Statement st = db.prepare("SELECT Stock, GroupNum FROM Groups ORDER BY rowid");
    while (st.step()) {
        std::int64_t stock = 0, group = 0;
        const KeyRead stockKey = ReadIntegerKey(st, 0, stock), groupKey = ReadIntegerKey(st, 1, group);
        if (stockKey == KeyRead::Other || groupKey == KeyRead::Other || groupKey == KeyRead::Null) return std::nullopt;
        if (stockKey == KeyRead::Null) continue;
        const auto symbol = symbolOf.find(stock);
        if (symbol == symbolOf.end()) continue;
        const auto block = relative->blocks.find(symbol->second);
        if (block == relative->blocks.end()) continue;
        MeanGrid& grid = groups[group];
        if (grid.empty()) grid.resize(dayCount);
        for (std::size_t r = block->second.first; r < block->second.second; ++r)
            grid[relative->rows[r].day].Add(relative->rows[r]);
    }
    std::vector<SeriesRow> out;
    for (const auto& [group, grid] : groups) {
        const std::string name = GroupNameOf(static_cast<long>(group));
        for (std::size_t d = 0; d < dayCount; ++d)
            if (grid[d].rows > 0) out.push_back({group, name, relative->days[d], grid[d]});
    }
    return out;
}

// The rows of CategorySeries in memory, or nothing when the tables are not as the analysis
// writes them. Rows of one Q23 and day come in CategoryName order.
std::optional<std::vector<SeriesRow>> CategorySeriesInMemory(db::Database& db,
                                                             const std::optional<RelativeTable>& relative) {
    if (!relative) return std::nullopt;
    using Category = std::pair<std::int64_t, std::string>;  // Q23, CategoryName
    std::unordered_map<std::string, Category> categoryOf;   // Symbol: its category
    {
        db::Statement st = db.prepare("SELECT Symbol, Q23, CategoryName FROM QualityNew");
        while (st.step()) {
            const db::StorageClass symbolClass = st.columnStorageClass(0);
            if (symbolClass == db::StorageClass::Null) continue;
            std::int64_t q23 = 0;
            if (symbolClass != db::StorageClass::Text || ReadIntegerKey(st, 1, q23) != KeyRead::Value ||
                st.columnStorageClass(2) != db::StorageClass::Text)
                return std::nullopt;
            if (!categoryOf.emplace(st.columnText(0), Category{q23, st.columnText(2)}).second) return std::nullopt;
        }
    }
    const std::size_t dayCount = relative->days.size();
    std::map<Category, MeanGrid> categories;
    for (const std::string& symbol : relative->order) {
        const auto category = categoryOf.find(symbol);
        if (category == categoryOf.end()) continue;
        MeanGrid& grid = categories[category->second];
        if (grid.empty()) grid.resize(dayCount);
        const auto [first, end] = relative->blocks.at(symbol);
        for (std::size_t r = first; r < end; ++r) grid[relative->rows[r].day].Add(relative->rows[r]);
    }
    std::vector<SeriesRow> out;
    for (auto q = categories.begin(); q != categories.end();) {
        auto qEnd = q;
        while (qEnd != categories.end() && qEnd->first.first == q->first.first) ++qEnd;
        for (std::size_t d = 0; d < dayCount; ++d)
            for (auto c = q; c != qEnd; ++c)
                if (c->second[d].rows > 0)
                    out.push_back({c->first.first, c->first.second, relative->days[d], c->second[d]});
        q = qEnd;
    }
    return out;
}

void CreateTable(db::Database& db, const std::string& table, std::span<const ColumnLayout> layout) {
    if (db.tableExists(table)) throw DbError(db::ErrTableExists, "Table '" + table + "' already exists.");
    std::string columns;
    for (const ColumnLayout& c : layout) {
        if (!columns.empty()) columns += ", ";
        columns += db::QuoteName(c.name) + " " + std::string(c.declaredType);
    }
    db.execute("CREATE TABLE " + db::QuoteName(table) + " (" + columns + ")");
}

// Creates `table` with its layout and fills it from `select`, whose columns come in the
// same order. Like SELECT ... INTO, it refuses a table that exists already. Writing the
// layout out spares running the grouping twice (once to learn the column types).
void CreateAndFill(db::Database& db, const std::string& table, std::span<const ColumnLayout> layout,
                   const std::string& select) {
    CreateTable(db, table, layout);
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

struct RelativeReading::Contents {
    std::optional<RelativeTable> relative;
};
RelativeReading::RelativeReading() = default;
RelativeReading::~RelativeReading() = default;

void BuildTGroupSeries(Session& s) { BuildTGroupSeries(s, CaptureAnalysisRequest(s)); }

void BuildTGroupSeries(Session& s, const AnalysisRequest& run, SeriesBuild how, RelativeReading* keep) {
    ProgressBegin(s, kTGroupSeriesSteps);
    s.ErrorPosition = kTGroupSeriesPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    ProgressStep(s);
    // The ChartName column comes last, added after the grouping as its own step. In memory
    // the rows are written whole once it is there: the table's text and rows are the same.
    const auto grouped = std::span(kTGroupSeriesLayout).first(kTGroupSeriesLayout.size() - 1);
    CreateTable(db, kTGroupSeriesTable, grouped);
    std::optional<std::vector<SeriesRow>> rows;
    if (how == SeriesBuild::InMemory) {
        auto contents = std::make_unique<RelativeReading::Contents>(RelativeReading::Contents{ReadRelative(db)});
        rows = TGroupSeriesInMemory(db, contents->relative);
        if (keep) keep->contents = std::move(contents);
    }
    if (!rows) db.execute("INSERT INTO " + db::QuoteName(kTGroupSeriesTable) + " " + kTGroupSeriesSelect);
    ProgressStep(s);
    db.execute(kTGroupSeriesAddName);
    ProgressStep(s);
    if (rows) {
        db::Statement insert = db.prepare("INSERT INTO TGroupSeries VALUES (?, ?, ?, ?, ?)");
        for (const SeriesRow& r : *rows) {
            insert.bind(1, r.key);
            insert.bind(2, r.day);
            BindMean(insert, 3, r.mean.price, r.mean.prices);
            BindMean(insert, 4, r.mean.volume, r.mean.volumes);
            insert.bind(5, std::string_view(r.name));
            insert.run();
        }
    } else {
        std::vector<long> groups;
        for (db::Result r = db.query("SELECT DISTINCT GroupNum FROM TGroupSeries WHERE GroupNum IS NOT NULL; ");
             !r.eof(); r.moveNext())
            groups.push_back(static_cast<long>(r.field(0).asDouble()));
        db::Statement name = db.prepare("UPDATE TGroupSeries SET ChartName = ? WHERE GroupNum = ?");
        for (const long group : groups) {
            name.bind(1, std::string_view(GroupNameOf(group)));
            name.bind(2, static_cast<std::int64_t>(group));
            name.run();
        }
    }
    ProgressStep(s);
    CreateAndFill(db, kGroupItemsCountTable, kGroupItemsCountLayout, kGroupItemsCountSelect);
    ProgressStep(s);
    db.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
}

void BuildCategorySeries(Session& s) { BuildCategorySeries(s, CaptureAnalysisRequest(s)); }

void BuildCategorySeries(Session& s, const AnalysisRequest& run, SeriesBuild how, RelativeReading* kept) {
    ProgressBegin(s, kCategorySeriesSteps);
    ProgressStep(s);
    s.ErrorPosition = kCategorySeriesPosition;
    db::Database db = db::Database::Open(run.ResultsDbPath, {.journal = false});
    CreateTable(db, kCategorySeriesTable, kCategorySeriesLayout);
    std::optional<std::vector<SeriesRow>> rows;
    if (how == SeriesBuild::InMemory) {
        std::unique_ptr<RelativeReading::Contents> contents =
            kept && kept->contents
                ? std::move(kept->contents)
                : std::make_unique<RelativeReading::Contents>(RelativeReading::Contents{ReadRelative(db)});
        rows = CategorySeriesInMemory(db, contents->relative);
    }
    if (rows) {
        db::Statement insert = db.prepare("INSERT INTO CategorySeries VALUES (?, ?, ?, ?, ?)");
        for (const SeriesRow& r : *rows) {
            insert.bind(1, r.key);
            insert.bind(2, std::string_view(r.name));
            insert.bind(3, r.day);
            BindMean(insert, 4, r.mean.price, r.mean.prices);
            BindMean(insert, 5, r.mean.volume, r.mean.volumes);
            insert.run();
        }
    } else {
        db.execute("INSERT INTO " + db::QuoteName(kCategorySeriesTable) + " " + kCategorySeriesSelect);
    }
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
