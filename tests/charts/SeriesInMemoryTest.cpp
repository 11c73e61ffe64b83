// The chart series tables built in memory against the grouping statements on the same
// input: the same tables, columns, declared types, rows, storage classes and bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ChartFixture.h"
#include "analysis/AnalysisRequest.h"
#include "analysis/ResultsSchema.h"
#include "charts/ChartSeries.h"
#include "charts/ChartSeriesSchema.h"
#include "db/Database.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Every value of the table with its storage class, a real number by its bits.
std::vector<std::string> Dump(const std::string& path, const std::string& table) {
    db::Database db = db::Database::Open(path);
    std::vector<std::string> out;
    db::Statement schema = db.prepare("SELECT sql FROM sqlite_master WHERE name = ?");
    schema.bind(1, std::string_view(table));
    out.push_back(schema.step() ? schema.columnText(0) : "no table " + table);
    db::Statement st = db.prepare("SELECT * FROM " + db::QuoteName(table) + " ORDER BY rowid");
    while (st.step()) {
        std::string row;
        for (int i = 0; i < st.columnCount(); ++i) {
            switch (st.columnStorageClass(i)) {
                case db::StorageClass::Null:
                    row += "null";
                    break;
                case db::StorageClass::Integer:
                    row += "int " + std::to_string(st.columnInt(i));
                    break;
                case db::StorageClass::Real: {
                    char bits[32];
                    std::snprintf(bits, sizeof bits, "real %016llx",
                                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(st.columnDouble(i))));
                    row += bits;
                    break;
                }
                default:
                    row += "text " + st.columnText(i);
                    break;
            }
            row += " | ";
        }
        out.push_back(row);
    }
    db.close();
    return out;
}

struct SeriesInMemory : test::ChartFixture {
    using RelativeRow = std::tuple<const char*, db::Value, db::Value, db::Value>;  // symbol, day, price, volume

    void Execute(db::Database& db, const std::string& sql, const std::vector<db::Value>& params = {}) {
        db.execute(sql, params);
    }

    // QualityNew (symbol, number, Q23, category name), Groups (stock, group) and Relative as
    // given, in one results database.
    void Input(const std::vector<std::tuple<const char*, int, int, const char*>>& quality,
               const std::vector<std::pair<int, int>>& groups, const std::vector<RelativeRow>& relative) {
        db::Database db = db::Database::Create(s.ResultsDbPath);
        db.execute(results::kCreateQualityNew);
        for (const auto& [symbol, number, q23, name] : quality)
            db.execute(
                "INSERT INTO QualityNew (Symbol, SymbolNum, Q23, CategoryName) VALUES (?, ?, ?, ?)",
                {db::Value::Text(symbol), db::Value::Number(number), db::Value::Number(q23), db::Value::Text(name)});
        db.execute(results::kCreateGroups);
        for (const auto& [stock, group] : groups)
            db.execute("INSERT INTO Groups VALUES (?, 0, ?, 0)", {db::Value::Number(stock), db::Value::Number(group)});
        db.execute(results::kCreateRelative);
        for (const auto& [symbol, day, price, volume] : relative)
            db.execute("INSERT INTO Relative VALUES (?, ?, ?, ?)", {db::Value::Text(symbol), day, price, volume});
        db.close();
    }

    // Builds both ways from copies of the input and compares the three tables.
    void ExpectBothWaysEqual() {
        const std::string input = s.ResultsDbPath;
        const std::string statement = dir.file("statement.mdb"), memory = dir.file("memory.mdb"),
                          shared = dir.file("shared.mdb");
        fs::copy_file(input, statement);
        fs::copy_file(input, memory);
        fs::copy_file(input, shared);
        s.ResultsDbPath = statement;
        BuildTGroupSeries(s, CaptureAnalysisRequest(s), SeriesBuild::Statement);
        BuildCategorySeries(s, CaptureAnalysisRequest(s), SeriesBuild::Statement);
        s.ResultsDbPath = memory;
        BuildTGroupSeries(s, CaptureAnalysisRequest(s), SeriesBuild::InMemory);
        BuildCategorySeries(s, CaptureAnalysisRequest(s), SeriesBuild::InMemory);
        // One read of Relative for both, as the driver runs them.
        s.ResultsDbPath = shared;
        RelativeReading relativeRead;
        BuildTGroupSeries(s, CaptureAnalysisRequest(s), SeriesBuild::InMemory, &relativeRead);
        BuildCategorySeries(s, CaptureAnalysisRequest(s), SeriesBuild::InMemory, &relativeRead);
        EXPECT_FALSE(relativeRead.contents);  // taken and freed by the category series
        s.ResultsDbPath = input;
        for (const char* table : {kTGroupSeriesTable, kCategorySeriesTable, kGroupItemsCountTable}) {
            const auto expected = Dump(statement, table);
            EXPECT_GT(expected.size(), 1u) << table;
            EXPECT_EQ(Dump(memory, table), expected) << table;
            EXPECT_EQ(Dump(shared, table), expected) << table;
        }
    }
};

