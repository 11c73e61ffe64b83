/*
 * Sorts stocks into groups around leaders, working from a table of correlated pairs, and checks
 * the Groups rows and the correlations left over. The database tests store a table with Store, run
 * BuildTrendGroups on the results path and query what it wrote. Others call FormTrendGroups
 * directly on rows in memory. In both ways the stock with the most partners leads first, its
 * group's rows drop out, and the choice repeats on the rest until only orphans remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "analysis/TrendGroups.h"
#include "MarketFixture.h"

namespace korvalin {
namespace {

using TrendGroups = test::MarketFixture;
using Table = std::vector<std::vector<std::string>>;

// A symmetric correlation table with self rows for the candidates 1..stocks and the given pairs.
CorrelationRows Pairs(int stocks, const std::vector<std::pair<int, int>>& pairs, const std::vector<int>& skip = {}) {
    CorrelationRows rows;
    for (int i = 1; i <= stocks; ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
        // A skipped stock gets no self row, and pairs that name it first are left out too. A pair
        // that names it second would still be added.
        rows.push_back({static_cast<short>(i), static_cast<short>(i), 1.0f});
        for (auto [a, b] : pairs) {
            // Both directions are added at the first stock's turn, so {3, 4} gives 3-3, 3-4, 4-3
            // and then 4-4. The rows are therefore not sorted by Stock1.
            if (a == i) rows.push_back({static_cast<short>(a), static_cast<short>(b), 0.9f}), rows.push_back({static_cast<short>(b), static_cast<short>(a), 0.9f});
        }
    }
    return rows;
}

// Creates the table even for an empty row list, and closes the database before the code under test
// opens it by path. It can run only once per database, since CREATE TABLE needs the name to be
// free.
void Store(test::MarketFixture& f, const CorrelationRows& rows) {
    db::Database db = f.Results();
    db.execute(" CREATE TABLE Correlations(Stock1 SHORT, Stock2 SHORT, Correlation SINGLE); ");
    AppendCorrelationRows(db, "Correlations", rows);
    db.close();
}

TEST_F(TrendGroups, GroupNames) {
    const std::vector<std::pair<long, std::string>> cases = {
        {1, "TrendGroup 1"}, {12, "TrendGroup 12"}, {0, "Empty"},     {-1, "Orphans"}, {-2, "Sleeping"},
        {-3, "Included"},    {-4, "Excluded"},      {-5, "All"},       {-6, ""},        {-100, ""}};
    // Positive codes carry their number in the name, while a negative code without a meaning gives
    // an empty string.
    for (const auto& [code, name] : cases) EXPECT_EQ(GroupNameOf(code), name) << code;
}

TEST_F(TrendGroups, AStarAroundTheStockWithTheMostPartners) {
    // A-B and B-C pass the limit, A-C does not: B leads all three.
    Allocate(3);
    Store(*this, Pairs(3, {{1, 2}, {2, 3}}));
    BuildTrendGroups(s, s.ResultsDbPath);
    EXPECT_EQ(s.ErrorPosition, 12);
    // The filter leaves out the rows for Included, Excluded and All. The columns are stock,
    // leader, group number and group size.
    EXPECT_EQ(Rows("SELECT * FROM Groups WHERE GroupNum >= -2"),
              (Table{{"1", "2", "1", "3"}, {"2", "2", "1", "3"}, {"3", "2", "1", "3"}}));
    EXPECT_TRUE(Rows("SELECT * FROM Correlations").empty());
}

TEST_F(TrendGroups, TwoPairsAndALoneStock) {
    // Stocks 1..5: pairs 2-5 and 3-4, stock 1 alone; equal counts go to the lowest number.
    Allocate(5);
    Store(*this, Pairs(5, {{2, 5}, {3, 4}}));
    BuildTrendGroups(s, s.ResultsDbPath);
    // Stocks 2 to 5 have one partner each, so 2 leads first and takes 5, then 3 takes 4. An orphan
    // has leader 0 and size 0.
    EXPECT_EQ(Rows("SELECT Stock, Leader, GroupNum, GroupItemCount FROM Groups WHERE GroupNum <> -5 AND GroupNum <> -3"),
              (Table{{"1", "0", "-1", "0"},
                     {"2", "2", "1", "2"},
                     {"3", "3", "2", "2"},
                     {"4", "3", "2", "2"},
                     {"5", "2", "1", "2"}}));
    // Only the orphan's self row stays.
    EXPECT_EQ(Rows("SELECT * FROM Correlations"), (Table{{"1", "1", "1"}}));
}

TEST_F(TrendGroups, TheRowsOfEveryKindOfStock) {
    // Stock 1 sleeps, 2 is excluded, 3 and 4 correlate, 5 is an orphan.
    Allocate(5);
    Flag(1) = kFlagSleeping;
    Flag(2) = kFlagExcluded;
    Store(*this, Pairs(5, {{3, 4}}, {1, 2}));
    BuildTrendGroups(s, s.ResultsDbPath);
    EXPECT_EQ(Layout("Groups"), (std::vector<std::string>{"Stock INTEGER", "Leader INTEGER", "GroupNum INTEGER",
                                                          "GroupItemCount INTEGER"}));
    // A stock has several rows here: one under All (-5), one under Included (-3) unless it is
    // excluded, and one for its own state or group. The sleeping stock 1 still counts as included.
    // The comparison also fixes the row order.
    EXPECT_EQ(Rows("SELECT * FROM Groups"), (Table{{"1", "0", "-5", "0"},
                                                   {"2", "0", "-5", "0"},
                                                   {"3", "0", "-5", "0"},
                                                   {"4", "0", "-5", "0"},
                                                   {"5", "0", "-5", "0"},
                                                   {"1", "0", "-3", "0"},
                                                   {"3", "0", "-3", "0"},
                                                   {"4", "0", "-3", "0"},
                                                   {"5", "0", "-3", "0"},
                                                   {"1", "0", "-2", "0"},
                                                   {"2", "0", "-4", "0"},
                                                   {"3", "3", "1", "2"},
                                                   {"4", "3", "1", "2"},
                                                   {"5", "0", "-1", "0"}}));
    EXPECT_EQ(Rows("SELECT * FROM Correlations"), (Table{{"5", "5", "1"}}));
    db::Database db = Results();
    // These tables must not remain in the results once the groups are built.
    for (const char* t : {"GroupLeader", "NewGroup", "C1", "C2"}) EXPECT_FALSE(db.tableExists(t)) << t;
}

TEST_F(TrendGroups, AnEmptyCorrelationTableLeavesOnlyOrphans) {
    Allocate(3);
    Store(*this, {});
    BuildTrendGroups(s, s.ResultsDbPath);
    // Candidates become orphans even without self rows, so Groups is filled from the stocks and
    // not from the correlation rows alone.
    EXPECT_EQ(Rows("SELECT GroupNum FROM Groups WHERE GroupNum > -3"), (Table{{"-1"}, {"-1"}, {"-1"}}));
    EXPECT_TRUE(Rows("SELECT * FROM Correlations").empty());
}

TEST_F(TrendGroups, GroupSizesNeverGrowAndEveryCandidateIsPlacedOnce) {
    // A random table over 40 candidates.
    const int stocks = 40;
    // The standard fixes the output of mt19937 for a given seed, and the plain remainder avoids
    // library-specific distributions, so the same table arises on all platforms.
    std::mt19937 rng(11);
    std::vector<std::pair<int, int>> pairs;
    for (int a = 1; a <= stocks; ++a)
        for (int b = a + 1; b <= stocks; ++b)
            if (rng() % 100 < 12) pairs.push_back({a, b});
    const CorrelationRows rows = Pairs(stocks, pairs);
    // Looks for the exact row with 0.9, so a self row with 1.0 would not match; the loop below
    // asks only about stocks other than the leader.
    auto correlate = [&](int a, int b) {
        return std::find(rows.begin(), rows.end(), CorrelationRow{static_cast<short>(a), static_cast<short>(b), 0.9f}) !=
               rows.end();
    };
    // Stock numbers index the flags directly, so there is one element more than stocks and element
    // 0 is unused. Zero flags make all 40 stocks candidates.
    const TrendGrouping g = FormTrendGroups(rows, std::vector<short>(stocks + 1, 0), stocks);
    // With fewer groups the size comparison below would have little to compare.
    ASSERT_GE(g.GroupCount, 3);
    std::vector<int> sizes(g.GroupCount + 1, 0);
    for (int s = 1; s <= stocks; ++s) {
        const GroupMembership& m = g.Members[s];
        if (m.GroupNum == kGroupOrphans) {
            EXPECT_EQ(m.Leader, 0);
            continue;
        }
        ASSERT_GE(m.GroupNum, 1);
        ++sizes[m.GroupNum];
        EXPECT_EQ(g.Members[m.Leader].Leader, m.Leader);  // a leader leads itself
        if (m.Leader != s) {
            EXPECT_TRUE(correlate(m.Leader, s)) << s;
        }
    }
    for (int k = 1; k <= g.GroupCount; ++k) {
        for (int s = 1; s <= stocks; ++s)
            if (g.Members[s].GroupNum == k) {
                // The stored size must match the members counted above, not just the partners the
                // leader had at the start.
                EXPECT_EQ(g.Members[s].GroupItemCount, sizes[k]);
            }
        if (k > 1) {
            // Removing a group can only lower the partner counts of the rest, so a later leader
            // cannot gather more than an earlier one.
            EXPECT_LE(sizes[k], sizes[k - 1]);
        }
    }
    // No two orphans correlate, and what is left are their self rows.
    for (const CorrelationRow& row : g.Remaining) {
        EXPECT_EQ(row.Stock1, row.Stock2);
        EXPECT_EQ(g.Members[row.Stock1].GroupNum, kGroupOrphans);
    }
    // The first leader has the most partners, the lowest number among equals.
    std::vector<int> partners(stocks + 1, 0);
    // The list holds a pair once, so both ends are counted.
    for (auto [a, b] : pairs) ++partners[a], ++partners[b];
    // max_element returns the first of equal maxima, which gives the lowest stock number. The
    // search skips the unused element 0, but the distance is taken from begin() so that it is the
    // stock number itself.
    const int first = static_cast<int>(std::max_element(partners.begin() + 1, partners.end()) - partners.begin());
    EXPECT_EQ(g.Members[first].GroupNum, 1);
    EXPECT_EQ(g.Members[first].Leader, first);
    // The leader's self row adds it to its own group, hence one more than its partners.
    EXPECT_EQ(sizes[1], partners[first] + 1);
}

TEST_F(TrendGroups, ReadingTheTableAndTakingTheRowsGiveTheSameResult) {
    Allocate(6);
    // Stocks 1 and 2 both have two partners, so 1 leads and takes 2 and 3. Then 4 takes 5, and 6
    // is an orphan because its only partner 2 is already placed.
    const CorrelationRows rows = Pairs(6, {{1, 2}, {1, 3}, {4, 5}, {2, 6}});
    Store(*this, rows);
    BuildTrendGroups(s, s.ResultsDbPath);
    const Table groups = Rows("SELECT * FROM Groups");
    const Table left = Rows("SELECT * FROM Correlations");

    test::TempDir other;
    // The second run needs a database of its own, because Store creates the Correlations table
    // anew. The path must change before Store is called.
    s.ResultsDbPath = other.file("Results.mdb");
    db::Database::Create(s.ResultsDbPath).close();
    Store(*this, rows);
    BuildTrendGroups(s, s.ResultsDbPath, rows);
    EXPECT_EQ(Rows("SELECT * FROM Groups"), groups);
    EXPECT_EQ(Rows("SELECT * FROM Correlations"), left);
}

TEST_F(TrendGroups, ALeaderWithoutItsSelfRowStaysUnplaced) {
    // With the limit at 1, a pair a hair above 1 has no self rows: stock 1 with rows to 2
    // and 3 leads a group of 2 and 3 but is not in it, and stays an orphan.
    Allocate(3);
    // The literal rounds to the next float above 1, about 1.00000012, so it stays distinct from 1.
    const CorrelationRows rows = {{1, 2, 1.0000001f}, {2, 1, 1.0000001f}, {1, 3, 1.0000001f}, {3, 1, 1.0000001f}};
    const TrendGrouping g = FormTrendGroups(rows, std::vector<short>(4, 0), 3);
    EXPECT_EQ(g.GroupCount, 1);
    EXPECT_EQ(g.Members[1].GroupNum, kGroupOrphans);
    EXPECT_EQ(g.Members[2].GroupNum, 1);
    EXPECT_EQ(g.Members[2].Leader, 1);
    // The size counts stocks 2 and 3 only, as the leader has no self row to bring it in.
    EXPECT_EQ(g.Members[3].GroupItemCount, 2);
    // All four rows touch a placed stock and go, so this orphan leaves no row behind.
    EXPECT_TRUE(g.Remaining.empty());
}

TEST_F(TrendGroups, AMissingCorrelationTableFailsAtItsPosition) {
    Allocate(2);
    EXPECT_THROW(BuildTrendGroups(s, s.ResultsDbPath), DbError);
    // The position is set before the table is read, so it is the same 12 that a successful run
    // ends with.
    EXPECT_EQ(s.ErrorPosition, 12);
}

}  // namespace
}  // namespace korvalin
