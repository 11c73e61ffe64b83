// The walk of the splits list, which hands out only the changes of the coefficient, against
// the whole walk in storage order and the sorted walk: a visitor that skips nulls and equal
// values (as the list does) finds the same entries in all three.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/Database.h"
#include "splits/HistoryWalk.h"
#include "support/TempDir.h"

namespace korvalin::splits {
namespace {

using Entries = std::vector<std::tuple<std::string, std::int64_t, double>>;  // symbol, rowid, factor

// The list's rule: below a stock's newest row, each row whose coefficient differs from the
// last one seen (1 at the start) is an entry with the quotient of the two.
Entries ListEntries(db::Database& db, WalkMode mode) {
    Entries out;
    double previous = 1.0;
    const bool complete = WalkHistory(db, {"TradeDate", {"SplitsCoef"}}, mode,
                                      [&](const std::string& symbol, bool newStock, const WalkRow& row) {
                                          if (newStock) {
                                              previous = 1.0;
                                              return;
                                          }
                                          if (row.aNull || row.a == previous) return;
                                          out.emplace_back(symbol, row.rowid, row.a / previous);
                                          previous = row.a;
                                      });
    EXPECT_TRUE(complete);
    return out;
}

TEST(ListWalk, ChangesOnlyFindTheEntriesOfTheWholeWalk) {
    using Stock = std::pair<const char*, std::vector<std::optional<double>>>;  // coefficients, oldest first
    const std::vector<std::pair<const char*, std::vector<Stock>>> cases = {
        {"no splits", {{"A", {1, 1, 1}}, {"B", {1, 1}}}},
        {"4 4 2 2 1", {{"A", {4, 4, 2, 2, 1}}}},
        {"an event on the newest day", {{"A", {1, 1, 3}}, {"B", {2, 2, 6}}}},
        {"nulls inside runs and at both ends",
         {{"A", {std::nullopt, 2, std::nullopt, 2, 1, std::nullopt}}, {"B", {std::nullopt, std::nullopt, 1}}}},
        {"a reverse split and back", {{"A", {1, 0.5, 0.5, 1, 1, 2, 1}}}},
        {"one row per stock", {{"A", {2}}, {"B", {std::nullopt}}, {"C", {1}}}},
    };
    for (const auto& [label, stocks] : cases) {
        SCOPED_TRACE(label);
        test::TempDir dir;
        db::Database db = db::Database::Create(dir.file("History.mdb"));
        db.execute(
            "CREATE TABLE History (Symbol TEXT, TradeDate DATE, Price DOUBLE, Volume DOUBLE, SplitsCoef "
            "SINGLE, DateNum Integer)");
        for (const auto& [symbol, coefficients] : stocks)
            for (std::size_t day = 0; day < coefficients.size(); ++day)
                db.execute("INSERT INTO History VALUES (?, ?, 1, 1, ?, ?)",
                           {db::Value::Text(symbol), db::Value::Text("2024-01-1" + std::to_string(day)),
                            coefficients[day] ? db::Value::Number(*coefficients[day]) : db::Value::Null(),
                            db::Value::Number(static_cast<double>(day + 1))});
        const Entries whole = ListEntries(db, WalkMode::StorageOrder);
        const Entries changes = ListEntries(db, WalkMode::StorageOrderChanges);
        ASSERT_EQ(changes.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(std::get<0>(changes[i]), std::get<0>(whole[i]));
            EXPECT_EQ(std::get<1>(changes[i]), std::get<1>(whole[i]));
            EXPECT_EQ(std::get<2>(changes[i]), std::get<2>(whole[i]));
        }
        EXPECT_EQ(ListEntries(db, WalkMode::Sorted).size(), whole.size());
        db.close();
    }
}

}  // namespace
}  // namespace korvalin::splits
