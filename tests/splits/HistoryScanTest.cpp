#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "db/Database.h"
#include "splits/HistoryWalk.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

using splits::ValueChange;
using splits::WalkSpec;

const WalkSpec kSpec{"TradeDate", {"SplitsCoef"}};

// The changes as the sequential storage-order walk meets them, or nullopt when it gives up.
std::optional<std::vector<ValueChange>> SequentialChanges(db::Database& db) {
    std::vector<ValueChange> changes;
    double previous = 1.0;
    const bool complete =
        splits::WalkHistory(db, kSpec, splits::WalkMode::StorageOrder,
                            [&](const std::string& symbol, bool newStock, const splits::WalkRow& row) {
                                if (newStock) {
                                    previous = 1.0;
                                    return;
                                }
                                if (row.aNull || row.a == previous) return;
                                changes.push_back({symbol, row.rowid, row.a, previous});
                                previous = row.a;
                            });
    if (!complete) return std::nullopt;
    return changes;
}

struct RandomHistory {
    int rows = 0;
    bool disordered = false;  // a fault was put in on purpose
};

// A History of a few stocks in symbol and day order, with runs of coefficients (1 often,
// null now and then, a newest row other than 1 at times), numeric or text trade dates (or
// both), rowids with gaps, and in some histories one fault of the order.
RandomHistory MakeRandomHistory(db::Database& db, std::mt19937& rng) {
    db.execute("CREATE TABLE History (Symbol TEXT, TradeDate, SplitsCoef SINGLE)");
    db::Statement insert = db.prepare("INSERT INTO History (rowid, Symbol, TradeDate, SplitsCoef) VALUES (?, ?, ?, ?)");
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double coefficients[] = {1, 1, 1, 2, 4, 0.5, 3};
    const int dateKind = pick(3);  // numbers, texts, numbers then texts within a stock
    std::int64_t rowid = pick(2) ? 1 : -40 + pick(30);
    const int gap = 1 + pick(3);

    struct Row {
        db::Value symbol, day, coefficient;
    };
    std::vector<Row> rows;
    const int stocks = 1 + pick(7);
    for (int stock = 0; stock < stocks; ++stock) {
        // "A", "AA", "AB", ...: prefixes and neighbours in byte order.
        const std::string symbol = std::string(1, static_cast<char>('A' + stock / 2)) + (stock % 2 ? "A" : "");
        const int days = pick(9);
        double coefficient = 1;
        int day = 10;
        for (int d = 0; d < days; ++d) {
            if (pick(3) == 0) coefficient = coefficients[pick(7)];
            day += pick(4);  // equal days now and then
            db::Value dayValue = db::Value::Number(day);
            if (dateKind == 1 || (dateKind == 2 && d >= days / 2))
                dayValue = db::Value::Text("2020-01-" + std::to_string(day));
            rows.push_back(
                {db::Value::Text(symbol), dayValue, pick(8) == 0 ? db::Value::Null() : db::Value::Number(coefficient)});
        }
    }
    RandomHistory made;
    if (rows.size() > 1 && pick(3) == 0) {
        made.disordered = true;
        const size_t at = static_cast<size_t>(pick(static_cast<int>(rows.size())));
        switch (pick(4)) {
            case 0:
                std::swap(rows[at], rows[(at + 1) % rows.size()]);
                break;  // may still be in order
            case 1:
                rows[at].symbol = db::Value::Null();
                break;
            case 2:
                rows[at].day = db::Value::Null();
                break;
            default:
                rows[at].symbol = db::Value::Text("");
                break;  // before every symbol
        }
    }
    for (const Row& row : rows) {
        insert.bind(1, rowid);
        insert.bind(2, row.symbol);
        insert.bind(3, row.day);
        insert.bind(4, row.coefficient);
        insert.run();
        rowid += gap;
    }
    made.rows = static_cast<int>(rows.size());
    return made;
}