db::Value N(double v) {
    return db::Value::Number(v);
}
const db::Value kNull = db::Value::Null();

// Values whose double sums depend on the order of adding ((1e16 + 1) + 1 is 1e16, while
// 1e16 + (1 + 1) is not), nulls, a day on which a list has only nulls, a stock without
// rows, rows of a stock that is not in QualityNew, two category names under one Q23, and
// Groups rows in another order than Relative.
TEST_F(SeriesInMemory, SameTablesAsTheStatementsOnOrderSensitiveSums) {
    Input(
        {{"B", 2, 1, "Category1"},
         {"A", 1, 1, "Category1"},
         {"F", 6, 1, "Category1"},
         {"C", 3, 2, "Category2"},
         {"D", 4, 2, "Other"},
         {"E", 5, 3, "Category3"}},
        {{3, -5}, {1, -5}, {6, -5}, {2, -5}, {4, -5}, {5, -5}, {6, 1}, {2, 1}, {1, 1}, {3, 1}, {4, 2}, {3, 2}, {5, -1}},
        {{"B", N(1), N(1e16), N(1)},
         {"B", N(2), N(1), N(1e-20)},
         {"B", N(4), kNull, N(2)},
         {"A", N(1), N(1), N(-1e300)},
         {"A", N(2), N(1), N(1e300)},
         {"A", N(3), N(7.25), kNull},
         {"A", N(4), kNull, kNull},
         {"F", N(1), N(1), N(1e300)},
         {"F", N(2), N(1e16), N(1)},
         {"X", N(1), N(5), N(5)},
         {"C", N(1), N(-1e16), N(1e300)},
         {"C", N(2), N(1e16), N(3)},
         {"C", N(3), N(0.1), N(0.2)},
         {"D", N(1), N(1), N(1e-300)},
         {"D", N(2), N(3), N(-1e300)},
         {"D", N(4), kNull, kNull}});
    ExpectBothWaysEqual();
}

// Contents the analysis never writes go to the statements, with their result. Groups lists
// B before A, so that the statement adds A's rows after B's, each stock's by day.
TEST_F(SeriesInMemory, OtherContentsLeftToTheStatements) {
    const std::vector<std::tuple<const char*, int, int, const char*>> quality = {
        {"A", 1, 1, "Category1"}, {"B", 2, 1, "Category1"}, {"C", 3, 1, "Category1"}};
    const std::vector<std::pair<int, int>> groups = {{2, -5}, {1, -5}, {3, -5}, {1, 1}, {2, 1}};
    const std::vector<std::pair<const char*, std::vector<RelativeRow>>> cases = {
        {"a stock's rows in two blocks",
         {{"A", N(1), N(1e16), N(1)}, {"B", N(1), N(1), N(2)}, {"A", N(2), N(1), N(3)}, {"C", N(1), N(1), N(4)}}},
        {"days of a stock not rising",
         {{"A", N(2), N(1e16), N(1)}, {"A", N(1), N(1), N(2)}, {"B", N(1), N(1), N(3)}, {"C", N(2), N(1), N(4)}}},
        {"a stock twice on one day",
         {{"A", N(1), N(1e16), N(1)}, {"A", N(1), N(1), N(2)}, {"B", N(1), N(1), N(3)}, {"C", N(1), N(1), N(4)}}},
        {"a day that is not a whole number",
         {{"A", N(1.5), N(1e16), N(1)}, {"B", N(1.5), N(1), N(2)}, {"C", N(1), N(1), N(4)}}},
        {"a value that is text",
         {{"A", N(1), db::Value::Text("12x"), N(1)}, {"B", N(1), N(1), N(2)}, {"C", N(1), N(3), N(4)}}},
    };
    for (const auto& [label, relative] : cases) {
        SCOPED_TRACE(label);
        fs::remove(s.ResultsDbPath);
        fs::remove(dir.file("statement.mdb"));
        fs::remove(dir.file("memory.mdb"));
        fs::remove(dir.file("shared.mdb"));
        Input(quality, groups, relative);
        ExpectBothWaysEqual();
    }
}

}  // namespace
}  // namespace korvalin
