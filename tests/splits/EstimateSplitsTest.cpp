/*
 * Builds small History tables, runs EstimateSplits on them and reads back the events, the
 * coefficients and the logged pseudo splits. A fall in price between two consecutive days of a
 * stock is classified by its doubled price ratio and its volume ratio. An accepted split becomes
 * an event on the older day, and its factor multiplies into the coefficients of that day and the
 * days before it; a rejected candidate is only logged. The tests use databases of their own, and
 * some plant old results first to show whether a run replaces or keeps them.
 */
#include <gtest/gtest.h>

#include "SplitsTestSupport.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "splits/SplitEstimation.h"

namespace korvalin {
namespace {

using splits::EstimateSplits;
using test::AddStock;
using test::Coefficients;
using test::Events;

// One pair of consecutive days: the older and the newer price and volume, and what the
// estimation makes of it.
struct PairCase {
    // Serves as the stock's symbol, so it must be unique within the table.
    const char* name;
    double olderPrice, newerPrice, olderVolume, newerVolume;
    const char* factor;      // the event's factor, or nullptr for no event
    // Holds the price ratio and the volume ratio, both with two decimals.
    const char* pseudoLine;  // the tail of the logged pseudo split line, or nullptr
};

// The factor is the doubled price ratio, rounded and halved again: 55 to 20 gives 2.75, doubled
// 5.5, rounded to 6, factor 3. A doubled ratio of 2.8 still makes a three-for-two split, while
// 2.78 makes none although it would round to 3. The volume limit is 1.6 times the price ratio for
// factor 1.5, so 2.5 exceeds 2.4, and 5 times for factor 2, so 10.001 exceeds 10 even though the
// log shows 10.00.
const PairCase kPairs[] = {
    {"HALVED", 50, 25, 1000, 2000, "2", nullptr},
    {"THREEFORTWO", 30, 20, 1000, 1500, "1.5", nullptr},
    {"VOLUMEJUMP", 30, 20, 1000, 2500, nullptr, "  1.50  2.50"},
    {"R2POINT8", 28, 20, 1000, 1000, "1.5", nullptr},
    {"R2POINT78", 27.8, 20, 1000, 1000, nullptr, nullptr},
    {"R3POINT5", 35, 20, 1000, 1000, "2", nullptr},
    {"R4POINT5", 45, 20, 1000, 1000, "2", nullptr},
    {"R5POINT5", 55, 20, 1000, 1000, "3", nullptr},
    {"DOUBLED", 10, 20, 1000, 1000, nullptr, nullptr},
    {"TINYVOLUME", 30, 20, 0.5, 2000, "1.5", nullptr},        // older volume 0.5: ratio 1
    {"FACTOR2PSEUDO", 50, 25, 1000, 10001, nullptr, "  2.00  10.00"},  // above 5 x price ratio
    {"FACTOR2KEPT", 50, 25, 1000, 10000, "2", nullptr},      // exactly 5 x price ratio
    {"HUGEDROP", 20000, 1, 1000, 1000, nullptr, nullptr},   // doubled ratio 40000
};

TEST(EstimateSplits, ClassifiesEachPairOfDays) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    // A stock per pair keeps the last price of one case from being compared with the first price
    // of the next.
    for (const auto& c : kPairs) AddStock(rows, c.name, {c.olderPrice, c.newerPrice}, {c.olderVolume, c.newerVolume});
    test::MakeHistoryDb(t.dbPath, rows);

    const auto result = EstimateSplits(t.s, t.dbPath);
    EXPECT_EQ(result.rows, static_cast<long>(rows.size()));
    EXPECT_EQ(t.s.ErrorPosition, 27);

    std::vector<std::string> wantEvents, wantCoefs, wantPseudo;
    for (const auto& c : kPairs) {
        if (c.factor) {
            // The event and the coefficient belong to day 1, the last day at the old price; day 2
            // gets neither.
            wantEvents.push_back(std::string(c.name) + "|2024-01-01|" + c.factor);
            wantCoefs.push_back(std::string(c.name) + " 1 " + c.factor);
        }
        if (c.pseudoLine) wantPseudo.push_back(std::string("Pseudo split: ") + c.name + "  1/1/2024" + c.pseudoLine);
    }
    // The results are compared in symbol order, which kPairs does not follow. No stock has more
    // than one entry per list, so sorting the texts is enough.
    std::sort(wantEvents.begin(), wantEvents.end());
    std::sort(wantCoefs.begin(), wantCoefs.end());
    std::sort(wantPseudo.begin(), wantPseudo.end());
    EXPECT_EQ(Events(t.dbPath), wantEvents);
    EXPECT_EQ(Coefficients(t.dbPath), wantCoefs);
    EXPECT_EQ(t.PseudoSplitLines(), wantPseudo);
    EXPECT_EQ(result.events, static_cast<long>(wantEvents.size()));
}

TEST(EstimateSplits, RoundsTheDoubledRatioHalvesToEven) {
    // The first argument is the price ratio already doubled, the second the volume ratio. Both 3.5
    // and 4.5 go to 4, the even neighbour.
    EXPECT_EQ(splits::ClassifySplit(3.5, 1).halves, 4);
    EXPECT_EQ(splits::ClassifySplit(4.5, 1).halves, 4);
    EXPECT_EQ(splits::ClassifySplit(5.5, 1).halves, 6);
    EXPECT_EQ(splits::ClassifySplit(2.79, 1).halves, 2);
    EXPECT_EQ(splits::ClassifySplit(32767.0, 1).halves, 32767);
    // Just above 32767 the result falls back to 2, a factor of 1 and so no split, instead of a
    // huge factor.
    EXPECT_EQ(splits::ClassifySplit(32767.2, 1).halves, 2);
    // A three-for-two candidate is a pseudo split above 0.8 R, not at it.
    EXPECT_FALSE(splits::ClassifySplit(3.0, 2.4).pseudo);
    EXPECT_TRUE(splits::ClassifySplit(3.0, 2.41).pseudo);
}

TEST(EstimateSplits, TwoSplitsMultiplyForTheOlderRows) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    // Going back from the newest day, the fall after day 4 gives 2 for days 4 and 3, and the fall
    // after day 2 makes it 2 x 2 = 4 for days 2 and 1. The rising prices of BBB add nothing.
    AddStock(rows, "AAA", {100, 100, 50, 50, 25, 25}, {1000, 1000, 1000, 1000, 1000, 1000});
    AddStock(rows, "BBB", {10, 11, 12}, {1, 1, 1});
    test::MakeHistoryDb(t.dbPath, rows);