// The ranges read at once must give what the one sequential walk gives, for any number of
// them: a stock over several ranges, a border that breaks the order, empty ranges.
TEST(HistoryScan, RangesGiveTheSequentialWalksChangesForAnyThreadCount) {
    test::TempDir dir;
    std::mt19937 rng(20240611);
    int complete = 0, incomplete = 0, changes = 0;
    for (int history = 0; history < 300; ++history) {
        const std::string path = dir.file("History" + std::to_string(history) + ".mdb");
        db::Database db = db::Database::Create(path);
        const RandomHistory made = MakeRandomHistory(db, rng);
        db.close();
        db = db::Database::Open(path);
        const auto expected = SequentialChanges(db);
        if (!made.disordered) {
            ASSERT_TRUE(expected) << "history " << history;
        }
        (expected ? complete : incomplete) += 1;
        if (expected) changes += static_cast<int>(expected->size());
        for (unsigned threads : {1u, 2u, 3u, 7u}) {
            long read = 0;
            const auto got =
                splits::ValueChangesInStorageOrder(db, kSpec, 1.0, threads, [&](long rows) { read += rows; });
            const std::string where =
                "history " + std::to_string(history) + ", " + std::to_string(threads) + " threads";
            ASSERT_EQ(got.has_value(), expected.has_value()) << where;
            if (!got) continue;
            EXPECT_EQ(read, made.rows) << where;
            ASSERT_EQ(got->size(), expected->size()) << where;
            for (size_t i = 0; i < got->size(); ++i) {
                EXPECT_EQ((*got)[i].symbol, (*expected)[i].symbol) << where << ", change " << i;
                EXPECT_EQ((*got)[i].rowid, (*expected)[i].rowid) << where << ", change " << i;
                EXPECT_EQ((*got)[i].value, (*expected)[i].value) << where << ", change " << i;
                EXPECT_EQ((*got)[i].previous, (*expected)[i].previous) << where << ", change " << i;
            }
        }
    }
    // The histories cover both outcomes and many changes, so the comparison means something.
    EXPECT_GT(complete, 100);
    EXPECT_GT(incomplete, 30);
    EXPECT_GT(changes, 300);
}

// One stock over three ranges with the oldest to newest coefficients 4 4 2 2 1 1 2: the
// newest row never counts, a return to 1 does, and runs join across the borders.
TEST(HistoryScan, KnownStockOverSeveralRanges) {
    test::TempDir dir;
    const std::string path = dir.file("History.mdb");
    db::Database db = db::Database::Create(path);
    db.execute("CREATE TABLE History (Symbol TEXT, TradeDate, SplitsCoef SINGLE)");
    const double coefficients[] = {4, 4, 2, 2, 1, 1, 2};
    for (int i = 0; i < 7; ++i)
        db.execute("INSERT INTO History VALUES ('S', ?, ?)",
                   {db::Value::Number(i), db::Value::Number(coefficients[i])});
    db.close();  // the ranges are read on connections of their own, which see committed rows only
    db = db::Database::Open(path);
    for (unsigned threads : {1u, 3u, 7u}) {
        const auto got = splits::ValueChangesInStorageOrder(db, kSpec, 1.0, threads, {});
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), 2u) << threads;
        EXPECT_EQ((*got)[0].rowid, 4);  // the newest row with 2 (the newest row, with 2, does not count)
        EXPECT_EQ((*got)[0].value, 2);
        EXPECT_EQ((*got)[0].previous, 1);
        EXPECT_EQ((*got)[1].rowid, 2);  // the newest row with 4
        EXPECT_EQ((*got)[1].value, 4);
        EXPECT_EQ((*got)[1].previous, 2);
    }
}

// A failure of the progress on the calling thread comes out, with the workers joined.
TEST(HistoryScan, AFailingProgressComesOut) {
    test::TempDir dir;
    const std::string path = dir.file("History.mdb");
    db::Database db = db::Database::Create(path);
    db.execute("CREATE TABLE History (Symbol TEXT, TradeDate, SplitsCoef SINGLE)");
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
        "INSERT INTO History SELECT 'S', i, 1 FROM n");
    db.close();
    db = db::Database::Open(path);
    EXPECT_THROW(splits::ValueChangesInStorageOrder(db, kSpec, 1.0, 3, [](long) { throw std::runtime_error("bar"); }),
                 std::runtime_error);
}

TEST(HistoryScan, ThreadsForATable) {
    EXPECT_EQ(splits::ScanThreads(0), 1u);
    EXPECT_EQ(splits::ScanThreads(1000), 1u);
    EXPECT_GE(splits::ScanThreads(100000000), 1u);
    EXPECT_LE(splits::ScanThreads(100000000), 8u);
}

}  // namespace
}  // namespace korvalin