    EstimateSplits(t.s, t.dbPath);
    EXPECT_EQ(Coefficients(t.dbPath), (std::vector<std::string>{"AAA 1 4", "AAA 2 4", "AAA 3 2", "AAA 4 2"}));
    // Newest first within the stock.
    EXPECT_EQ(Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-04|2", "AAA|2024-01-02|2"}));
}

TEST(EstimateSplits, StartsFromScratchEveryTime) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {50, 25, 25}, {1000, 1000, 1000});
    test::MakeHistoryDb(t.dbPath, rows);
    {
        db::Database db = db::Database::Open(t.dbPath);
        // Neither planted value matches what the prices give: the event has the wrong day and
        // factor, and day 3 is the newest day, which no split reaches. Anything left of them shows
        // in the comparisons below.
        db.execute("INSERT INTO SplitsEvents VALUES ('AAA', '2024-01-02', 3)");
        db.execute("UPDATE History SET SplitsCoef = 7 WHERE DateNum = 3");
    }
    EstimateSplits(t.s, t.dbPath);
    // The second run must replace the first one's event, not add it again or multiply the
    // coefficient to 4.
    EstimateSplits(t.s, t.dbPath);
    EXPECT_EQ(Events(t.dbPath), (std::vector<std::string>{"AAA|2024-01-01|2"}));
    EXPECT_EQ(Coefficients(t.dbPath), (std::vector<std::string>{"AAA 1 2"}));
}

// The first row of the walk starts a stock also when its symbol is empty: it is not an
// older row of a stock with price 1 before it.
TEST(EstimateSplits, AnEmptyFirstSymbolStartsAStock) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    // With an assumed price of 1 after it, the newest 10 would look like a fall to a tenth and
    // produce an event.
    AddStock(rows, "", {10, 10}, {1000, 1000});
    AddStock(rows, "AAA", {10, 10}, {1000, 1000});
    test::MakeHistoryDb(t.dbPath, rows);
    EstimateSplits(t.s, t.dbPath);
    EXPECT_TRUE(Events(t.dbPath).empty());
    EXPECT_TRUE(Coefficients(t.dbPath).empty());
}

// Ten price falls of 10000 times (each a split by the rule) make a coefficient of 1e40 for
// the oldest day, beyond single precision: refused, with the events and coefficients kept.
TEST(EstimateSplits, ACoefficientBeyondSinglePrecisionIsRefusedAndChangesNothing) {
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    std::vector<double> prices, volumes(20, 1000);
    // The prices alternate between 10000 and 1, so the falls follow days 1, 3, up to 19. The
    // doubled ratio 20000 stays below the limit of 32767, and the rises between the falls are no
    // splits.
    for (int i = 0; i < 10; ++i) prices.insert(prices.end(), {10000, 1});
    AddStock(rows, "FLIP", prices, volumes);
    test::MakeHistoryDb(t.dbPath, rows);
    {
        db::Database db = db::Database::Open(t.dbPath);
        // This differs from the factor 10000 that the prices give for day 19, so a partial write
        // would be noticed.
        db.execute("INSERT INTO SplitsEvents VALUES ('FLIP', '2024-01-19', 2)");
        db.execute("UPDATE History SET SplitsCoef = 2 WHERE DateNum = 19");
    }
    try {
        EstimateSplits(t.s, t.dbPath);
        ADD_FAILURE() << "a coefficient of 1e40 was stored";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::Overflow);
        // Day 3 reaches 1e36, which still fits single precision; only the tenth factor, on day 1,
        // goes beyond about 3.4e38. The error therefore comes at the very end of the walk, when
        // the other coefficients are already known.
        EXPECT_NE(std::string(e.description()).find("FLIP on 1/1/2024"), std::string::npos) << e.description();
    }
    EXPECT_EQ(Events(t.dbPath), (std::vector<std::string>{"FLIP|2024-01-19|2"}));
    EXPECT_EQ(Coefficients(t.dbPath), (std::vector<std::string>{"FLIP 19 2"}));
}

// History rows stored out of symbol and day order give the same result as ordered ones.
TEST(EstimateSplits, RowsOutOfStorageOrderGiveTheSameResult) {
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {100, 100, 50, 50, 25, 25}, {1000, 1000, 1000, 1000, 1000, 1000});
    // Contains each outcome: 30 to 20 with 2.5 times the volume is a pseudo split, 20 to 60 is a
    // rise, and 60 to 10 is a split with factor 6.
    AddStock(rows, "BBB", {30, 20, 20, 60, 10}, {1000, 2500, 1000, 1000, 1000});
    AddStock(rows, "CCC", {9, 3, 3}, {1, 1, 1});
    test::SplitsTestSession ordered, shuffled;
    test::MakeHistoryDb(ordered.dbPath, rows);
    test::MakeHistoryDb(shuffled.dbPath, rows);
    {
        db::Database db = db::Database::Open(shuffled.dbPath);
        db.execute("CREATE TEMP TABLE Copy AS SELECT * FROM History");
        db.execute("DELETE FROM History");
        // A fixed permutation rather than a random one, so a failure can be repeated. With 14 rows
        // the remainders begin 7, 1, 8, 2; rows 1 and 14 share the remainder 7, and rowid settles
        // their order.
        db.execute("INSERT INTO History SELECT * FROM Copy ORDER BY (rowid * 7) % 13, rowid");
    }
    EstimateSplits(ordered.s, ordered.dbPath);
    EstimateSplits(shuffled.s, shuffled.dbPath);
    // Without this, two empty results would pass as equal.
    EXPECT_FALSE(Coefficients(ordered.dbPath).empty());
    EXPECT_EQ(Coefficients(shuffled.dbPath), Coefficients(ordered.dbPath));
    EXPECT_EQ(Events(shuffled.dbPath), Events(ordered.dbPath));
    EXPECT_EQ(shuffled.PseudoSplitLines(), ordered.PseudoSplitLines());
    EXPECT_EQ(ordered.PseudoSplitLines().size(), 1u);
}

// The trade date keeps its column type in SplitsEvents and is logged as its type is written.
class EstimateSplitsDateTypes : public ::testing::TestWithParam<std::pair<db::TypeCode, const char*>> {};

TEST_P(EstimateSplitsDateTypes, KeepTheTradeDateType) {
    const auto [type, loggedDate] = GetParam();
    test::SplitsTestSession t;
    std::vector<test::QuoteRow> rows;
    // The fall after day 1 is a split with factor 2; the one after day 3 has 2.5 times the volume
    // and is only logged. One table thus covers both the stored date and the logged date.
    AddStock(rows, "AAA", {50, 25, 30, 20}, {1000, 1000, 1000, 2500}, type);
    test::MakeHistoryDb(t.dbPath, rows, type);
    EstimateSplits(t.s, t.dbPath);

    db::Database db = db::Database::Open(t.dbPath);
    auto r = db.query("SELECT TradeDate, typeof(TradeDate) AS T FROM SplitsEvents");
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.field("TradeDate").asText(), db.query("SELECT TradeDate FROM History WHERE DateNum = 1").field(0).asText());
    // SQLite reports the storage class of the value itself, so a date turned into text on its way
    // to SplitsEvents would show here. Date columns are held as text.
    EXPECT_EQ(r.field("T").asText(), type == db::TypeCode::Double ? "real" : "text");
    r.moveNext();
    EXPECT_TRUE(r.eof());
    EXPECT_EQ(t.PseudoSplitLines(), (std::vector<std::string>{std::string("Pseudo split: AAA  ") + loggedDate + "  1.50  2.50"}));
}

// A numeric date is logged with a blank on both sides, a text date unchanged, and a true date in
// the order of the regional settings.
INSTANTIATE_TEST_SUITE_P(All, EstimateSplitsDateTypes,
                         ::testing::Values(std::pair{db::TypeCode::Date, "1/3/2024"},
                                           std::pair{db::TypeCode::Double, " 20240103 "},
                                           std::pair{db::TypeCode::Text, "D003"}));

TEST(EstimateSplits, DecimalSeparatorOfTheLogFollowsTheRegionalSettings) {
    test::SplitsTestSession t;
    // Must be set before the estimation, which writes the log lines. The settings change the
    // date's form as well as the decimal separator.
    t.s.Regional = *RegionalSettings::Named("de_DE");
    std::vector<test::QuoteRow> rows;
    AddStock(rows, "AAA", {30, 20}, {1000, 2500});
    test::MakeHistoryDb(t.dbPath, rows);
    EstimateSplits(t.s, t.dbPath);
    EXPECT_EQ(t.PseudoSplitLines(), (std::vector<std::string>{"Pseudo split: AAA  01.01.2024  1,50  2,50"}));
}

}  // namespace
}  // namespace korvalin
